// The front-end's label tables, as the build writes them from the one list
// (src/storage/etiketler.inc), against what the views' label expressions
// give for every key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ortak/gecici.h"
#include "storage/sema.h"
#include "storage/yardimci.h"

namespace {

#ifdef PV_ETIKET_JS
// "var AD = {...};" lines of the generated file, by name.
std::map<std::string, Json> tablolar() {
  std::ifstream f(PV_ETIKET_JS, std::ios::binary);
  EXPECT_TRUE(f) << PV_ETIKET_JS;
  std::map<std::string, Json> t;
  std::string satir;
  while (std::getline(f, satir)) {
    if (!satir.starts_with("var ")) continue;
    const size_t esit = satir.find(" = ");
    EXPECT_NE(esit, std::string::npos) << satir;
    EXPECT_TRUE(satir.ends_with(";")) << satir;
    t[satir.substr(4, esit - 4)] = Json::parse(satir.substr(esit + 3, satir.size() - esit - 4));
  }
  return t;
}

// The label a view's CASE expression gives for a row with these columns.
std::string gorunum_etiketi(Baglanti& con, const std::string& ifade, const std::string& tur,
                            const std::string& yon = "") {
  Json v = tek(con, "SELECT " + ifade + " FROM (SELECT ? AS tur, ? AS yon) x", Json::array({tur, yon}));
  return v.get<std::string>();
}

TEST(EtiketlerJs, GorunumlerinVerdigiEtiketlerleAyni) {
  GeciciVeritabani g;
  Baglanti con = g.baglan();
  auto t = tablolar();
  ASSERT_EQ(t.size(), 3u);

  std::vector<BelgeEtiketi> belge;
  for (const auto& [tur, yonler] : t.at("BELGE_ETIKET").items())
    for (const auto& [yon, etiket] : yonler.items()) belge.push_back({tur, yon, etiket.get<std::string>()});
  ASSERT_EQ(belge.size(), BELGE_ETIKET.size());
  for (size_t i = 0; i < belge.size(); ++i) {
    const BelgeEtiketi& b = belge[i];
    EXPECT_EQ(b.tur + "/" + b.yon + "=" + b.etiket,
              BELGE_ETIKET[i].tur + "/" + BELGE_ETIKET[i].yon + "=" + BELGE_ETIKET[i].etiket);
    EXPECT_EQ(gorunum_etiketi(con, _belge_case("x"), b.tur, b.yon), b.etiket);
  }

  for (const auto& [ad, cpp, ifade] : {std::tuple{"FIN_ETIKET", &FIN_ETIKET, _fin_case("x")},
                                       std::tuple{"STOK_HAR_ETIKET", &STOK_HAR_ETIKET, _stokhar_case("x")}}) {
    SCOPED_TRACE(ad);
    Etiketler js;
    for (const auto& [tur, etiket] : t.at(ad).items()) js.emplace_back(tur, etiket.get<std::string>());
    EXPECT_EQ(js, *cpp);
    for (const auto& [tur, etiket] : js) EXPECT_EQ(gorunum_etiketi(con, ifade, tur), etiket);
  }
}
#else
TEST(EtiketlerJs, GorunumlerinVerdigiEtiketlerleAyni) { GTEST_SKIP() << "bu derlemede ön yüzün etiketleri üretilmiyor"; }
#endif

}  // namespace

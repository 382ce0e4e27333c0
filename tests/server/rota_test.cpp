// The route table: the rows present stand in the program's fixed order,
// with their levels and raw flags; matching is exact.
#include <gtest/gtest.h>

#include <regex>

#include "server/rota.h"

namespace {

// Keeps a hand-written copy of the route table and holds the registered one against it. One test
// counts the copy's rows by level and by method, so a row added, dropped or given another level
// shows up in the totals. The other calls rotalari_kaydet(), which fills ROTALAR, and walks both
// tables in step: a registered route has to be found further down the copy than the one before it.
// Rows of the copy may be passed over, but a registered route it does not hold fails the test.
struct Satir {
  const char* metod;
  std::string desen;
  Yetki yetki;
  bool ham;
};

// Stands ahead of TAM_TABLO because objects of one source file are initialised in order of
// definition, and the table's rows build their patterns from this string.
const std::string K = "/api/k/(cari|stok|kasa|banka|grup)";
const Yetki A = Yetki::acik, G = Yetki::giris, O = Yetki::oturum, Y = Yetki::yonetici;

// Every route of the program, in registration order.
const std::vector<Satir> TAM_TABLO = {
    {"GET", "/api/durum", A, false},
    {"GET", "/api/guncelleme", Y, false},
    {"GET", "/api/baslangic", Y, false},
    {"POST", "/api/baslangic", Y, false},
    {"GET", "/api/pencere", Y, false},
    {"POST", "/api/pencere", Y, false},
    {"GET", "/api/sohbet/durum", G, false},
    {"GET", "/api/sohbet/mesajlar", G, false},
    {"POST", "/api/sohbet/gonder", G, false},
    {"POST", "/api/sohbet/okundu", G, false},
    {"POST", "/api/kurulum", A, false},
    {"POST", "/api/giris", A, false},
    {"GET", "/api/giris-firmalar", A, false},
    {"POST", "/api/cikis", A, false},
    {"POST", "/api/firma-sec", G, false},
    {"POST", "/api/sifre-degistir", G, false},
    {"GET", "/api/firmalar", G, false},
    {"POST", "/api/firmalar", Y, false},
    {"PUT", "/api/firmalar/(\\d+)", Y, false},
    {"GET", "/api/kullanicilar", Y, false},
    {"PUT", "/api/kullanicilar/(\\d+)", Y, false},
    {"POST", "/api/kullanicilar", Y, false},
    {"GET", K, O, false},
    {"GET", K + "/(\\d+)", O, false},
    {"POST", K, O, false},
    {"PUT", K + "/(\\d+)", O, false},
    {"DELETE", K + "/(\\d+)", O, false},
    {"POST", "/api/ice-aktar/(cari|stok)", O, false},
    {"POST", "/api/toplu-fiyat", O, false},
    {"GET", "/api/belge", O, false},
    {"GET", "/api/belge/(\\d+)", O, false},
    {"GET", "/api/belge-no", O, false},
    {"POST", "/api/belge", O, false},
    {"PUT", "/api/belge/(\\d+)", O, false},
    {"DELETE", "/api/belge/(\\d+)", O, false},
    {"POST", "/api/belge/(\\d+)/donustur", O, false},
    {"GET", "/api/finans", O, false},
    {"GET", "/api/finans/(\\d+)", O, false},
    {"POST", "/api/finans", O, false},
    {"DELETE", "/api/finans/(\\d+)", O, false},
    {"GET", "/api/cek", O, false},
    {"POST", "/api/cek/(\\d+)/islem", O, false},
    {"GET", "/api/stokhareket", O, false},
    {"POST", "/api/stokhareket", O, false},
    {"DELETE", "/api/stokhareket/(\\d+)", O, false},
    {"POST", "/api/pos", O, false},
    {"GET", "/api/rapor/(\\w+)", O, false},
    {"GET", "/api/hatirlatmalar", O, false},
    {"GET", "/api/hatirlatma-liste", O, false},
    {"POST", "/api/hatirlatma", O, false},
    {"POST", "/api/hatirlatma/(\\d+)/tamam", O, false},
    {"POST", "/api/hatirlatma-ertele", O, false},
    {"DELETE", "/api/hatirlatma/(\\d+)", O, false},
    {"GET", "/api/notlar", O, false},
    {"POST", "/api/not", O, false},
    {"DELETE", "/api/not/(\\d+)", O, false},
    {"GET", "/api/yedek", Y, false},
    {"GET", "/api/yedekler", Y, false},
    {"POST", "/api/yedek-ayar", Y, false},
    {"POST", "/api/yedek-simdi", Y, false},
    {"POST", "/api/yedek-geri-yukle", Y, false},
    {"POST", "/api/geri-yukle", Y, true},
};

}  // namespace

TEST(Rotalar, TamTabloSayilari) {
  ASSERT_EQ(TAM_TABLO.size(), 62u);
  int acik = 0, giris = 0, oturum = 0, yonetici = 0, get = 0, post = 0, put = 0, del = 0;
  for (const auto& s : TAM_TABLO) {
    acik += s.yetki == A;
    giris += s.yetki == G;
    oturum += s.yetki == O;
    yonetici += s.yetki == Y;
    // Copied into a std::string because == on two const char* would compare addresses, not text.
    const std::string m = s.metod;
    get += m == "GET";
    post += m == "POST";
    put += m == "PUT";
    del += m == "DELETE";
  }
  // 5 + 7 + 34 + 16 and 24 + 28 + 4 + 6 both give 62, so no row has a level or method outside
  // those counted.
  EXPECT_EQ(std::vector<int>({acik, giris, oturum, yonetici}), std::vector<int>({5, 7, 34, 16}));
  EXPECT_EQ(std::vector<int>({get, post, put, del}), std::vector<int>({24, 28, 4, 6}));
}

TEST(Rotalar, MevcutSatirlarSiradaVeDogru) {
  rotalari_kaydet();
  ASSERT_FALSE(ROTALAR.empty());
  EXPECT_EQ(ROTALAR.front().metod, "GET");
  EXPECT_EQ(ROTALAR.front().desen_metni, "/api/durum");
  size_t sonraki = 0;  // rows present must come in the table's order
  for (const Rota& r : ROTALAR) {
    size_t i = sonraki;
    // Searches from the row after the last match. With row 0 matched, a route equal to row 2
    // passes over row 1; a later route equal to row 1, or row 2 once more, is not found and i ends
    // at 62.
    while (i < TAM_TABLO.size() && !(r.metod == TAM_TABLO[i].metod && r.desen_metni == TAM_TABLO[i].desen))
      ++i;
    // Has to be an ASSERT: the lines below index TAM_TABLO with i.
    ASSERT_LT(i, TAM_TABLO.size()) << "sırası bozuk ya da bilinmeyen rota: " << r.metod << " "
                                   << r.desen_metni;
    EXPECT_EQ(r.yetki, TAM_TABLO[i].yetki) << r.desen_metni;
    EXPECT_EQ(r.ham, TAM_TABLO[i].ham) << r.desen_metni;
    EXPECT_NE(r.isleyici, nullptr) << r.desen_metni;
    // The compiled pattern is the registered one, anchored.
    std::string ornek = std::regex_replace(r.desen_metni, std::regex(R"(\(\\d\+\))"), "12");
    ornek = std::regex_replace(ornek, std::regex(R"(\(\\w\+\))"), "ozet");
    // Keeps the first choice of an alternation. With the digits replaced above,
    // "/api/k/(cari|stok|kasa|banka|grup)/(\d+)" has become a path ending in "/12" and now turns
    // into "/api/k/cari/12".
    ornek = std::regex_replace(ornek, std::regex(R"(\(([a-z_]+)\|[^)]*\))"), "$1");
    EXPECT_TRUE(std::regex_match(ornek, r.desen)) << ornek;
    EXPECT_FALSE(std::regex_match(ornek + "/", r.desen)) << ornek;
    EXPECT_FALSE(std::regex_match("/x" + ornek, r.desen)) << ornek;
    sonraki = i + 1;
  }
  // Registering again gives the same table, not a doubled one.
  const size_t n = ROTALAR.size();
  // ROTALAR outlives the call, so a second registration that appended without clearing would show
  // twice the rows.
  rotalari_kaydet();
  EXPECT_EQ(ROTALAR.size(), n);
}

// Hostile input over the money, cheque, stock-movement and quick-sale
// bodies and queries: every member is sent with wrong types, huge numbers,
// "NaN", very long texts, invalid UTF-8 and deep nesting. Each answer is 200
// or a 400 with one of the program's Turkish messages, never 500, and a
// refused request leaves the tables exactly as they were. What an accepted
// request stored is read back: the rows it wrote are those of the valid
// body, but for the member sent, which holds the value read by hand (the
// text trimmed, the number, true as 1), or, for an empty value, what the
// body without that member stores; a count leaves the counted quantity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "istek/ayarlar.h"
#include "money/para_ortak.h"

namespace {

// Raw JSON texts put in place of one member.
std::vector<std::string> dusmanca_degerler() {
  std::string uzun = "\"";
  for (int i = 0; i < 20000; ++i) uzun += "ş";
  uzun += "\"";
  return {"[1, \"2\", null]", "[]", "{\"a\": {\"b\": 1}}", "{}", "1e308", "-1.7976931348623157e308",
          "123456789012345678901234567890", "18446744073709551615", "-9223372036854775809", "1e999",
          "\"NaN\"", "\"Infinity\"", "\"-inf\"", "\"1e999\"", "\"" + std::string(400, '9') + "\"", uzun,
          "\"a\xff\xfe b\"", "\"\\ud800\"", "\"a\\u0000b\"", std::string(900, '[') + std::string(900, ']'),
          std::string(5000, '[') + std::string(5000, ']'), "true", "false", "null", "\"\"", "\"   \"", "-1",
          "0", "2.5", "\"31.02.2025\""};
}

// Query values, percent-encoded where needed.
std::vector<std::string> dusmanca_sorgular() {
  return {"abc", "%FF%FE", "1e999", "99999999999999999999999", "-1", "%20", "%25", "_", "'", "1%00", "NaN",
          std::string(3000, '9'), "31.02.2025", "2025-13-01", ",,,", "a,b,,c"};
}

bool bilinen_mesaj(const std::string& m) {
  static const std::vector<std::string> PARCALAR = {
      "Geçersiz sayı: ", "Geçersiz değer: ", "Geçersiz tarih: ", "Geçersiz veri", "Geçersiz işlem türü",
      "Tutar sıfırdan büyük olmalı", "Lütfen bir cari seçin", "Cari bulunamadı",
      "Lütfen kasa veya banka hesabı seçin", "Kasa/banka hesabı bulunamadı", "Çek/senet vade tarihini girin",
      "Kaynak ve hedef hesap aynı olamaz", "Ödeme türü geçersiz", "Belgeye en az bir satır ekleyin",
      ". satırdaki stok bulunamadı", ". satırda miktar sıfırdan büyük olmalı", ". satırda fiyat negatif olamaz",
      ". satırda iskonto/KDV oranı 0-100 arasında olmalı", " çok büyük (en fazla ",
      "Geçersiz işlem", "Yalnızca alınan çek/senet", "Yalnızca verilen çek/senet", "ciro edilemez",
      "Bu işlem yalnızca alınan çek/senet için yapılabilir", "Stok bulunamadı", "Geçersiz hareket türü",
      "Miktar sıfırdan büyük olmalı", "Sayım miktarı negatif olamaz", "Sayılan miktar mevcut stokla aynı"};
  for (const auto& p : PARCALAR)
    if (m.find(p) != std::string::npos) return true;
  return false;
}

// A body as text: `temel` with member `anahtar` (or `anahtar` of the nested
// object `ic`) replaced by the raw text `ham`.
std::string govde_metni(const Json& temel, const std::string& anahtar, const std::string& ham,
                        const std::string& ic = "") {
  auto yaz = [](const Json& o, const std::string& a, const std::string& h) {
    std::string t = "{";
    bool ilk = true;
    for (const auto& [k, v] : o.items()) {
      if (k == a) continue;
      t += (ilk ? "" : ",") + Json(k).dump() + ":" + v.dump();
      ilk = false;
    }
    return t + (ilk ? "" : ",") + Json(a).dump() + ":" + h + "}";
  };
  if (ic.empty()) return yaz(temel, anahtar, ham);
  return yaz(temel, ic, yaz(temel.value(ic, Json::object()), anahtar, ham));
}

// The tables a money request may write, and the columns that point at a
// row of another one.
const std::vector<std::string> TABLOLAR = {"finans", "cek", "stok_hareket", "belge", "belge_satir", "cari"};
const std::map<std::string, std::string> BAGLAR = {
    {"cek_id", "cek"}, {"belge_id", "belge"}, {"ilk_finans_id", "finans"}, {"kaynak_id", "belge"}};
// What differs between two right answers to the same request: when a row
// was made or changed, and a document's time of day. (A document's drawn
// number, wherever it is written, reads "belge no".)
const std::set<std::string> DEGISKEN = {"olusturma", "guncelleme", "saat@belge"};

// How a hostile value reads when the program took it, worked out by hand:
// none for an empty value (null, false, zero, empty or blank text, an empty
// array or object), else text trimmed or a number (true as 1), an id's cut
// to its whole part (`tam`). `sayisal` tells what the member holds in the
// valid body; a value of the other kind, or a non-empty array or object,
// has no reading and fails the test.
struct Okuma {
  bool bos = false;
  std::optional<Json> deger;
};
Okuma oku(const std::string& ham, bool sayisal, bool tam = false) {
  Okuma o;
  Json v;
  try {
    v = Json::parse(ham);
  } catch (const std::exception&) {
    return o;
  }
  auto bosluk = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  if (v.is_string()) {
    std::string t = v.get<std::string>();
    while (!t.empty() && bosluk(t.back())) t.pop_back();
    size_t i = 0;
    while (i < t.size() && bosluk(t[i])) ++i;
    t.erase(0, i);
    if (t.empty()) o.bos = true;
    else if (!sayisal) o.deger = t;
  } else if (v.is_null() || v == false || (v.is_number() && v.get<double>() == 0) ||
             ((v.is_array() || v.is_object()) && v.empty())) {
    o.bos = true;
  } else if (v == true) {
    if (sayisal) o.deger = 1;
  } else if (v.is_number_float() && sayisal && tam) {
    o.deger = static_cast<int64_t>(std::trunc(v.get<double>()));
  } else if (v.is_number() && sayisal) {
    o.deger = v;
  }
  return o;
}

// One valid body of a route, with what the test knows about its members:
// those the body's kind leaves aside whatever they hold, and the columns
// a member is stored in where they are not named after it (every added row
// with a column of the member's name, else).
struct Temel {
  Json govde;
  std::set<std::string> yok_sayilan;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sutunlar;
};

class DusmancaPara : public ParaTest {
 protected:
  void SetUp() override {
    ParaTest::SetUp();
    a = cari("Akın");
    k = kasa();
    b = banka();
    u = stok("Un");
    sql("UPDATE firma SET varsayilan_kasa_id=? WHERE id=?", Json::array({k, fid}));
  }
  // Every row of TABLOLAR, by table and id (in id order).
  Json tablolar() {
    Baglanti con = s.baglan();
    Json d = Json::object();
    for (const std::string& t : TABLOLAR) {
      Sorgu q = con.calistir("SELECT * FROM " + t + " ORDER BY id");
      Json satirlar_ = Json::object();
      for (const Json& r : satirlar(q)) satirlar_[std::to_string(r["id"].get<int64_t>())] = r;
      d[t] = satirlar_;
    }
    return d;
  }
  // What a request changed: per table the rows it added or altered, in id
  // order; a row's id, and an id pointing at such a row, read "yeni" (added)
  // or "degisen" (altered), the number of a document it added reads "belge
  // no", and the DEGISKEN columns are left out; of an altered row only the
  // columns it changed.
  static Json degisim(const Json& once, const Json& sonra) {
    std::map<std::string, std::map<std::string, std::string>> ad;
    for (const std::string& t : TABLOLAR)
      for (const auto& [id, r] : sonra[t].items()) {
        if (!once[t].contains(id))
          ad[t][id] = "yeni";
        else if (once[t][id] != r)
          ad[t][id] = "degisen";
      }
    std::set<std::string> belge_nolari;
    for (const auto& [id, r] : sonra["belge"].items())
      if (ad["belge"].count(id) && r["no"].is_string()) belge_nolari.insert(r["no"].get<std::string>());
    Json d = Json::object();
    for (const std::string& t : TABLOLAR) {
      Json satirlar_ = Json::array();
      for (const auto& [id, r] : sonra[t].items()) {
        if (!ad[t].count(id)) continue;
        Json x = Json::object();
        for (const auto& [sutun, v] : r.items()) {
          if (DEGISKEN.count(sutun) || DEGISKEN.count(sutun + "@" + t)) continue;
          if (sutun != "id" && ad[t][id] == "degisen" && once[t][id][sutun] == v) continue;
          const std::string hedef = sutun == "id" ? t : BAGLAR.count(sutun) ? BAGLAR.at(sutun) : "";
          const std::string sayi = v.is_number_integer() ? std::to_string(v.get<int64_t>()) : "";
          if (!hedef.empty() && ad[hedef].count(sayi))
            x[sutun] = ad[hedef][sayi];
          else if (v.is_string() && belge_nolari.count(v.get<std::string>()))
            x[sutun] = "belge no";
          else
            x[sutun] = v;
        }
        satirlar_.push_back(x);
      }
      if (!satirlar_.empty()) d[t] = satirlar_;
    }
    return d;
  }
  // Sends the text; a 500 or an unknown refusal fails, and a refusal must
  // leave the tables as they were. Answers what an accepted one changed.
  std::optional<Json> gonder(const std::string& yol, const std::string& metin, const std::string& iz) {
    const Json once = tablolar();
    Cevap c = s.istek("POST", yol, metin,
                      {{YAZMA_BASLIGI, YAZMA_DEGERI}, {"Cookie", std::string(CEREZ) + "=" + o.token},
                       {"Content-Type", "application/json"}});
    EXPECT_TRUE(c.durum == 200 || c.durum == 400) << iz << " -> " << c.durum << " " << c.govde.substr(0, 300);
    if (c.durum == 400) {
      EXPECT_TRUE(bilinen_mesaj(hata_metni(c))) << iz << " -> " << c.govde.substr(0, 300);
      EXPECT_TRUE(tablolar() == once) << iz;
    }
    if (c.durum != 200) return std::nullopt;
    return degisim(once, tablolar());
  }
  // What the body stores when sent as it is (at a fresh path from `yol`).
  Json referans(const std::function<std::string()>& yol, const Json& govde, const std::string& iz) {
    const std::string anahtar = govde.dump();
    if (!referanslar.count(anahtar)) {
      auto d = gonder(yol(), govde.dump(), iz + " (geçerli gövde)");
      EXPECT_TRUE(d) << iz << ": geçerli gövde reddedildi";
      referanslar[anahtar] = d.value_or(Json(nullptr));
    }
    return referanslar[anahtar];
  }
  // Sends the valid body with one member (of its nested object `ic`, when
  // given) replaced by the raw text `ham`, at a path from `yol`; when the
  // program takes it, what it stored must be what the valid body stores
  // but for that member, which holds the value read by hand (Okuma); an
  // empty value stores what the body without the member stores. Answers
  // whether it was taken.
  bool dene(const std::function<std::string()>& yol, const Temel& temel, const std::string& anahtar,
            const std::string& ham, const std::string& ic, const std::string& iz) {
    auto d = gonder(yol(), govde_metni(temel.govde, anahtar, ham, ic), iz);
    if (!d) return false;
    const Json& asil = ic.empty() ? temel.govde[anahtar] : temel.govde[ic][anahtar];
    Json bek = referans(yol, temel.govde, iz);
    const Okuma okunan =
        temel.yok_sayilan.count(anahtar) ? Okuma{false, asil} : oku(ham, asil.is_number(), anahtar.ends_with("_id"));
    if (okunan.bos) {
      Json eksik = temel.govde;
      (ic.empty() ? eksik : eksik[ic]).erase(anahtar);
      bek = referans(yol, eksik, iz + " (üyesi olmadan)");
    } else if (!okunan.deger) {
      ADD_FAILURE() << iz << ": elle okunamayan bir değer kabul edildi";
      return true;
    } else if (*okunan.deger != asil) {
      bool yazildi = false;
      for (auto& [t, satirlar_] : bek.items())
        for (Json& r : satirlar_) {
          std::vector<std::string> sutunlar;
          if (temel.sutunlar.count(anahtar)) {
            for (const auto& [tt, sutun] : temel.sutunlar.at(anahtar))
              if (tt == t) sutunlar.push_back(sutun);
          } else if ((ic.empty() || ic == t) && r["id"] == "yeni") {
            sutunlar.push_back(anahtar);
          }
          for (const std::string& sutun : sutunlar)
            if (r.contains(sutun)) {
              r[sutun] = *okunan.deger;
              yazildi = true;
            }
        }
      EXPECT_TRUE(yazildi) << iz << ": üyenin yazıldığı sütun yok";
    }
    EXPECT_TRUE(*d == bek) << iz << "\n  kaydedilen: " << d->dump() << "\n  fark: " << Json::diff(bek, *d).dump();
    return true;
  }
  int64_t yeni_cek() {
    const int64_t f = fin_kaydet({{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "cek"},
                                  {"cek", {{"vade", "2025-01-01"}}}});
    return satir("SELECT cek_id FROM finans WHERE id=?", Json::array({f}))["cek_id"].get<int64_t>();
  }
  std::map<std::string, Json> referanslar;
  int64_t a = 0, k = 0, b = 0, u = 0;
};

TEST_F(DusmancaPara, MoneyBodies) {
  const std::vector<Temel> temeller = {
      // A collection moves no second account, and there is no document 1.
      {{{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "kasa"}, {"hesap_id", k},
        {"hedef_tur", "banka"}, {"hedef_id", b}, {"belge_id", 1}, {"odeme_sekli", "Nakit"}, {"belge_no", "X"},
        {"aciklama", "Y"}, {"tarih", "2025-01-01"}},
       {"hedef_tur", "hedef_id", "belge_id"},
       {}},
      {{{"tur", "odeme"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "senet"},
        {"cek", {{"vade", "2025-01-01"}, {"borclu", "B"}, {"no", "1"}, {"banka", "Z"}, {"sube", "S"}}}},
       {},
       {}},
      {{{"tur", "virman"}, {"tutar", 10}, {"hesap_tur", "kasa"}, {"hesap_id", k}, {"hedef_tur", "banka"},
        {"hedef_id", b}},
       {},
       {}},
  };
  const auto yol = [] { return std::string("/api/finans"); };
  for (const Temel& temel : temeller)
    for (const std::string& h : dusmanca_degerler()) {
      const std::string tur = temel.govde["tur"].get<std::string>();
      for (const auto& [anahtar, _] : temel.govde.items())
        dene(yol, temel, anahtar, h, "", tur + "." + anahtar + "=" + h.substr(0, 40));
      if (temel.govde.contains("cek"))
        for (const auto& [anahtar, _] : temel.govde["cek"].items())
          dene(yol, temel, anahtar, h, "cek", tur + ".cek." + anahtar + "=" + h.substr(0, 40));
    }
}

TEST_F(DusmancaPara, QuickSaleAndStockBodies) {
  // Paid in cash: the bank account is left aside; the cash box is the
  // money row's account.
  const Temel pos = {{{"odeme", "nakit"}, {"cari_id", a}, {"kasa_id", k}, {"banka_id", b},
                      {"satirlar", {{{"stok_id", u}, {"miktar", 1}, {"fiyat", 10}, {"kdv_oran", 20}}}}},
                     {"banka_id"},
                     {{"kasa_id", {{"finans", "hesap_id"}}}}};
  const Temel har = {{{"stok_id", u}, {"tur", "giris"}, {"miktar", 1}, {"tarih", "2025-01-01"}, {"fiyat", 1},
                      {"belge_no", "X"}, {"aciklama", "Y"}},
                     {},
                     {}};
  // The first sale without an account makes the walk-in account; made here,
  // so that every sale below changes the same tables.
  {
    Json perakende = pos.govde;
    perakende.erase("cari_id");
    ASSERT_EQ(post("/api/pos", perakende).durum, 200);
  }
  const auto pos_yolu = [] { return std::string("/api/pos"); };
  const auto har_yolu = [] { return std::string("/api/stokhareket"); };
  for (const std::string& h : dusmanca_degerler()) {
    for (const auto& [anahtar, _] : pos.govde.items()) dene(pos_yolu, pos, anahtar, h, "", "pos." + anahtar + "=" + h.substr(0, 40));
    for (const auto& [anahtar, _] : har.govde.items())
      dene(har_yolu, har, anahtar, h, "", "stokhareket." + anahtar + "=" + h.substr(0, 40));
    // A count leaves the stock at the counted quantity (none: zero).
    Json sayim = har.govde;
    sayim["tur"] = "sayim";
    const std::string iz = "sayim.miktar=" + h.substr(0, 40);
    if (gonder(har_yolu(), govde_metni(sayim, "miktar", h), iz)) {
      const Okuma okunan = oku(h, true);
      ASSERT_TRUE(okunan.bos || okunan.deger) << iz << ": elle okunamayan bir değer kabul edildi";
      EXPECT_EQ(Json(miktar(u)), okunan.bos ? Json(0) : *okunan.deger) << iz;
    }
  }
}

TEST_F(DusmancaPara, ChequeOperationBodies) {
  // An endorsement passes the cheque to the account named.
  const std::vector<Temel> temeller = {
      {{{"islem", "tahsil"}, {"tarih", "2025-01-01"}, {"aciklama", "A"}, {"hesap_tur", "kasa"}, {"hesap_id", k}},
       {},
       {}},
      {{{"islem", "ciro"}, {"cari_id", cari("Alan")}}, {}, {{"cari_id", {{"cek", "ciro_cari_id"}, {"finans", "cari_id"}}}}},
  };
  // Every request on a cheque of its own, fresh from the portfolio.
  const auto yol = [this] { return "/api/cek/" + std::to_string(yeni_cek()) + "/islem"; };
  for (const Temel& temel : temeller)
    for (const std::string& h : dusmanca_degerler())
      for (const auto& [anahtar, _] : temel.govde.items())
        dene(yol, temel, anahtar, h, "", temel.govde["islem"].get<std::string>() + "." + anahtar + "=" + h.substr(0, 40));
}

TEST_F(DusmancaPara, QueryValues) {
  fin_kaydet({{"tur", "tahsilat"}, {"tutar", 10}, {"cari_id", a}, {"hesap_tur", "kasa"}, {"hesap_id", k}});
  for (const std::string& v : dusmanca_sorgular())
    for (const char* yol : {"/api/finans?tur=", "/api/finans?cari_id=", "/api/finans?bas=", "/api/finans?bit=",
                                   "/api/finans?q=", "/api/cek?vade_bit=", "/api/cek?durum=", "/api/stokhareket?stok_id="}) {
      Cevap c = get(std::string(yol) + v);
      EXPECT_TRUE(c.durum == 200 || (c.durum == 400 && bilinen_mesaj(hata_metni(c))))
          << yol << v << " -> " << c.durum << " " << c.govde.substr(0, 200);
    }
}

}  // namespace

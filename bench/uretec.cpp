// Company generator for the measuring programs. Rows are written with
// prepared statements reused for every row, in one transaction.
#include "bench/uretec.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "istek/oturum.h"
#include "storage/yardimci.h"

// Turns a set of counts and a seed into a whole company in the database. sirket_uret passes one
// random sequence, the date range and a result object through a row of filling steps; the card
// steps leave their new row ids in the result, and later steps pick from those ids. That fixes the
// order: the company first, groups before accounts and items, accounts, tills and items before the
// rows that refer to them. The stock step also hands its prices on in memory, so invoices and
// movements read nothing back.
UretecAyar kucuk_sirket() {
  UretecAyar a;
  a.cari = 40;
  a.stok = 80;
  a.kasa = 1;
  a.banka = 1;
  a.cari_grup = 3;
  a.stok_grup = 4;
  a.fatura = 20;
  a.satir = 60;
  a.finans = 30;
  a.stok_hareket = 10;
  a.yil = 1;
  return a;
}

// The counts work together: 1,000,000 lines over 200,000 invoices average five lines each, and ten
// years make 3,650 days, so about 55 invoices fall on a day.
UretecAyar buyuk_sirket() {
  UretecAyar a;
  a.cari = 5000;
  a.stok = 10000;
  a.kasa = 3;
  a.banka = 4;
  a.cari_grup = 12;
  a.stok_grup = 30;
  a.fatura = 200000;
  a.satir = 1000000;
  a.finans = 300000;
  a.stok_hareket = 20000;
  a.yil = 10;
  return a;
}

// `alt` must not exceed `ust`. The standard fixes the engine's numbers but not how a distribution
// maps them, so a seed is comparable only between builds that use the same standard library.
int64_t Rastgele::aralik(int64_t alt, int64_t ust) {
  return std::uniform_int_distribution<int64_t>(alt, ust)(m_);
}
double Rastgele::oran() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_); }
int64_t Rastgele::egik(int64_t n) {
  // The square of a uniform number leans toward the low indexes.
  double u = oran();
  // With n = 40, u = 0.5 gives index 10, so half of the draws land in the first quarter. The
  // minimum keeps a product rounded up to n inside the range. For n = 0 the answer would be -1, so
  // callers test for an empty list first.
  return std::min<int64_t>(n - 1, static_cast<int64_t>(u * u * static_cast<double>(n)));
}

namespace {

// One prepared statement, bound by position and run once per row.
class Hazir {
 public:
  Hazir(sqlite3* db, const char* sql) : db_(db) {
    // A constructor that throws runs no destructor, but SQLite leaves the statement null when
    // preparing fails, so nothing is left to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("hazırlanamadı: ") + sqlite3_errmsg(db));
  }
  // The filling steps hold their statements as locals, so these are finalized before COMMIT, and
  // on an exception by unwinding before ROLLBACK.
  ~Hazir() { sqlite3_finalize(st_); }
  // A copy would finalize the same statement a second time.
  Hazir(const Hazir&) = delete;
  Hazir& operator=(const Hazir&) = delete;

  // The counter is raised before use because SQLite numbers parameters from 1. Calls must
  // therefore follow the order of the question marks in the SQL, one call for each.
  Hazir& b(int64_t v) { return sqlite3_bind_int64(st_, ++i_, v), *this; }
  // Without this overload an int argument would be ambiguous between int64_t and double.
  Hazir& b(int v) { return b(static_cast<int64_t>(v)); }
  Hazir& b(double v) { return sqlite3_bind_double(st_, ++i_, v), *this; }
  Hazir& b(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once. This is needed because many arguments
    // are temporaries that are gone before the row runs, such as the string built in the const
    // char* overload.
    return sqlite3_bind_text(st_, ++i_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT), *this;
  }
  Hazir& b(const char* v) { return b(std::string(v)); }
  // Fills a position with NULL and still advances the counter, so later values stay in their
  // columns. An empty string is stored as empty text instead.
  Hazir& bos() { return sqlite3_bind_null(st_, ++i_), *this; }
  // Runs the row and answers its rowid.
  int64_t calistir() {
    int rc = sqlite3_step(st_);
    // The statements used here return no rows, so SQLITE_DONE is the one good result.
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("yazılamadı: ") + sqlite3_errmsg(db_));
    // SQLite refuses new bindings on a statement that has been stepped and not reset. Setting the
    // counter back to 0 then lets the next row start at the first parameter.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    i_ = 0;
    // Meaningful only after an INSERT; callers that run an UPDATE ignore it.
    return sqlite3_last_insert_rowid(db_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  int i_ = 0;
};

void _calistir(sqlite3* db, const char* sql) {
  char* hata = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &hata) != SQLITE_OK) {
    // The message is copied before its buffer is freed, since the exception outlives it.
    std::string m = hata ? hata : "";
    sqlite3_free(hata);
    throw std::runtime_error(m);
  }
}

// Rounds to two decimals, halves away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double _yuvarla(double x) { return std::round(x * 100.0) / 100.0; }

// `en_az` is a least width, not a limit: with the default 5, "C" and 1 give "C00001", while 123456
// keeps its six digits. The buffer holds the result to 31 characters, prefix included.
std::string _sira(const char* onek, int64_t n, int en_az = 5) {
  char tampon[32];
  std::snprintf(tampon, sizeof tampon, "%s%0*lld", onek, en_az, static_cast<long long>(n));
  return tampon;
}

// Dates as day numbers, `yil` years back from the last day.
struct Takvim {
  std::chrono::sys_days son;
  int gun;
  Takvim(const std::string& son_tarih, int yil) {
    // Expects YYYY-MM-DD, cut at fixed positions; stoi throws on a part that does not start with a
    // number.
    int y = std::stoi(son_tarih.substr(0, 4)), m = std::stoi(son_tarih.substr(5, 2)),
        d = std::stoi(son_tarih.substr(8, 2));
    son = std::chrono::sys_days(std::chrono::year(y) / m / d);
    // A year counts as 365 days, leap days left out, so ten years give 3,650. The least value of 1
    // keeps `gun - 1`, the furthest step back, from going below 0.
    gun = std::max(1, yil * 365);
  }
  // Steps back `geri` days from the last day: 0 is the last day itself, and 364 before 2026-12-31
  // is 2026-01-01. Values from 0 to `gun - 1` stay inside the books.
  std::string tarih(int geri) const {
    std::chrono::year_month_day t(son - std::chrono::days(geri));
    char tampon[16];
    std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02u", int(t.year()), unsigned(t.month()), unsigned(t.day()));
    return tampon;
  }
};

// Entries are drawn by position, so adding, removing or moving one in these lists changes the
// company that a given seed produces.
const std::vector<std::string> AD = {"Ahmet", "Mehmet", "Ayşe", "Fatma", "Mustafa", "Zeynep", "Emine", "Hüseyin",
                                     "İbrahim", "Özlem", "Şükrü", "Gülşen", "Çağrı", "Ömer", "Ümit", "Işıl"};
const std::vector<std::string> SOYAD = {"Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Öztürk", "Aydın",
                                        "Özdemir", "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Kara", "Koç"};
const std::vector<std::string> SEKTOR = {"Gıda", "Tekstil", "İnşaat", "Otomotiv", "Kırtasiye", "Elektrik",
                                         "Mobilya", "Tarım", "Hırdavat", "Kozmetik", "Ambalaj", "Lojistik"};
const std::vector<std::string> UNVAN_SON = {"Ltd. Şti.", "San. ve Tic. Ltd. Şti.", "A.Ş.", "Tic.", "Pazarlama"};
const std::vector<std::string> IL = {"İstanbul", "Ankara", "İzmir", "Bursa", "Antalya", "Konya", "Adana",
                                     "Gaziantep", "Kocaeli", "Eskişehir", "Isparta", "Çorum", "Şanlıurfa", "Iğdır"};
const std::vector<std::string> URUN = {"Çay", "Şeker", "Un", "Pirinç", "Zeytinyağı", "Deterjan", "Kağıt Havlu",
                                       "Defter", "Kalem", "Vida", "Kablo", "Ampul", "Bardak", "Sabun", "Şampuan",
                                       "Peynir", "Süt", "Makarna", "Salça", "Fındık"};
const std::vector<std::string> NITELIK = {"Büyük", "Küçük", "Ekonomik", "Lüks", "Özel", "Doğal", "İthal", "Yerli"};
// The repeated entry is a weight: three of eight positions make "Adet" come up in 3/8 of the
// draws.
const std::vector<std::string> BIRIM = {"Adet", "Adet", "Adet", "Kg", "Lt", "Paket", "Koli", "Metre"};
const std::vector<std::string> BANKA = {"Ziraat Bankası", "İş Bankası", "Garanti BBVA", "Yapı Kredi",
                                        "Halkbank", "Vakıfbank", "Akbank"};

struct StokBilgi {
  double alis, satis, kdv;
};

// The company, its administrator and a session of that user with the
// company selected.
void _firma_ve_yonetici(sqlite3* db, Rastgele& r, UretilenSirket& u) {
  Hazir firma(db, "INSERT INTO firma(unvan, il, vergi_no) VALUES(?,?,?)");
  u.firma_id = firma.b("Örnek " + r.sec(SEKTOR) + " " + r.sec(UNVAN_SON)).b(r.sec(IL)).b(_sira("", r.aralik(1, 999999999), 10)).calistir();

  auto [hash, tuz] = sifre_hash("olcum-sifresi");
  Hazir kul(db, "INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz, rol) VALUES(?,?,?,?, 'yonetici')");
  // The company's id in the sign-in name keeps the administrators of several generated companies
  // apart.
  u.kullanici_id = kul.b("Ölçüm Yöneticisi").b("olcum" + std::to_string(u.firma_id)).b(hash).b(tuz).calistir();
  u.oturum = yeni_token();
  Hazir oturum(db, "INSERT INTO oturum(token, kullanici_id, firma_id, bitis) VALUES(?,?,?,?)");
  // The table gets the digest from oturum_ozeti, while the caller gets the token itself in
  // `u.oturum`. The session ends 86,400 seconds, one day, after the real clock's time, so this
  // value does not follow the seed.
  oturum.b(oturum_ozeti(u.oturum)).b(u.kullanici_id).b(u.firma_id).b(unix_simdi() + 86400.0).calistir();
}

// The groups of both kinds, the cash boxes (the first the company's
// default) and the bank accounts.
void _gruplar_ve_hesaplar(sqlite3* db, Rastgele& r, const UretecAyar& a, UretilenSirket& u) {
  Hazir grup(db, "INSERT INTO grup(firma_id, tur, ad) VALUES(?,?,?)");
  for (int i = 0; i < a.cari_grup; ++i)
    u.cari_grup.push_back(grup.b(u.firma_id).b("cari").b(SEKTOR[i % SEKTOR.size()] + " Müşterileri " + std::to_string(i + 1)).calistir());
  // Names are reused in a circle and the running number keeps them distinct: with 20 product
  // names, i = 20 takes the first name again, with number 21.
  for (int i = 0; i < a.stok_grup; ++i)
    u.stok_grup.push_back(grup.b(u.firma_id).b("stok").b(URUN[i % URUN.size()] + " Ürünleri " + std::to_string(i + 1)).calistir());

  Hazir kasa(db, "INSERT INTO kasa(firma_id, kod, ad) VALUES(?,?,?)");
  for (int i = 0; i < a.kasa; ++i)
    u.kasa.push_back(kasa.b(u.firma_id).b(_sira("K", i + 1)).b(i == 0 ? "Merkez Kasa" : "Şube Kasası " + std::to_string(i)).calistir());
  // The company row exists before its tills do, so the default can only be set afterwards. With no
  // till the column is left alone.
  if (!u.kasa.empty()) {
    Hazir v(db, "UPDATE firma SET varsayilan_kasa_id=? WHERE id=?");
    v.b(u.kasa[0]).b(u.firma_id).calistir();
  }
  Hazir banka(db, "INSERT INTO banka(firma_id, kod, ad, sube, iban) VALUES(?,?,?,?,?)");
  for (int i = 0; i < a.banka; ++i)
    u.banka.push_back(banka.b(u.firma_id).b(_sira("B", i + 1)).b(BANKA[i % BANKA.size()]).b(r.sec(IL) + " Şubesi")
                          .b("TR" + _sira("", r.aralik(10, 99), 2) + _sira("", r.aralik(0, 999999999), 22)).calistir());
}

// The current accounts, most of them in a group.
void _cariler(sqlite3* db, Rastgele& r, const UretecAyar& a, UretilenSirket& u) {
  Hazir cari(db,
             "INSERT INTO cari(firma_id, kod, unvan, tur, grup_id, yetkili, tel, gsm, il, vergi_no, iskonto, vade_gun, "
             "risk_limit, aktif) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  for (int i = 0; i < a.cari; ++i) {
    // One draw is tested against rising bounds: below 0.7 a customer, up to 0.9 a supplier, the
    // remaining tenth both. Three separate draws would not give these shares.
    double t = r.oran();
    cari.b(u.firma_id).b(_sira("C", i + 1))
        .b(r.sec(SOYAD) + " " + r.sec(SEKTOR) + " " + r.sec(UNVAN_SON))
        .b(t < 0.7 ? "musteri" : t < 0.9 ? "tedarikci" : "her_ikisi");
    // Either branch must fill the group's position. When there are no groups the chance is not
    // drawn at all, so changing that count shifts every later random value.
    if (!u.cari_grup.empty() && r.olasilik(0.7)) cari.b(r.sec(u.cari_grup)); else cari.bos();
    cari.b(r.sec(AD) + " " + r.sec(SOYAD)).b("0" + _sira("", r.aralik(212, 488), 3) + _sira("", r.aralik(0, 9999999), 7))
        .b("05" + _sira("", r.aralik(0, 999999999), 9)).b(r.sec(IL)).b(_sira("", r.aralik(0, 9999999999), 10))
        .b(r.olasilik(0.2) ? double(r.aralik(1, 15)) : 0.0).b(r.olasilik(0.5) ? int(r.aralik(1, 4) * 15) : 0)
        .b(r.olasilik(0.3) ? double(r.aralik(1, 50) * 10000) : 0.0).b(r.olasilik(0.95) ? 1 : 0);
    u.cari.push_back(cari.calistir());
  }
}

// The stock items with their barcodes; answers their prices and VAT, in
// `u.stok` order.
std::vector<StokBilgi> _stoklar(sqlite3* db, Rastgele& r, const UretecAyar& a, UretilenSirket& u) {
  std::vector<StokBilgi> stoklar;
  Hazir stok(db,
             "INSERT INTO stok(firma_id, kod, barkod, ad, grup_id, birim, kdv, alis_fiyat, satis_fiyat, satis_fiyat2, "
             "min_stok, raf, aktif) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
  for (int i = 0; i < a.stok; ++i) {
    // Always 13 characters for item numbers up to eight digits: company 7 and its first item give
    // 869, 07 and 00000001.
    std::string barkod = "869" + _sira("", u.firma_id % 100, 2) + _sira("", i + 1, 8);
    double alis = _yuvarla(r.aralik(100, 500000) / 100.0);
    double satis = _yuvarla(alis * (1.2 + r.oran() * 0.5));
    // The second chance applies to the 40% left by the first, so the rates 20, 10 and 1 come up in
    // 60%, 28% and 12% of the items.
    double kdv = r.olasilik(0.6) ? 20.0 : r.olasilik(0.7) ? 10.0 : 1.0;
    stok.b(u.firma_id).b(_sira("S", i + 1)).b(barkod)
        .b(r.sec(URUN) + " " + r.sec(NITELIK) + " " + std::to_string(r.aralik(1, 50) * 50) + "g");
    if (!u.stok_grup.empty() && r.olasilik(0.8)) stok.b(r.sec(u.stok_grup)); else stok.bos();
    stok.b(r.sec(BIRIM)).b(kdv).b(alis).b(satis).b(_yuvarla(satis * 0.95))
        .b(r.olasilik(0.3) ? double(r.aralik(1, 50)) : 0.0)
        .b(std::string(1, char('A' + r.aralik(0, 9))) + "-" + std::to_string(r.aralik(1, 40)))
        .b(r.olasilik(0.97) ? 1 : 0);
    // The ids, barcodes and prices grow together, one entry per item, so one index means the same
    // item in all three. Later steps rely on this when they use `k` for both the id and the price.
    u.stok.push_back(stok.calistir());
    u.barkodlar.push_back(barkod);
    stoklar.push_back({alis, satis, kdv});
  }
  return stoklar;
}

// Invoices, oldest first, numbered per kind and year, with their lines
// spread over them; each invoice's totals written after its lines.
void _faturalar(sqlite3* db, Rastgele& r, const Takvim& takvim, const UretecAyar& a,
                const std::vector<StokBilgi>& stoklar, UretilenSirket& u) {
  Hazir belge(db,
              "INSERT INTO belge(firma_id, tur, yon, no, tarih, saat, vade, cari_id, aciklama, ara_toplam, "
              "iskonto_toplam, kdv_toplam, genel_toplam, odenecek, durum, proforma, olusturan) "
              "VALUES(?,'fatura',?,?,?,?,?,?,?,?,?,?,?,?,?,?,'Ölçüm Yöneticisi')");
  Hazir satir(db,
              "INSERT INTO belge_satir(belge_id, sira, stok_id, aciklama, miktar, birim, fiyat, iskonto_oran, kdv_oran, "
              "tutar, kdv_tutar) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
  Hazir toplam(db,
               "UPDATE belge SET ara_toplam=?, iskonto_toplam=?, kdv_toplam=?, genel_toplam=?, odenecek=? WHERE id=?");
  std::map<std::string, int64_t> numara;
  int64_t kalan_satir = a.satir;
  for (int i = 0; i < a.fatura && !u.cari.empty() && !u.stok.empty(); ++i) {
    double t = r.oran();
    // The kind and the number prefix on the next line come from the same draw, so their bounds
    // must stay equal: 0.96 gives "satis_iade" and "SIF".
    const char* yon = t < 0.70 ? "satis" : t < 0.95 ? "alis" : t < 0.98 ? "satis_iade" : "alis_iade";
    const char* onek = t < 0.70 ? "SF" : t < 0.95 ? "AF" : t < 0.98 ? "SIF" : "AIF";
    // Spreads the invoices evenly from the first day to the last: with 365 days and 20 invoices
    // the first is 364 days back, the second 344 and the last 0. The division by at least 1 covers
    // a single invoice, which falls on the last day. The product is taken in 64 bits.
    int geri = int(int64_t(takvim.gun - 1) * (a.fatura - 1 - i) / std::max(1, a.fatura - 1));
    std::string tarih = takvim.tarih(geri);
    std::string anahtar = std::string(onek) + tarih.substr(0, 4);
    // The counter is kept per prefix and year and starts at 1, as in SF2026000001. Because dates
    // only move forward in this loop, numbers rise with the date.
    std::string no = anahtar + _sira("", ++numara[anahtar], 6);
    int64_t kalan_belge = a.fatura - i;
    int64_t ort = kalan_satir / kalan_belge;
    // Varies around the average still to be placed: 60 lines for 20 invoices average 3, so the
    // first gets 2 to 4. The last invoice takes whatever remains, which makes the total exact.
    int64_t adet = i == a.fatura - 1 ? kalan_satir : std::max<int64_t>(1, ort + r.aralik(-ort / 2, ort / 2));
    // Leaves at least one line for each later invoice, provided there are no fewer lines than
    // invoices.
    adet = std::min(adet, std::max<int64_t>(1, kalan_satir - (kalan_belge - 1)));
    kalan_satir -= adet;
    std::string durum = r.olasilik(0.01) ? "iptal" : r.olasilik(0.6) ? "kapali" : "acik";
    int proforma = std::string(yon) == "satis" && r.olasilik(0.005) ? 1 : 0;
    // The invoice goes in with zero totals because its lines need its id; the totals follow by
    // UPDATE. The due date is 30 days later, but not past the last day.
    int64_t bid = belge.b(u.firma_id).b(yon).b(no).b(tarih)
                      .b(_sira("", r.aralik(8, 19), 2) + ":" + _sira("", r.aralik(0, 59), 2))
                      .b(takvim.tarih(std::max(0, geri - 30))).b(u.cari[size_t(r.egik(int64_t(u.cari.size())))])
                      .b(r.olasilik(0.1) ? "Ölçüm faturası" : "").b(0.0).b(0.0).b(0.0).b(0.0).b(0.0)
                      .b(durum).b(proforma).calistir();
    double ara = 0, isk = 0, kdv = 0, net = 0;
    bool alis = std::string(yon) == "alis" || std::string(yon) == "alis_iade";
    for (int64_t s = 0; s < adet; ++s) {
      size_t k = size_t(r.egik(int64_t(u.stok.size())));
      const StokBilgi& sb = stoklar[k];
      double miktar = double(r.aralik(1, 24));
      double fiyat = alis ? sb.alis : sb.satis;
      double oran_ = r.olasilik(0.15) ? double(r.aralik(1, 10)) : 0.0;
      double brut = miktar * fiyat;
      // Amount and VAT are rounded per line, so the totals add up the stored values. For 3 pieces
      // at 100 with 10% discount and 20% VAT, `brut` is 300, `tutar` 270 and `kdv_t` 54; the
      // invoice then gets 300, 30, 54 and 324.
      double tutar = _yuvarla(brut * (1 - oran_ / 100.0));
      double kdv_t = _yuvarla(tutar * sb.kdv / 100.0);
      ara += brut;
      isk += brut - tutar;
      kdv += kdv_t;
      net += tutar;
      satir.b(bid).b(int64_t(s + 1)).b(u.stok[k]).b("").b(miktar).b("Adet").b(fiyat).b(oran_).b(sb.kdv)
          .b(tutar).b(kdv_t).calistir();
      ++u.hareket;
    }
    double genel = _yuvarla(net + kdv);
    toplam.b(_yuvarla(ara)).b(_yuvarla(isk)).b(_yuvarla(kdv)).b(genel).b(genel).b(bid).calistir();
  }
}

// Money rows: collections and payments of the accounts, income and
// expense, transfers, notes and opening balances.
void _para_hareketleri(sqlite3* db, Rastgele& r, const Takvim& takvim, const UretecAyar& a, UretilenSirket& u) {
  Hazir finans(db,
               "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, tutar, "
               "odeme_sekli, belge_no, aciklama, olusturan) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,'Ölçüm Yöneticisi')");
  const std::vector<std::string> SEKIL = {"Nakit", "Nakit", "Kredi Kartı", "Havale/EFT"};
  for (int i = 0; i < a.finans && !u.cari.empty() && !u.kasa.empty(); ++i) {
    double t = r.oran();
    std::string tur = t < 0.45 ? "tahsilat" : t < 0.75 ? "odeme" : t < 0.80 ? "gelir" : t < 0.90 ? "gider"
                      : t < 0.93 ? "virman" : t < 0.95 ? "borc_dekont" : t < 0.97 ? "alacak_dekont"
                      : t < 0.98 ? "acilis" : "cek";
    int geri = int(int64_t(takvim.gun - 1) * (a.finans - 1 - i) / std::max(1, a.finans - 1));
    bool bankadan = !u.banka.empty() && r.olasilik(0.4);
    std::string htur = bankadan ? "banka" : "kasa";
    int64_t hid = bankadan ? r.sec(u.banka) : r.sec(u.kasa);
    double tutar = _yuvarla(r.aralik(1000, 5000000) / 100.0);
    finans.b(u.firma_id).b(takvim.tarih(geri));
    // Drawn for every kind, though only some bind it.
    int64_t cid = u.cari[size_t(r.egik(int64_t(u.cari.size())))];
    // Each branch must bind exactly six values, from the kind to the target's id. One too few or
    // too many would push the amount and all that follows into wrong columns.
    if (tur == "tahsilat" || tur == "odeme") {
      finans.b(tur).b(cid).b(htur).b(hid).bos().bos();
    } else if (tur == "cek") {
      // "cek" is not stored as a kind: the row becomes a collection or a payment whose account
      // type is "cek", without an account id.
      finans.b(r.olasilik(0.5) ? "tahsilat" : "odeme").b(cid).b("cek").bos().bos().bos();
    } else if (tur == "virman") {
      // When there are banks, a transfer from a till goes to a bank and one from a bank goes to
      // the first till.
      bool hedef_banka = !u.banka.empty() && htur == "kasa";
      finans.b(tur).bos().b(htur).b(hid).b(hedef_banka ? "banka" : "kasa")
          .b(hedef_banka ? r.sec(u.banka) : u.kasa[0]);
    } else if (tur == "borc_dekont" || tur == "alacak_dekont") {
      finans.b(tur).b(cid).bos().bos().bos().bos();
    } else {
      finans.b(tur).bos().b(htur).b(hid).bos().bos();
    }
    // `tur` still reads "cek" for cheque rows, so they get an empty payment method even though
    // they are stored as collections or payments.
    finans.b(tutar).b(tur == "tahsilat" || tur == "odeme" ? r.sec(SEKIL) : std::string())
        .b("D" + _sira("", i + 1, 7)).b("").calistir();
    ++u.hareket;
  }
}

// Manual stock movements of every kind, on any day of the books.
void _stok_hareketleri(sqlite3* db, Rastgele& r, const Takvim& takvim, const UretecAyar& a,
                       const std::vector<StokBilgi>& stoklar, UretilenSirket& u) {
  Hazir hareket(db, "INSERT INTO stok_hareket(firma_id, tarih, stok_id, tur, miktar, fiyat) VALUES(?,?,?,?,?,?)");
  const std::vector<std::string> SHTUR = {"giris", "giris", "cikis", "fire", "devir", "sayim_fazla", "sayim_eksik"};
  for (int i = 0; i < a.stok_hareket && !u.stok.empty(); ++i) {
    size_t k = size_t(r.egik(int64_t(u.stok.size())));
    // The quantity is positive for every kind, decreases included, so only the kind tells the
    // direction. The price is the item's purchase price.
    hareket.b(u.firma_id).b(takvim.tarih(int(r.aralik(0, takvim.gun - 1)))).b(u.stok[k]).b(r.sec(SHTUR))
        .b(double(r.aralik(1, 50))).b(stoklar[k].alis).calistir();
    ++u.hareket;
  }
}

}  // namespace

UretilenSirket sirket_uret(Baglanti& con, const UretecAyar& a) {
  sqlite3* db = con.ham();
  Rastgele r(a.tohum);
  // Built before BEGIN, so a date that cannot be parsed throws with no transaction open.
  Takvim takvim(a.son_tarih, a.yil);
  UretilenSirket u;

  // Every step draws from the one sequence `r`, in this order.
  _calistir(db, "BEGIN");
  try {
    _firma_ve_yonetici(db, r, u);
    _gruplar_ve_hesaplar(db, r, a, u);
    _cariler(db, r, a, u);
    const std::vector<StokBilgi> stoklar = _stoklar(db, r, a, u);
    _faturalar(db, r, takvim, a, stoklar, u);
    _para_hareketleri(db, r, takvim, a, u);
    _stok_hareketleri(db, r, takvim, a, stoklar, u);
  } catch (...) {
    // The result of the rollback is ignored so that the caller sees the error that stopped the
    // run.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  _calistir(db, "COMMIT");
  return u;
}

// Quotes, orders and waybills for the measuring programs.
#include "bench/belge_uretec.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Fills belge and belge_satir with generated documents. belgeler_uret takes the kinds in the order
// teklif, siparis, irsaliye, spreads their dates over the period and draws direction, source and
// lines from one seeded generator. It inserts each header first, then the lines under the row id
// that came back, through two prepared statements that Komut keeps for reuse. Ids remembered by
// kind and direction let a later kind point back through kaynak_id, and a last UPDATE closes the
// open documents so used before the single transaction commits.
BelgeUretecAyar kucuk_belgeler() {
  BelgeUretecAyar a;
  a.teklif = 5;
  a.siparis = 5;
  a.irsaliye = 8;
  a.yil = 1;
  return a;
}

// Fields not set here keep their defaults, so both sizes share the seed, the last date, the
// average of 4 lines and the conversion share of 0.5.
BelgeUretecAyar buyuk_belgeler() {
  BelgeUretecAyar a;
  a.teklif = 20000;
  a.siparis = 20000;
  a.irsaliye = 30000;
  a.yil = 10;
  return a;
}

namespace {

class Komut {
 public:
  // If this throws, the destructor does not run, but SQLite leaves the handle null on a failed
  // prepare, so nothing is left to finalize.
  Komut(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("hazırlanamadı: ") + sqlite3_errmsg(db));
  }
  ~Komut() { sqlite3_finalize(st_); }
  Komut(const Komut&) = delete;
  Komut& operator=(const Komut&) = delete;
  // SQLite numbers parameters from 1, so i_ is raised before use; the order of the b and bos calls
  // must follow the question marks.
  Komut& b(int64_t v) { return sqlite3_bind_int64(st_, ++i_, v), *this; }
  Komut& b(double v) { return sqlite3_bind_double(st_, ++i_, v), *this; }
  Komut& b(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text. The header's temporaries are gone by the time
    // calistir runs in a later statement.
    return sqlite3_bind_text(st_, ++i_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT), *this;
  }
  Komut& bos() { return sqlite3_bind_null(st_, ++i_), *this; }
  int64_t calistir() {
    if (sqlite3_step(st_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    // Reset, cleared bindings and i_ back at 0 let the next row start again from parameter 1.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    i_ = 0;
    return sqlite3_last_insert_rowid(db_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  int i_ = 0;
};

std::string _tarih(std::chrono::sys_days g) {
  std::chrono::year_month_day t{g};
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u", int(t.year()), unsigned(t.month()), unsigned(t.day()));
  return b;
}

std::chrono::sys_days _gun(const std::string& iso) {
  using namespace std::chrono;
  return sys_days{year{std::stoi(iso.substr(0, 4))} / month{unsigned(std::stoi(iso.substr(5, 2)))} /
                  day{unsigned(std::stoi(iso.substr(8, 2)))}};
}

// Rounds halves away from zero, to two decimals: -1.236 becomes -123.6, then -124.1, is cut to
// -124 and gives -1.24.
double _yuvarla(double x) { return static_cast<double>(static_cast<int64_t>(x * 100 + (x < 0 ? -0.5 : 0.5))) / 100; }

}  // namespace

int64_t belgeler_uret(Baglanti& con, const UretilenSirket& u, const BelgeUretecAyar& a) {
  if (u.cari.empty() || u.stok.empty()) return 0;
  sqlite3* db = con.ham();
  // Every draw comes from this one sequence, so adding, removing or moving a draw changes the
  // documents after it.
  Rastgele r(a.tohum);
  const auto son = _gun(a.son_tarih);
  const int gunler = 365 * a.yil;
  // SQLite refuses BEGIN inside an open transaction, so pending work is committed first.
  con.commit();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  Komut belge(db,
              "INSERT INTO belge(firma_id,tur,yon,no,tarih,saat,cari_id,aciklama,teslim_adresi,ara_toplam,"
              "iskonto_toplam,kdv_toplam,genel_toplam,odenecek,durum,kaynak_id,olusturan) "
              "VALUES(?,?,?,?,?,?,?,'','',?,0,?,?,?,?,?,'Ölçüm Yöneticisi')");
  Komut satir(db,
              "INSERT INTO belge_satir(belge_id,sira,stok_id,aciklama,miktar,birim,fiyat,iskonto_oran,kdv_oran,"
              "tutar,kdv_tutar) VALUES(?,?,?,'',?,'Adet',?,0,20,?,?)");
  std::map<std::string, int64_t> sayac;
  int64_t yazilan = 0;
  // Each kind in date order; a later kind may name an earlier document of
  // the same direction as its source.
  std::map<std::string, std::vector<int64_t>> onceki;  // "tur_yon" -> ids, oldest first
  struct Tur {
    const char* tur;
    int adet;
    const char* kaynak;
  } turler[] = {{"teklif", a.teklif, nullptr}, {"siparis", a.siparis, "teklif"}, {"irsaliye", a.irsaliye, "siparis"}};
  for (const Tur& t : turler) {
    for (int i = 0; i < t.adet; ++i) {
      const bool satis = r.olasilik(0.7);
      const std::string yon = satis ? "satis" : "alis";
      const std::string onek =
          std::string(satis ? "S" : "A") + (t.tur[0] == 't' ? "T" : t.tur[0] == 's' ? "S" : "I");
      // Days back from the last date, falling to 0 so that dates rise with i: five documents over
      // 365 days give 364, 273, 182, 91 and 0. The max avoids dividing by zero for a single
      // document, which lands on the last day.
      const int geri = int(int64_t(gunler - 1) * (t.adet - 1 - i) / std::max(1, t.adet - 1));
      const std::string tarih = _tarih(son - std::chrono::days{geri});
      const std::string anahtar = onek + tarih.substr(0, 4);
      char no[32];
      std::snprintf(no, sizeof no, "%s%06lld", anahtar.c_str(), static_cast<long long>(++sayac[anahtar]));
      int64_t kaynak = 0;
      if (t.kaynak) {
        auto& v = onceki[std::string(t.kaynak) + "_" + yon];
        if (!v.empty() && r.olasilik(a.donusen)) kaynak = v[size_t(r.aralik(0, int64_t(v.size()) - 1))];
      }
      // With an average of 4 the range is 1 to 7, centred on 4.
      const int adet = int(std::max<int64_t>(1, r.aralik(1, 2 * a.satir_ort - 1)));
      std::vector<std::pair<int64_t, std::pair<double, double>>> satirlar;
      double net = 0, kdv = 0;
      // The lines are held in memory because the header needs their totals, and they need the
      // header's id. Rounding each amount and VAT here, as again at the insert, makes the header
      // agree with its stored lines.
      for (int k = 0; k < adet; ++k) {
        const double miktar = double(r.aralik(1, 20));
        const double fiyat = double(r.aralik(100, 50000)) / 100;
        const double tutar = _yuvarla(miktar * fiyat);
        net += tutar;
        kdv += _yuvarla(tutar * 0.2);
        satirlar.push_back({u.stok[size_t(r.egik(int64_t(u.stok.size())))], {miktar, fiyat}});
      }
      const double genel = _yuvarla(net + kdv);
      belge.b(u.firma_id).b(std::string(t.tur)).b(yon).b(std::string(no)).b(tarih).b(std::string("10:00"))
          .b(u.cari[size_t(r.egik(int64_t(u.cari.size())))]).b(_yuvarla(net)).b(_yuvarla(kdv)).b(genel).b(genel)
          .b(std::string(r.olasilik(0.02) ? "iptal" : "acik"));
      if (kaynak) belge.b(kaynak); else belge.bos();
      const int64_t bid = belge.calistir();
      int sira = 0;
      for (auto& [stok_id, mf] : satirlar) {
        const double tutar = _yuvarla(mf.first * mf.second);
        satir.b(bid).b(int64_t(++sira)).b(stok_id).b(mf.first).b(mf.second).b(tutar).b(_yuvarla(tutar * 0.2))
            .calistir();
      }
      onceki[std::string(t.tur) + "_" + yon].push_back(bid);
      ++yazilan;
    }
  }
  // A source with documents made from it is closed.
  sqlite3_exec(db,
               "UPDATE belge SET durum='kapali' WHERE durum='acik' AND id IN "
               "(SELECT kaynak_id FROM belge WHERE kaynak_id IS NOT NULL)",
               nullptr, nullptr, nullptr);
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return yazilan;
}

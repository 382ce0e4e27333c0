// Measures the money routes over HTTP against a generated company, beside
// the same SQL run directly through SQLite on a connection of its own.
//
//   finans_olcum [--boyut kucuk|buyuk|ikisi] [--tekrar N] [--klasor DIR]
//
// Every figure is the median of N runs after one warm-up run, in
// milliseconds; "oran" is our answer's time over the bare statements' time.
// The collection's save is measured at both sizes, so that its growth with
// the books shows beside its bare SQL.
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/istemci.h"
#include "bench/olcum.h"
#include "bench/uretec.h"
#include "money/finans.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace http = boost::beast::http;

namespace {

void _satir(const std::string& ad, double biz, double ham) {
  if (ham > 0)
    std::printf("  %-50s %10.3f ms %10.3f ms %8.2f\n", ad.c_str(), biz, ham, biz / ham);
  else
    std::printf("  %-50s %10.3f ms %13s\n", ad.c_str(), biz, "-");
}

const std::string LISTE_SON = " ORDER BY f.tarih DESC, f.id DESC LIMIT 5000";

// What the interleaved save needs of a measured company.
struct Olculen {
  std::string yol, oturum;
  std::vector<int64_t> cari;
  int64_t firma_id = 0, kasa = 0;
};

Json _tahsilat(const Olculen& o, int n) {
  return {{"tur", "tahsilat"}, {"tutar", "125,50"}, {"cari_id", o.cari[size_t(n) % o.cari.size()]},
          {"hesap_tur", "kasa"}, {"hesap_id", o.kasa}, {"aciklama", "Ölçüm"}};
}

void _ham_tahsilat(sqlite3* h, const Olculen& o, int n) {
  const int64_t cari = o.cari[size_t(n) % o.cari.size()];
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  yalin_calistir(h, "SELECT * FROM cari WHERE id=? AND firma_id=?", {cari, o.firma_id});
  yalin_calistir(h, "SELECT 1 FROM kasa WHERE id=? AND firma_id=?", {o.kasa, o.firma_id});
  yalin_calistir(h,
       "INSERT INTO finans(firma_id, tarih, tur, cari_id, hesap_tur, hesap_id, hedef_tur, hedef_id, cek_id, "
       "belge_id, tutar, odeme_sekli, belge_no, aciklama, olusturan) "
       "VALUES(?,?,'tahsilat',?,'kasa',?,NULL,NULL,NULL,NULL,125.5,'Nakit',NULL,'Ölçüm','x')",
       {o.firma_id, "2026-12-31", cari, o.kasa});
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// The save on both companies at once, one request on each in turn, so that
// the disk's load of the moment weighs on both sizes alike.
void _sirayla(const Olculen& kucuk, const Olculen& buyuk, int tekrar) {
  struct Taraf {
    const Olculen& o;
    std::unique_ptr<Veritabani> db;
    std::unique_ptr<OlcumSunucusu> sunucu;
    std::unique_ptr<Istemci> ist;
    std::unique_ptr<Baglanti> ham;
    std::vector<double> http, yalin;
  };
  std::vector<std::unique_ptr<Taraf>> taraflar;
  for (const Olculen* o : {&kucuk, &buyuk}) {
    auto t = std::make_unique<Taraf>(Taraf{*o, nullptr, nullptr, nullptr, nullptr, {}, {}});
    t->db = std::make_unique<Veritabani>(o->yol);
    t->sunucu = std::make_unique<OlcumSunucusu>(*t->db);
    t->ist = std::make_unique<Istemci>(t->sunucu->port(), o->oturum);
    t->ham = std::make_unique<Baglanti>(t->db->baglan());
    tek(*t->ham, "SELECT count(*) FROM finans");
    taraflar.push_back(std::move(t));
  }
  auto zaman = [](const std::function<void()>& is) {
    auto t0 = std::chrono::steady_clock::now();
    is();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  for (int i = 0; i <= tekrar; ++i)
    for (auto& t : taraflar) {
      const double a = zaman([&] { t->ist->istek(http::verb::post, "/api/finans", _tahsilat(t->o, 1000 + i).dump()); });
      const double b = zaman([&] { _ham_tahsilat(t->ham->ham(), t->o, 2000 + i); });
      if (i) {  // the first round warms up
        t->http.push_back(a);
        t->yalin.push_back(b);
      }
    }
  auto orta = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("\ntahsilat kaydı, iki şirkette sırayla (%d tur)\n", tekrar);
  std::printf("  %-50s %13s %13s %8s\n", "ölçüm", "HTTP", "yalın SQL", "oran");
  const char* adlar[] = {"küçük şirket", "büyük şirket"};
  for (size_t i = 0; i < taraflar.size(); ++i) _satir(adlar[i], orta(taraflar[i]->http), orta(taraflar[i]->yalin));
  std::printf("  büyük / küçük: HTTP %.2f, yalın SQL %.2f\n", orta(taraflar[1]->http) / orta(taraflar[0]->http),
              orta(taraflar[1]->yalin) / orta(taraflar[0]->yalin));
  for (auto& t : taraflar) {
    t->ist.reset();
    t->ham.reset();
    t->sunucu.reset();
  }
}

// Measures one company; answers what the interleaved save needs of it.
Olculen _olc(const std::string& boyut, const std::string& dosya, const UretecAyar& ayar,
            const std::filesystem::path& klasor, int tekrar) {
  const auto yol = taze_dosya(klasor, "finans_" + dosya + ".db");
  Veritabani db(yol.string());
  auto t0 = std::chrono::steady_clock::now();
  UretilenSirket u;
  int64_t finans_sayisi = 0;
  {
    Baglanti con = db.baglan();
    u = sirket_uret(con, ayar);
    finans_sayisi = tek(con, "SELECT count(*) FROM finans WHERE firma_id=?", Json::array({u.firma_id})).get<int64_t>();
  }
  const double uretim = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\n%s şirket: %lld para hareketi, %lld hareket satırı (üretim %.1f s, dosya %.0f MB)\n", boyut.c_str(),
              static_cast<long long>(finans_sayisi), static_cast<long long>(u.hareket), uretim,
              double(std::filesystem::file_size(yol)) / 1e6);
  std::printf("  %-50s %13s %13s %8s\n", "ölçüm", "HTTP", "yalın SQL", "oran");

  OlcumSunucusu sunucu(db);
  const Olculen olculen{yol.string(), u.oturum, u.cari, u.firma_id, u.kasa.front()};
  {
    Istemci ist(sunucu.port(), u.oturum);
    Baglanti ham_con = db.baglan();
    // Keeps the write-ahead log open between requests, as while the program serves.
    tek(ham_con, "SELECT count(*) FROM finans");
    sqlite3* h = ham_con.ham();
    const int64_t fid = u.firma_id;
    const int64_t kasa = u.kasa.front();

    // Saving a cash collection: the route against the bare statements of the
    // same save (account and cash-box checks, the row).
    int n = 0;
    const double kayit =
        olcum_suresi([&] { ist.istek(http::verb::post, "/api/finans", _tahsilat(olculen, ++n).dump()); }, tekrar);
    const double kayit_ham = olcum_suresi([&] { _ham_tahsilat(h, olculen, ++n); }, tekrar);
    _satir("nakit tahsilat kaydı (POST /api/finans)", kayit, kayit_ham);

    _satir("para hareketleri listesi (en yeni 5000)", olcum_suresi([&] { ist.istek(http::verb::get, "/api/finans"); }, tekrar),
           olcum_suresi([&] { yalin_calistir(h, FINANS_SQL + " WHERE f.firma_id=?" + LISTE_SON, {fid}); }, tekrar));
    const int64_t cari = u.cari.front();  // the busiest account
    _satir("  bir carinin hareketleri (?cari_id=)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/finans?cari_id=" + std::to_string(cari)); }, tekrar),
           olcum_suresi([&] { yalin_calistir(h, FINANS_SQL + " WHERE f.firma_id=? AND f.cari_id=?" + LISTE_SON, {fid, cari}); },
                 tekrar));
    _satir("  tahsilatlar ve ödemeler (?tur=tahsilat,odeme)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/finans?tur=tahsilat,odeme"); }, tekrar),
           olcum_suresi([&] {
             yalin_calistir(h, FINANS_SQL + " WHERE f.firma_id=? AND f.tur IN (?,?)" + LISTE_SON, {fid, "tahsilat", "odeme"});
           }, tekrar));
    _satir("  bir ayın hareketleri (?bas=&bit=)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/finans?bas=01.06.2026&bit=30.06.2026"); }, tekrar),
           olcum_suresi([&] {
             yalin_calistir(h, FINANS_SQL + " WHERE f.firma_id=? AND f.tarih>=? AND f.tarih<=?" + LISTE_SON,
                  {fid, "2026-06-01", "2026-06-30"});
           }, tekrar));

    const std::string id = std::to_string(
        tek(ham_con, "SELECT max(id) FROM finans WHERE firma_id=?", Json::array({fid})).get<int64_t>());
    _satir("tek hareket (GET /api/finans/ID)", olcum_suresi([&] { ist.istek(http::verb::get, "/api/finans/" + id); }, tekrar),
           olcum_suresi([&] { yalin_calistir(h, FINANS_SQL + " WHERE f.id=? AND f.firma_id=?", {std::stoll(id), fid}); }, tekrar));

    // The quick sale: invoice, lines and collection in one request.
    Json sepet = Json::array();
    for (int i = 0; i < 3; ++i)
      sepet.push_back({{"stok_id", u.stok[size_t(i)]}, {"miktar", 1 + i}, {"fiyat", 24.9}, {"kdv_oran", 20}});
    _satir("hızlı satış, üç satır, nakit (POST /api/pos)", olcum_suresi([&] {
             ist.istek(http::verb::post, "/api/pos",
                       Json({{"odeme", "nakit"}, {"kasa_id", kasa}, {"satirlar", sepet}}).dump());
           }, tekrar),
           0);
  }
  return olculen;
}

}  // namespace

int main(int argc, char** argv) {
  return olcum_ana(argc, argv, "Para hareketi yollarının ölçümü", [](const OlcumSecenekleri& s) {
    std::optional<Olculen> kucuk, buyuk;
    if (s.boyut != "buyuk") kucuk = _olc("küçük", "kucuk", kucuk_sirket(), s.klasor, s.tekrar);
    if (s.boyut != "kucuk") buyuk = _olc("büyük", "buyuk", buyuk_sirket(), s.klasor, s.tekrar);
    if (kucuk && buyuk) _sirayla(*kucuk, *buyuk, std::max(s.tekrar, 31));
  });
}

// Measures the document routes over HTTP against a generated company, beside
// the same SQL run directly through SQLite on a connection of its own.
//
//   belge_olcum [--boyut kucuk|buyuk|ikisi] [--tekrar N] [--klasor DIR]
//
// Every figure is the median of N runs after one warm-up run, in
// milliseconds; "oran" is our answer's time over the bare statements' time.
#include <sqlite3.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/belge_uretec.h"
#include "bench/istemci.h"
#include "bench/olcum.h"
#include "bench/uretec.h"
#include "istek/ayarlar.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// A bare statement on the measuring connection.
struct Ham {
  // Borrowed from the Baglanti that opened it and not closed here, so that connection must outlive
  // the Ham.
  sqlite3* db;
  int64_t operator()(const std::string& sql, const std::vector<Json>& p) const { return yalin_calistir(db, sql, p); }
};

// With `ham` at 0 the ratio is printed as 0.00 instead of dividing by zero. A bare statement with
// no route beside it is passed with `biz` 0, which also gives 0.00.
void _satir(const std::string& ad, double biz, double ham) {
  std::printf("  %-46s %10.3f ms %10.3f ms %8.2f\n", ad.c_str(), biz, ham, ham > 0 ? biz / ham : 0.0);
}

// Two measurements below add a condition by searching for the text WHERE b.firma_id=? and
// replacing it, so its first occurrence must stay the outer filter, in this spelling; if it is not
// found, std::string::replace throws.
const char* LISTE_SQL =
    "SELECT b.id, b.tur, b.yon, b.no, b.tarih, b.vade, b.cari_id, c.unvan AS cari_unvan, b.ara_toplam, "
    "b.iskonto_toplam, b.kdv_toplam, b.genel_toplam, b.odenecek, b.durum, b.proforma, b.irsaliyeli, b.aciklama, "
    "(SELECT count(*) FROM belge k WHERE k.kaynak_id=b.id) AS cocuk FROM belge b LEFT JOIN cari c ON "
    "c.id=b.cari_id WHERE b.firma_id=? ORDER BY b.tarih DESC, b.id DESC LIMIT 3000";

// The statements of the number preview: one seek per length met, then the
// few numbers with non-ASCII characters.
void _ham_numara(const Ham& h, int64_t fid, const std::string& onek) {
  // INT64_MAX as the bound lets every length through, so this finds the longest number. The
  // statements after it do not use the result; their lengths come from `onek`.
  h("SELECT length(no) FROM belge WHERE firma_id=? AND tur='fatura' AND yon='satis' AND length(no)<? "
    "ORDER BY length(no) DESC LIMIT 1",
    {fid, INT64_MAX});
  // For the prefix SF2026 this seeks twelve-character numbers. The colon follows 9 in ASCII, so
  // the range from SF20260 up to SF2026: keeps those with a digit after the prefix, and the GLOB
  // on the text from position 7 (substr counts from 1) drops those with a non-digit further on.
  h("SELECT no FROM belge WHERE firma_id=? AND tur='fatura' AND yon='satis' AND length(no)=? AND no>=? AND no<? "
    "AND substr(no,?) NOT GLOB '*[^0-9]*' ORDER BY no DESC LIMIT 1",
    {fid, int64_t(onek.size() + 6), onek + "0", onek + ":", int64_t(onek.size() + 1)});
  h("SELECT length(no) FROM belge WHERE firma_id=? AND tur='fatura' AND yon='satis' AND length(no)<? "
    "ORDER BY length(no) DESC LIMIT 1",
    {fid, int64_t(onek.size() + 6)});
  // The pattern matches a character outside the range from space to tilde. The upper bound is the
  // prefix plus the UTF-8 bytes of U+10FFFF, the highest code point, so whatever follows the
  // prefix is within range.
  h("SELECT no FROM belge WHERE firma_id=? AND tur='fatura' AND yon='satis' AND no GLOB '*[^ -~]*' AND no>? AND no<?",
    {fid, onek, onek + "\xF4\x8F\xBF\xBF"});
}

// n must not be negative, and u needs at least one account and one stock card, as both indexes are
// taken modulo the list sizes.
std::string _on_satirli(const UretilenSirket& u, int n) {
  Json satirlar = Json::array();
  for (int i = 0; i < 10; ++i)
    satirlar.push_back({{"stok_id", u.stok[size_t((n * 10 + i) % u.stok.size())]},
                        {"miktar", 1 + i},
                        {"fiyat", "12,50"},
                        {"iskonto_oran", i % 3 == 0 ? 5 : 0},
                        {"kdv_oran", 20}});
  Json g = {{"tur", "fatura"}, {"yon", "satis"}, {"tarih", "2026-12-31"},
            {"cari_id", u.cari[size_t(n) % u.cari.size()]}, {"satirlar", satirlar}};
  return g.dump();
}

void _olc(const std::string& boyut, const std::string& dosya, const UretecAyar& ayar, const BelgeUretecAyar& bayar,
          const std::filesystem::path& klasor, int tekrar) {
  const auto yol = taze_dosya(klasor, "belgeler_" + dosya + ".db");
  Veritabani db(yol.string());
  auto t0 = std::chrono::steady_clock::now();
  UretilenSirket u;
  int64_t belge_sayisi = 0;
  {
    Baglanti con = db.baglan();
    u = sirket_uret(con, ayar);
    belgeler_uret(con, u, bayar);
    belge_sayisi = tek(con, "SELECT count(*) FROM belge WHERE firma_id=?", Json::array({u.firma_id})).get<int64_t>();
  }
  const double uretim = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\n%s şirket: %lld belge, %lld hareket satırı (üretim %.1f s, dosya %.0f MB)\n", boyut.c_str(),
              static_cast<long long>(belge_sayisi), static_cast<long long>(u.hareket), uretim,
              double(std::filesystem::file_size(yol)) / 1e6);
  std::printf("  %-46s %13s %13s %8s\n", "ölçüm", "HTTP", "yalın SQL", "oran");

  // Declared after db and outside the block below, so the client and the bare connection end
  // before the server does, and the server before db.
  OlcumSunucusu sunucu(db);
  {
    Istemci ist(sunucu.port(), u.oturum);
    Baglanti ham_con = db.baglan();
    // A first read opens the write-ahead log on this connection too, so that
    // it outlives every request's connection, as it does while the program
    // serves. (When a request's connection is the last one, SQLite
    // checkpoints and deletes the log on close, and the next write creates it
    // again: several extra syncs per save.)
    tek(ham_con, "SELECT count(*) FROM belge");
    const Ham h{ham_con.ham()};
    const int64_t fid = u.firma_id;
    const std::string onek = "SF2026";

    // Saving: the route against the bare statements of the same save
    // (account and stock checks, numbering, duplicate test, header, lines).
    int n = 0;
    // n goes on rising from this timing into the next, so the two are separate statements with a
    // fixed order, and the bare save never repeats a number used here.
    const double kayit = olcum_suresi([&] { ist.istek(http::verb::post, "/api/belge", _on_satirli(u, ++n)); }, tekrar);
    const double kayit_ham = olcum_suresi(
        [&] {
          ++n;
          // One transaction for the whole save; without it SQLite would commit each statement by
          // itself and the figure would include several commits.
          sqlite3_exec(h.db, "BEGIN", nullptr, nullptr, nullptr);
          h("SELECT 1 FROM cari WHERE id=? AND firma_id=?", {u.cari[size_t(n) % u.cari.size()], fid});
          // The ten ids travel as one JSON array in a single parameter, which json_each unfolds.
          // The company must have at least ten stock cards for this range to be valid.
          h("SELECT id FROM stok WHERE firma_id=? AND id IN (SELECT value FROM json_each(?))",
            {fid, Json(std::vector<int64_t>(u.stok.begin(), u.stok.begin() + 10)).dump()});
          _ham_numara(h, fid, onek);
          h("SELECT 1 FROM belge WHERE firma_id=? AND tur='fatura' AND yon='satis' AND length(no)=length(?2) AND no>=?2 "
            "AND no<=?2 AND id<>-1 LIMIT 1",
            {fid, "SF2026999999"});
          // Numbers beginning with HAM stay outside the SF2026 range searched above. The totals
          // are constants, not sums of the lines.
          h("INSERT INTO belge(tur,yon,no,tarih,cari_id,saat,aciklama,teslim_adresi,kdv_dahil,proforma,tevkifat_pay,"
            "tevkifat_payda,durum,ara_toplam,iskonto_toplam,kdv_toplam,genel_toplam,tevkifat_tutar,odenecek,firma_id,"
            "irsaliyeli,olusturan) VALUES('fatura','satis',?,?,?,'12:00','','',0,0,0,10,'acik',1,0,1,1,0,1,?,0,'x')",
            {"HAM" + std::to_string(n), "2026-12-31", u.cari[size_t(n) % u.cari.size()], fid});
          // Must be read before the lines go in, as their insert changes the connection's last row
          // id.
          const int64_t bid = sqlite3_last_insert_rowid(h.db);
          std::string sql =
              "INSERT INTO belge_satir(belge_id,sira,stok_id,aciklama,miktar,birim,fiyat,iskonto_oran,kdv_oran,"
              "tutar,kdv_tutar) VALUES ";
          std::vector<Json> p;
          // One INSERT carries ten rows of seven values, pushed in the order of the question
          // marks. For i=2 the quantity is 3, the amount 12.5*3=37.5 and the VAT 2.5*3=7.5, which
          // is 20 percent of it.
          for (int i = 0; i < 10; ++i) {
            sql += i ? ",(?,?,?,'',?,'Adet',?,0,20,?,?)" : "(?,?,?,'',?,'Adet',?,0,20,?,?)";
            for (Json v : {Json(bid), Json(i + 1), Json(u.stok[size_t(i)]), Json(1.0 + i), Json(12.5),
                           Json(12.5 * (1 + i)), Json(2.5 * (1 + i))})
              p.push_back(v);
          }
          h(sql, p);
          sqlite3_exec(h.db, "COMMIT", nullptr, nullptr, nullptr);
        },
        tekrar);
    _satir("on satırlı fatura kaydı (POST /api/belge)", kayit, kayit_ham);

    _satir("belge listesi (en yeni 3000)", olcum_suresi([&] { ist.istek(http::verb::get, "/api/belge"); }, tekrar),
           olcum_suresi([&] { h(LISTE_SQL, {fid}); }, tekrar));
    // 18 is the length of the text being replaced. ORDER BY and LIMIT stay behind it, and the new
    // parameter comes second, after firma_id.
    const std::string cari_sql = std::string(LISTE_SQL).replace(std::string(LISTE_SQL).find("WHERE b.firma_id=?"),
                                                                 18, "WHERE b.firma_id=? AND b.cari_id=?");
    _satir("  bir carinin belgeleri (?cari_id=, en yoğun cari)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/belge?cari_id=" + std::to_string(u.cari.front())); }, tekrar),
           olcum_suresi([&] { h(cari_sql, {fid, u.cari.front()}); }, tekrar));
    _satir("  bir türün belgeleri (?tur=teklif)", olcum_suresi([&] { ist.istek(http::verb::get, "/api/belge?tur=teklif"); }, tekrar),
           olcum_suresi([&] {
             h(std::string(LISTE_SQL).replace(std::string(LISTE_SQL).find("WHERE b.firma_id=?"), 18,
                                              "WHERE b.firma_id=? AND b.tur='teklif'"),
               {fid});
           }, tekrar));

    // The saves above make sure there is a match: the newest invoice is the last one the bare save
    // inserted, with ten lines, and both sides then read that same document.
    const int64_t bid =
        tek(ham_con, "SELECT id FROM belge WHERE firma_id=? AND tur='fatura' ORDER BY id DESC LIMIT 1",
            Json::array({fid}))
            .get<int64_t>();
    _satir("tek belge, satırlarıyla (GET /api/belge/ID)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/belge/" + std::to_string(bid)); }, tekrar), olcum_suresi([&] {
             h("SELECT b.*, c.unvan, c.kod, c.adres, c.il, c.ilce, c.vergi_dairesi, c.vergi_no, c.tel, c.eposta "
               "FROM belge b LEFT JOIN cari c ON c.id=b.cari_id WHERE b.id=? AND b.firma_id=?",
               {bid, fid});
             h("SELECT s.*, st.kod, st.barkod, st.ad FROM belge_satir s LEFT JOIN stok st ON st.id=s.stok_id "
               "WHERE s.belge_id=? ORDER BY s.sira",
               {bid});
             // The chosen invoice was inserted without a kaynak_id, so this lookup is given the
             // invoice's own id and finds one row.
             h("SELECT id, tur, yon, no FROM belge WHERE id=? AND firma_id=?", {bid, fid});
             h("SELECT id, tur, yon, no, tarih FROM belge WHERE kaynak_id=? AND firma_id=? ORDER BY id", {bid, fid});
             h("SELECT id, tarih, tur, tutar, odeme_sekli FROM finans WHERE belge_id=? AND firma_id=? ORDER BY tarih",
               {bid, fid});
           }, tekrar));

    _satir("numara önizleme (GET /api/belge-no)",
           olcum_suresi([&] { ist.istek(http::verb::get, "/api/belge-no?tur=fatura&yon=satis&tarih=2026-12-31"); }, tekrar),
           olcum_suresi([&] { _ham_numara(h, fid, onek); }, tekrar));
    // Has no HTTP timing, hence the 0.0; it shows what reading each number under the prefix costs
    // beside the few seeks of _ham_numara.
    _satir("  aynı yıl için tüm numaraları okuyan sorgu", 0.0, olcum_suresi([&] {
             h("SELECT no FROM belge WHERE firma_id=? AND tur='fatura' AND yon='satis' AND no LIKE ?", {fid, onek + "%"});
           }, tekrar));
  }
}

}  // namespace

int main(int argc, char** argv) {
  return olcum_ana(argc, argv, "Belge yollarının ölçümü", [](const OlcumSecenekleri& s) {
    // Each test shuts out the other size alone, so a value such as ikisi passes both and the small
    // company runs first.
    if (s.boyut != "buyuk") _olc("küçük", "kucuk", kucuk_sirket(), kucuk_belgeler(), s.klasor, s.tekrar);
    if (s.boyut != "kucuk") _olc("büyük", "buyuk", buyuk_sirket(), buyuk_belgeler(), s.klasor, s.tekrar);
  });
}

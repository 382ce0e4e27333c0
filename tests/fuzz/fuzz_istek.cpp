// The whole request path on raw HTTP bytes: the real server, in this
// process, on a loopback port over a database in a temporary folder. Each
// input is sent on a fresh connection, whose sending side is then closed,
// and everything the server answers is read until it closes. "@OTURUM@"
// in the input stands for the cookie token of a signed-in administrator
// with a selected company, "@KASIYER@" for a cashier of that company, so
// that the fuzzer reaches the guarded routes and the cashier gate.
//
// Every answer must be a complete HTTP answer; an answer under "/api/"
// (JSON) is one JSON object, and an error answer holds "hata" as text.
// No input may bring a 500, a crash or a hang.
#include <signal.h>
#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>
#include <memory>

#include "accounts/hesaplar.h"
#include "fuzz_ortak.h"
#include "istek/json_yaz.h"
#include "istek/oturum.h"
#include "ortak/sunucu.h"
#include "server/isleyici.h"
#include "storage/yardimci.h"

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

TestSunucu* SUNUCU = nullptr;
std::string TOKEN;    // administrator
std::string KASIYER;  // cashier of the same company

// An administrator and a cashier of a new company, with a few cards and
// documents, so that paths with small ids find something.
void _kartlar_ve_belgeler(TestSunucu& s);
void _oturumlar(TestSunucu& s) {
  const TestOturum y = s.oturum_olustur("yonetici");
  TOKEN = y.token;
  KASIYER = s.oturum_olustur("kasiyer", true, y.firma_id).token;
  _kartlar_ve_belgeler(s);
}

void _kartlar_ve_belgeler(TestSunucu& s) {
  s.post("/api/k/grup", {{"tur", "cari"}, {"ad", "Bayiler"}}, TOKEN);
  s.post("/api/k/cari", {{"unvan", "Ada Ltd"}, {"grup_id", 1}}, TOKEN);
  s.post("/api/k/stok", {{"ad", "Vida"}, {"satis_fiyat", 2.5}}, TOKEN);
  s.post("/api/k/kasa", {{"ad", "Merkez"}}, TOKEN);
  s.post("/api/k/banka", {{"ad", "Banka"}}, TOKEN);
  for (const char* tur : {"irsaliye", "fatura", "siparis"})
    s.post("/api/belge",
           {{"tur", tur}, {"yon", "satis"}, {"cari_id", 1},
            {"satirlar", Json::array({{{"stok_id", 1}, {"miktar", 2}, {"fiyat", 10}}})}},
           TOKEN);
}

TestSunucu& _sunucu() {
  if (!SUNUCU) {
    ::signal(SIGPIPE, SIG_IGN);
    // The sign-in delays are waits of wall time only; the fuzzer skips them.
    GIRIS_SINIRI.bekleme_ayarla([](double) {});
    SUNUCU = new TestSunucu();
    _oturumlar(*SUNUCU);
    // Stopped and removed when the process ends normally.
    std::atexit([] {
      delete SUNUCU;
      SUNUCU = nullptr;
    });
  }
  return *SUNUCU;
}

std::string _yerlestir(std::string s) {
  for (const auto& [yer, tok] : {std::pair<std::string, std::string>{"@OTURUM@", TOKEN}, {"@KASIYER@", KASIYER}})
    for (size_t p = s.find(yer); p != std::string::npos; p = s.find(yer, p + tok.size())) s.replace(p, yer.size(), tok);
  return s;
}

std::string _gonder(uint16_t port, const std::string& bytes) {
  asio::io_context ioc;
  tcp::socket s(ioc);
  s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  boost::system::error_code ec;
  asio::write(s, asio::buffer(bytes), ec);  // the server may close before reading it all
  s.shutdown(tcp::socket::shutdown_send, ec);
  std::string gelen;
  char b[65536];
  for (;;) {
    const size_t n = s.read_some(asio::buffer(b), ec);
    gelen.append(b, n);
    if (ec) break;
  }
  return gelen;
}

void _denetle(const std::string& gelen, const std::string& istek) {
  const std::string kisa = istek.substr(0, 300);
  size_t i = 0;
  int sayi = 0;
  while (i < gelen.size()) {
    http::response_parser<http::string_body> p;
    p.body_limit(UINT64_MAX);
    p.header_limit(1 << 20);
    boost::system::error_code ec;
    const size_t n = p.put(asio::buffer(gelen.data() + i, gelen.size() - i), ec);
    if (ec == http::error::need_more) bozuk("yarım cevap: " + gelen.substr(i, 300) + "\nistek: " + kisa);
    if (ec) bozuk("HTTP cevabı okunamadı (" + ec.message() + "): " + gelen.substr(i, 300));
    sart(n > 0, "cevap ayrıştırılamadı");
    i += n;
    if (!p.is_done()) {
      const size_t m = p.put(asio::buffer(gelen.data() + i, gelen.size() - i), ec);
      if (ec || !p.is_done()) bozuk("yarım cevap gövdesi\nistek: " + kisa);
      i += m;
    }
    const auto& c = p.get();
    const unsigned kod = c.result_int();
    if (kod == 100) continue;
    ++sayi;
    sart(kod != 500, "500 cevabı: " + c.body().substr(0, 300) + "\nistek: " + kisa);
    sart(kod >= 200 && kod < 600, "geçersiz durum kodu");
    const auto tip = c[http::field::content_type];
    if (tip.starts_with("application/json")) {
      Json j;
      try {
        j = Json::parse(c.body());
      } catch (const std::exception&) {
        bozuk("JSON olmayan JSON cevabı: " + c.body().substr(0, 300));
      }
      sart(utf8_gecerli(c.body()), "cevap geçersiz UTF-8");
      sart(j.is_object() || (kod == 200 && j.is_array()), "cevap bir JSON nesnesi değil: " + c.body().substr(0, 300));
      if (kod >= 400) {
        sart(j.contains("hata") && j["hata"].is_string() && !j["hata"].get<std::string>().empty(),
             "hata cevabında \"hata\" yok: " + c.body().substr(0, 300));
      }
    } else {
      sart(kod == 200 || kod == 400 || kod == 404 || kod == 501 || kod == 304,
           "JSON olmayan hata cevabı " + std::to_string(kod) + "\nistek: " + kisa);
    }
  }
  (void)sayi;
}

// An input may sign the session out or end it; then a new one is made.
void _oturum_tazele(TestSunucu& s) {
  Baglanti con = s.baglan();
  if (tek(con, "SELECT count(*) FROM oturum WHERE token IN (?, ?)",
          Json::array({oturum_ozeti(TOKEN), oturum_ozeti(KASIYER)}))
          .get<int64_t>() != 2)
    _oturumlar(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* veri, size_t boyut) {
  TestSunucu& s = _sunucu();
  _oturum_tazele(s);
  const std::string istek = _yerlestir(std::string(reinterpret_cast<const char*>(veri), boyut));
  _denetle(_gonder(s.port(), istek), istek);
  return 0;
}

/*
 * Runs the real server inside the test process, on its own thread and a temporary database, and
 * talks to it over HTTP. TestSunucu fills the route table, starts the server and offers direct
 * database access beside it. Its get, post, put and del add the needed headers and go through
 * istek, which uses a fresh Istemci for each request. An Istemci used directly keeps its
 * connection between requests and can also send raw bytes. oturum_olustur writes a user and a
 * session straight into the database, and the token it returns serves as the cookie value in later
 * requests.
 */
#include "ortak/sunucu.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#endif
#include <stdlib.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <mutex>
#include <stdexcept>

#include "istek/ayarlar.h"
#include "istek/oturum.h"
#include "ortak/gecici.h"
#include "server/rota.h"
#include "server/sunucu.h"
#include "storage/veritabani.h"
#include "storage/yardimci.h"

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// HTTP header names are compared without regard to case. The casts matter because tolower is
// undefined for negative char values.
bool _ayni(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool _var(const Basliklar& b, std::string_view ad) {
  for (const auto& [k, v] : b)
    if (_ayni(k, ad)) return true;
  return false;
}

// Waits up to `ms` for something to read on the socket (or its close).
bool _okunacak(tcp::socket& s, int ms) {
#ifdef _WIN32
  WSAPOLLFD p{s.native_handle(), POLLRDNORM, 0};
  return ::WSAPoll(&p, 1, ms) > 0;
#else
  pollfd p{s.native_handle(), POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
#endif
}

// One recv on the socket: the byte count, 0 at its close, < 0 on an error.
long _al(tcp::socket& s, char* k, size_t n, bool bak) {
  // MSG_PEEK leaves the bytes in the socket, so a later read still gets them.
  const int bayrak = bak ? MSG_PEEK : 0;
#ifdef _WIN32
  return ::recv(s.native_handle(), k, static_cast<int>(n), bayrak);
#else
  return static_cast<long>(::recv(s.native_handle(), k, n, bayrak));
#endif
}

}  // namespace

std::optional<std::string> Cevap::baslik(std::string_view ad) const {
  for (const auto& [k, v] : basliklar)
    if (_ayni(k, ad)) return v;
  return std::nullopt;
}

// Keeps the order of arrival; a header such as Set-Cookie may come several times, where baslik
// gives only the first.
std::vector<std::string> Cevap::hepsi(std::string_view ad) const {
  std::vector<std::string> o;
  for (const auto& [k, v] : basliklar)
    if (_ayni(k, ad)) o.push_back(v);
  return o;
}

Json Cevap::json() const { return Json::parse(govde); }

std::optional<std::string> Cevap::cerez() const {
  // The "=" belongs to the prefix so that a cookie whose name merely starts the same does not
  // match.
  const std::string on = std::string(CEREZ) + "=";
  for (const auto& v : hepsi("Set-Cookie")) {
    if (v.rfind(on, 0) != 0) continue;
    const size_t son = v.find(';');
    // Takes the text between "=" and the first ";". With a cookie named c, "c=abc; Path=/" has son
    // 5, so 5 - 2 = 3 characters are taken: "abc".
    return v.substr(on.size(), son == std::string::npos ? std::string::npos : son - on.size());
  }
  return std::nullopt;
}

struct Istemci::Ic {
  explicit Ic(uint16_t p) : port(p), sock(ioc) {}
  uint16_t port;
  // Declared before sock, which is built from it and must be destroyed first.
  asio::io_context ioc;
  tcp::socket sock;
  boost::beast::flat_buffer buf;
  bool bagli = false;

  void baglan() {
    if (bagli) return;
    // Bytes left from an earlier connection would otherwise be read as the start of the next
    // response.
    buf.clear();
    sock = tcp::socket(ioc);
    sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    bagli = true;
  }
  void kes() {
    // Taking the error code keeps close from throwing; the destructor of Istemci comes through
    // here too.
    boost::system::error_code ec;
    sock.close(ec);
    bagli = false;
  }
};

Istemci::Istemci(uint16_t port) : ic_(std::make_unique<Ic>(port)) {}
Istemci::~Istemci() { ic_->kes(); }

Cevap Istemci::istek(const std::string& metod, const std::string& hedef, const std::string& govde,
                     const Basliklar& basliklar) {
  ic_->baglan();
  std::string r = metod + " " + hedef + " HTTP/1.1\r\n";
  // Host and Content-Length are added only when the caller gave none, and given headers are sent
  // as they are, so a test can send a wrong or missing-looking value on purpose.
  if (!_var(basliklar, "Host")) r += "Host: 127.0.0.1:" + std::to_string(ic_->port) + "\r\n";
  for (const auto& [k, v] : basliklar) r += k + ": " + v + "\r\n";
  if (!_var(basliklar, "Content-Length") && !_var(basliklar, "Transfer-Encoding") &&
      (!govde.empty() || metod != "GET"))
    r += "Content-Length: " + std::to_string(govde.size()) + "\r\n";
  r += "\r\n";
  r += govde;
  asio::write(ic_->sock, asio::buffer(r));

  http::response_parser<http::string_body> p;
  // Raises the body limit to 2 GiB and the header limit to 64 KiB, above the parser's defaults, so
  // that large answers can be read.
  p.body_limit(1ULL << 31);
  p.header_limit(64 * 1024);
  boost::system::error_code ec;
  // The read may take in more than one response; the surplus stays in buf for the next istek or
  // ham.
  http::read(ic_->sock, ic_->buf, p, ec);
  if (ec) {
    // The stream's position is unknown after a failed read, so the connection is dropped and the
    // next call opens a new one.
    ic_->kes();
    throw std::runtime_error("yanıt okunamadı: " + ec.message());
  }
  Cevap c;
  auto& y = p.get();
  c.durum = static_cast<int>(y.result_int());
  // Repeated headers become separate entries, which hepsi relies on.
  for (const auto& f : y) c.basliklar.emplace_back(std::string(f.name_string()), std::string(f.value()));
  c.govde = std::move(y.body());
  c.kapandi = !y.keep_alive();
  if (c.kapandi) ic_->kes();
  return c;
}

std::string Istemci::ham(const std::string& bytes, int sessiz_ms) {
  ic_->baglan();
  asio::write(ic_->sock, asio::buffer(bytes));
  // Bytes an earlier istek had already read past its response come first, or they would be missing
  // from the result.
  std::string o(static_cast<const char*>(ic_->buf.data().data()), ic_->buf.size());
  ic_->buf.clear();
  for (;;) {
    // The wait starts again after each piece received, so sessiz_ms limits the silence and not the
    // total time.
    if (!_okunacak(ic_->sock, sessiz_ms)) break;
    char k[65536];
    const long n = _al(ic_->sock, k, sizeof k, false);
    if (n <= 0) {
      ic_->kes();
      break;
    }
    o.append(k, static_cast<size_t>(n));
  }
  return o;
}

bool Istemci::kapandi(int ms) {
  if (!ic_->bagli) return true;
  if (!_okunacak(ic_->sock, ms)) return false;
  char k;
  // Readable can mean data or a close. Peeking at one byte tells them apart without taking it from
  // a later read.
  const long n = _al(ic_->sock, &k, 1, true);
  if (n <= 0) {
    ic_->kes();
    return true;
  }
  return false;
}

std::filesystem::path test_klasoru_yap() { return yeni_gecici_klasor("pv_test_"); }

Rota test_rota(const std::string& metod, const std::string& desen, Yetki yetki, RotaIsleyici isleyici,
               bool ham) {
  // desen goes into the regex unescaped, so its special characters keep their meaning; the anchors
  // make it match the whole text.
  return Rota{metod, desen, std::regex("^" + desen + "$"), yetki, ham, isleyici};
}

TestSunucu::TestSunucu(SunucuAyar ayar, std::vector<Rota> ek_rotalar, bool tablo)
    : klasor_(test_klasoru_yap()), ayar_(std::move(ayar)) {
  db_ = std::make_unique<Veritabani>((klasor_ / "halvoren.db").string());
  // DB and ROTALAR are globals shared by the whole process, so a second TestSunucu alive at the
  // same time would change them under the first.
  DB = db_.get();
  rotalari_kaydet();
  // Without the table only ek_rotalar are served; with it they come after the registered routes.
  if (!tablo) ROTALAR.clear();
  for (auto& r : ek_rotalar) ROTALAR.push_back(std::move(r));
  if (ayar_.web_klasoru.empty()) ayar_.web_klasoru = PV_WEB_KAYNAGI;
  // Port 0 lets the system choose a free port, which port() reports. The routes and the web folder
  // are settled before the server is made.
  sunucu_ = std::make_unique<Sunucu>(*db_, "127.0.0.1", 0, ayar_);
  is_ = std::thread([this] { sunucu_->calistir(); });
}

TestSunucu::~TestSunucu() {
  // The order matters: the thread must have left calistir before the server is destroyed, the
  // server goes before the database it was given, and the folder is removed once the database is
  // closed.
  sunucu_->durdur();
  is_.join();
  sunucu_.reset();
  // Clears the global only if it still points to this object's database, not to one set by another
  // TestSunucu.
  if (DB == db_.get()) DB = nullptr;
  db_.reset();
  std::error_code ec;
  std::filesystem::remove_all(klasor_, ec);
}

uint16_t TestSunucu::port() const { return sunucu_->port(); }

Baglanti TestSunucu::baglan() { return db_->baglan(); }

int64_t TestSunucu::yaz(const std::string& sql, const Json& p) {
  Baglanti con = baglan();
  const int64_t id = con.calistir(sql, p).son_id();
  // Until the commit, other connections cannot see the row.
  con.commit();
  return id;
}

Json TestSunucu::deger(const std::string& sql, const Json& p) {
  Baglanti con = baglan();
  return tek(con, sql, p);
}

Json TestSunucu::satir_listesi(const std::string& sql, const Json& p) {
  Baglanti con = baglan();
  Sorgu cur = con.calistir(sql, p);
  return satirlar(cur);
}

Cevap TestSunucu::istek(const std::string& metod, const std::string& hedef, const std::string& govde,
                        const Basliklar& basliklar) {
  // A new connection for each request, so nothing carries over between calls.
  Istemci i(port());
  return i.istek(metod, hedef, govde, basliklar);
}

namespace {
Basliklar _ek(const std::string& cerez, bool yazma) {
  Basliklar b;
  // Only the writing methods send this header; a test that wants a write without it can call istek
  // directly.
  if (yazma) b.emplace_back(YAZMA_BASLIGI, YAZMA_DEGERI);
  if (!cerez.empty()) b.emplace_back("Cookie", std::string(CEREZ) + "=" + cerez);
  return b;
}
}  // namespace

Cevap TestSunucu::get(const std::string& hedef, const std::string& cerez) {
  return istek("GET", hedef, "", _ek(cerez, false));
}
Cevap TestSunucu::post(const std::string& hedef, const Json& govde, const std::string& cerez) {
  auto b = _ek(cerez, true);
  b.emplace_back("Content-Type", "application/json");
  return istek("POST", hedef, govde.dump(), b);
}
Cevap TestSunucu::put(const std::string& hedef, const Json& govde, const std::string& cerez) {
  auto b = _ek(cerez, true);
  b.emplace_back("Content-Type", "application/json");
  return istek("PUT", hedef, govde.dump(), b);
}
Cevap TestSunucu::del(const std::string& hedef, const std::string& cerez) {
  return istek("DELETE", hedef, "", _ek(cerez, true));
}

std::string TestSunucu::oturum_hazirla(const std::string& rol, bool firma) {
  return oturum_olustur(rol, firma).token;
}

TestOturum TestSunucu::oturum_olustur(const std::string& rol, bool firma, std::optional<int64_t> firma_id) {
  // The password hash costs 200,000 rounds: made once per test program.
  static const std::pair<std::string, std::string> SIFRE = sifre_hash(TEST_SIFRE);
  // Static and atomic, so names stay unique across servers and threads of one test program.
  static std::atomic<int> sayac{0};
  const int n = ++sayac;
  Baglanti con = baglan();
  TestOturum o;
  // A given firma_id wins over the firma flag; with neither, the session is stored with a null
  // firma_id.
  if (firma_id) {
    o.firma_id = firma_id;
  } else if (firma) {
    o.firma_id = con.calistir("INSERT INTO firma(unvan) VALUES(?)",
                              Json::array({"Test Firma " + std::to_string(n)}))
                     .son_id();
  }
  o.ad = "Test Kullanıcı " + std::to_string(n);
  o.kullanici_adi = "test_" + rol + "_" + std::to_string(n);
  o.kullanici_id = con.calistir(
                          "INSERT INTO kullanici(ad, kullanici_adi, sifre_hash, tuz, rol, aktif) "
                          "VALUES(?, ?, ?, ?, ?, 1)",
                          Json::array({o.ad, o.kullanici_adi, SIFRE.first, SIFRE.second, rol}))
                       .son_id();
  o.token = yeni_token();
  con.calistir("INSERT INTO oturum(token, kullanici_id, firma_id, bitis) VALUES(?, ?, ?, ?)",
               Json::array({oturum_ozeti(o.token), o.kullanici_id,
                            o.firma_id ? Json(*o.firma_id) : Json(nullptr), unix_simdi() + OTURUM_SURE}));
  con.commit();
  return o;
}

// The update check's HTTP client. Every step runs asynchronously on a
// private io_context with a deadline, since a blocking socket read would
// ignore any time-out; TLS goes through OpenSSL with the peer's
// certificate checked against the trusted roots and the host name.
#include "desktop/https_istemci.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

namespace {

// Runs the asynchronous step that `baslat` starts until it reports, at
// most `sure` and never past `son` (kalan_sure); past that the step is
// cancelled through `iptal` and the road fails with a time-out. The
// step's own error code is answered, for the caller to judge.
template <class Baslat, class Iptal>
error_code _adim_kodu(net::io_context& ioc, const HttpAyari& ayar, const char* ne, Baslat baslat, Iptal iptal) {
  const auto sure = kalan_sure(ayar);
  if (sure.count() == 0) throw AgHatasi(std::string(ne) + ": zaman aşımı");
  bool bitti = false;
  error_code hata;
  baslat([&](error_code e) {
    hata = e;
    bitti = true;
  });
  ioc.restart();
  ioc.run_for(sure);
  if (!bitti) {
    iptal();
    ioc.restart();
    ioc.run();  // lets the cancelled step report
    throw AgHatasi(std::string(ne) + ": zaman aşımı");
  }
  return hata;
}

// The same, with any error of the step failing the road.
template <class Baslat, class Iptal>
void _adim(net::io_context& ioc, const HttpAyari& ayar, const char* ne, Baslat baslat, Iptal iptal) {
  if (error_code hata = _adim_kodu(ioc, ayar, ne, baslat, iptal))
    throw AgHatasi(std::string(ne) + ": " + hata.message());
}

template <class Akis>
HttpCevabi _iste(net::io_context& ioc, Akis& akis, const WebAdresi& a, const HttpAyari& ayar,
                 const std::function<void()>& iptal) {
  http::request<http::empty_body> istek{http::verb::get, a.hedef, 11};
  bool varsayilan_port = (a.sema == "https" && a.port == 443) || (a.sema == "http" && a.port == 80);
  std::string makine = a.makine.find(':') != std::string::npos ? "[" + a.makine + "]" : a.makine;
  istek.set(http::field::host, varsayilan_port ? makine : makine + ":" + std::to_string(a.port));
  for (const auto& [ad, deger] : ayar.basliklar) istek.set(ad, deger);
  istek.set(http::field::connection, "close");
  _adim(ioc, ayar, "istek gönderilemedi",
        [&](auto bitir) { http::async_write(akis, istek, [bitir](error_code e, size_t) { bitir(e); }); },
        iptal);

  beast::flat_buffer tampon;
  http::response_parser<http::buffer_body> ayristirici;
  ayristirici.header_limit(16384);
  ayristirici.body_limit(std::numeric_limits<std::uint64_t>::max());
  _adim(ioc, ayar, "cevap okunamadı",
        [&](auto bitir) {
          http::async_read_header(akis, tampon, ayristirici, [bitir](error_code e, size_t) { bitir(e); });
        },
        iptal);
  HttpCevabi c;
  c.durum = static_cast<int>(ayristirici.get().result_int());
  if (auto k = ayristirici.get().find(http::field::location); k != ayristirici.get().end())
    c.konum = std::string(k->value());
  // The body, read in pieces until it ends or the limit is reached.
  std::array<char, 8192> parca;
  while (!ayristirici.is_done() && c.govde.size() < ayar.govde_siniri) {
    ayristirici.get().body().data = parca.data();
    ayristirici.get().body().size = parca.size();
    error_code hata = _adim_kodu(
        ioc, ayar, "cevap okunamadı",
        [&](auto bitir) {
          http::async_read_some(akis, tampon, ayristirici, [bitir](error_code e, size_t) { bitir(e); });
        },
        iptal);
    if (hata == http::error::need_buffer) hata = {};
    // A server that closes without TLS's closing message ends a body
    // whose length only the end of the connection tells.
    if (hata == net::ssl::error::stream_truncated) {
      error_code son;
      ayristirici.put_eof(son);
      if (son) throw AgHatasi("cevap okunamadı: " + son.message());
      break;
    }
    if (hata) throw AgHatasi("cevap okunamadı: " + hata.message());
    size_t gelen = parca.size() - ayristirici.get().body().size;
    c.govde.append(parca.data(), std::min(gelen, ayar.govde_siniri - c.govde.size()));
  }
  return c;
}

}  // namespace

HttpCevabi http_al(const WebAdresi& a, const HttpAyari& ayar) {
  try {
    net::io_context ioc;
    tcp::resolver cozucu(ioc);
    tcp::resolver::results_type sonuclar;
    _adim(ioc, ayar, "ad çözülemedi",
          [&](auto bitir) {
            cozucu.async_resolve(a.makine, std::to_string(a.port),
                                 [&, bitir](error_code e, tcp::resolver::results_type r) {
                                   sonuclar = std::move(r);
                                   bitir(e);
                                 });
          },
          [&] { cozucu.cancel(); });

    if (a.sema == "http") {
      beast::tcp_stream akis(ioc);
      auto iptal = [&] { akis.socket().close(); };
      _adim(ioc, ayar, "bağlanılamadı",
            [&](auto bitir) { akis.async_connect(sonuclar, [bitir](error_code e, auto) { bitir(e); }); },
            iptal);
      return _iste(ioc, akis, a, ayar, iptal);
    }

    ssl::context ctx(ssl::context::tls_client);
    ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3);
    if (ayar.ca_dosyasi.empty())
      ctx.set_default_verify_paths();
    else
      ctx.load_verify_file(ayar.ca_dosyasi);
    ctx.set_verify_mode(ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> akis(ioc, ctx);
    SSL* s = akis.native_handle();
    // The name the certificate must carry, and the name the server is told.
    X509_VERIFY_PARAM* p = SSL_get0_param(s);
    X509_VERIFY_PARAM_set_hostflags(p, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    error_code ip_hatasi;
    net::ip::make_address(a.makine, ip_hatasi);
    if (!ip_hatasi) {
      if (X509_VERIFY_PARAM_set1_ip_asc(p, a.makine.c_str()) != 1) throw AgHatasi("TLS ayarlanamadı");
    } else {
      if (X509_VERIFY_PARAM_set1_host(p, a.makine.c_str(), 0) != 1) throw AgHatasi("TLS ayarlanamadı");
      if (SSL_set_tlsext_host_name(s, a.makine.c_str()) != 1) throw AgHatasi("TLS ayarlanamadı");
    }
    auto iptal = [&] { beast::get_lowest_layer(akis).socket().close(); };
    _adim(ioc, ayar, "bağlanılamadı",
          [&](auto bitir) {
            beast::get_lowest_layer(akis).async_connect(sonuclar, [bitir](error_code e, auto) { bitir(e); });
          },
          iptal);
    _adim(ioc, ayar, "TLS el sıkışması başarısız",
          [&](auto bitir) { akis.async_handshake(ssl::stream_base::client, bitir); }, iptal);
    return _iste(ioc, akis, a, ayar, iptal);
  } catch (const AgHatasi&) {
    throw;
  } catch (const boost::system::system_error& e) {
    throw AgHatasi(e.what());
  } catch (const std::system_error& e) {
    throw AgHatasi(e.what());
  }
}

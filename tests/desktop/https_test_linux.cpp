// The update client's TLS: a server on loopback with a certificate made
// for "localhost" is accepted only when that certificate is trusted and
// names the host asked for.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "desktop/https_istemci.h"
#include "desktop/platform.h"
#include "ortak/gecici.h"

namespace {

// Serves one TLS connection at a time on 127.0.0.1 with a fixed answer.
class TlsSunucusu {
 public:
  // `kaba`: the answer has no length and the connection ends without
  // TLS's closing message.
  TlsSunucusu(const std::string& sertifika, const std::string& anahtar, bool kaba = false) : kaba_(kaba) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx_, sertifika.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx_, anahtar.c_str(), SSL_FILETYPE_PEM);
    s_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(s_, 8);
    socklen_t n = sizeof a;
    getsockname(s_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    is_ = std::thread([this] { _dongu(); });
  }
  ~TlsSunucusu() {
    dur_ = true;
    is_.join();
    close(s_);
    SSL_CTX_free(ctx_);
  }
  uint16_t port() const { return static_cast<uint16_t>(port_); }

 private:
  void _dongu() {
    while (!dur_) {
      pollfd p{s_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int c = accept4(s_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      timeval sure{5, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &sure, sizeof sure);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, c);
      if (SSL_accept(ssl) == 1) {
        std::string istek;
        char t[2048];
        while (istek.find("\r\n\r\n") == std::string::npos) {
          int n = SSL_read(ssl, t, sizeof t);
          if (n <= 0) break;
          istek.append(t, static_cast<size_t>(n));
        }
        std::string cevap = std::string("HTTP/1.1 200 OK\r\n") + (kaba_ ? "" : "Content-Length: 19\r\n") +
                            "Connection: close\r\n\r\n{\"surum\": \"1.0.1\"}\n";
        SSL_write(ssl, cevap.data(), static_cast<int>(cevap.size()));
        if (!kaba_) SSL_shutdown(ssl);
      }
      ERR_clear_error();
      SSL_free(ssl);
      close(c);
    }
  }
  bool kaba_;
  SSL_CTX* ctx_ = nullptr;
  int s_ = -1, port_ = 0;
  std::atomic<bool> dur_{false};
  std::thread is_;
};

}  // namespace

TEST(Https, SertifikaVeMakineAdiDenetlenir) {
  auto openssl = yolda_bul(platform(), "openssl");
  if (!openssl) GTEST_SKIP() << "openssl yok";
  GeciciKlasor k;
  const std::string sertifika = k.dosya("sertifika.pem"), anahtar = k.dosya("anahtar.pem");
  CalismaSonucu r = platform().calistir({*openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", anahtar, "-out",
                                         sertifika, "-subj", "/CN=localhost", "-addext",
                                         "subjectAltName=DNS:localhost", "-days", "2"},
                                        30000);
  ASSERT_EQ(r.cikis, 0);
  TlsSunucusu s(sertifika, anahtar);
  const std::string port = std::to_string(s.port());

  struct Durum {
    std::string adres;
    bool guvenilir;  // the test's certificate is trusted
    bool basarili;
  };
  const std::vector<Durum> durumlar = {
      {"https://localhost:" + port + "/m.json", true, true},
      {"https://LOCALHOST:" + port + "/m.json", true, true},
      // The certificate names no address: asking by address fails.
      {"https://127.0.0.1:" + port + "/m.json", true, false},
      // The system's roots do not know the test's certificate.
      {"https://localhost:" + port + "/m.json", false, false},
      // Plain http to a TLS port is no HTTP answer.
      {"http://localhost:" + port + "/m.json", true, false},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.adres + (d.guvenilir ? " güvenilir" : ""));
    HttpAyari ayar;
    ayar.sure = std::chrono::milliseconds(3000);
    if (d.guvenilir) ayar.ca_dosyasi = sertifika;
    auto a = web_adresi(d.adres);
    ASSERT_TRUE(a);
    if (d.basarili) {
      HttpCevabi c = http_al(*a, ayar);
      EXPECT_EQ(c.durum, 200);
      EXPECT_EQ(c.govde, "{\"surum\": \"1.0.1\"}\n");
    } else {
      EXPECT_THROW(http_al(*a, ayar), AgHatasi);
    }
  }
  // A body that only the end of the connection ends is read whole.
  TlsSunucusu kaba(sertifika, anahtar, true);
  HttpAyari ayar;
  ayar.ca_dosyasi = sertifika;
  HttpCevabi c = http_al(*web_adresi("https://localhost:" + std::to_string(kaba.port()) + "/m.json"), ayar);
  EXPECT_EQ(c.durum, 200);
  EXPECT_EQ(c.govde, "{\"surum\": \"1.0.1\"}\n");
}

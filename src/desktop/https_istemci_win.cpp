#ifdef _WIN32
// The update check's HTTP client on Windows: WinHTTP, which checks the
// server's certificate against the system's trusted roots and the host
// name. Redirects are not followed (the caller decides). A certificate file
// of trusted roots given by the caller replaces the system's roots: the
// chain is then built against that file alone.
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "desktop/https_istemci.h"
#include "storage/win_metin.h"
#include "storage/yol.h"

namespace {

struct WinHttp {
  HINTERNET h = nullptr;
  explicit WinHttp(HINTERNET h_) : h(h_) {}
  WinHttp(const WinHttp&) = delete;
  WinHttp& operator=(const WinHttp&) = delete;
  ~WinHttp() {
    if (h) WinHttpCloseHandle(h);
  }
};

[[noreturn]] void _hata(const char* ne) {
  DWORD e = GetLastError();
  if (e == ERROR_WINHTTP_TIMEOUT) throw AgHatasi(std::string(ne) + ": zaman aşımı");
  // WinHTTP's codes have their texts in winhttp.dll.
  std::string metin;
  if (e >= WINHTTP_ERROR_BASE && e <= WINHTTP_ERROR_LAST) {
    wchar_t* t = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"winhttp.dll"), e, 0, reinterpret_cast<wchar_t*>(&t), 0, nullptr);
    if (n && t) metin = dar(std::wstring_view(t, n));
    if (t) LocalFree(t);
    while (!metin.empty() && (metin.back() == '\n' || metin.back() == '\r' || metin.back() == '.')) metin.pop_back();
  }
  if (metin.empty()) metin = win_hata_metni(e);
  throw AgHatasi(std::string(ne) + ": " + metin + " (" + std::to_string(e) + ")");
}

// The certificates of a PEM file, in a store of their own.
HCERTSTORE _kok_deposu(const std::string& dosya) {
  std::ifstream g(dosya_yolu(dosya), std::ios::binary);
  if (!g) throw AgHatasi("sertifika dosyası okunamadı: " + dosya);
  std::ostringstream s;
  s << g.rdbuf();
  const std::string metin = s.str();
  HCERTSTORE depo = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (!depo) throw AgHatasi("sertifika deposu açılamadı");
  const std::string bas = "-----BEGIN CERTIFICATE-----", son = "-----END CERTIFICATE-----";
  size_t i = 0;
  int sayi = 0;
  while ((i = metin.find(bas, i)) != std::string::npos) {
    size_t j = metin.find(son, i);
    if (j == std::string::npos) break;
    std::string parca = metin.substr(i, j + son.size() - i);
    DWORD boy = 0;
    if (CryptStringToBinaryA(parca.c_str(), static_cast<DWORD>(parca.size()), CRYPT_STRING_BASE64HEADER, nullptr, &boy,
                             nullptr, nullptr)) {
      std::vector<BYTE> der(boy);
      if (CryptStringToBinaryA(parca.c_str(), static_cast<DWORD>(parca.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                               &boy, nullptr, nullptr) &&
          CertAddEncodedCertificateToStore(depo, X509_ASN_ENCODING, der.data(), boy, CERT_STORE_ADD_ALWAYS, nullptr))
        ++sayi;
    }
    i = j + son.size();
  }
  if (sayi == 0) {
    CertCloseStore(depo, 0);
    throw AgHatasi("sertifika dosyasında sertifika yok: " + dosya);
  }
  return depo;
}

// Whether the server's certificate chains up to a root of `depo` alone and
// names the host.
void _zinciri_dogrula(HINTERNET istek, HCERTSTORE depo, const std::string& makine) {
  PCCERT_CONTEXT sertifika = nullptr;
  DWORD boy = sizeof sertifika;
  if (!WinHttpQueryOption(istek, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &sertifika, &boy) || !sertifika)
    throw AgHatasi("TLS: sunucu sertifikası alınamadı");
  struct Birak {
    PCCERT_CONTEXT s;
    ~Birak() { CertFreeCertificateContext(s); }
  } birak{sertifika};
  CERT_CHAIN_ENGINE_CONFIG ayar{};
  ayar.cbSize = sizeof ayar;
  ayar.hExclusiveRoot = depo;
  HCERTCHAINENGINE motor = nullptr;
  if (!CertCreateCertificateChainEngine(&ayar, &motor)) throw AgHatasi("TLS: doğrulama hazırlanamadı");
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  PCCERT_CHAIN_CONTEXT zincir = nullptr;
  bool tamam = CertGetCertificateChain(motor, sertifika, nullptr, sertifika->hCertStore, &para, 0, nullptr, &zincir);
  if (tamam) {
    std::wstring ad = genis(makine);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = ad.data();
    CERT_CHAIN_POLICY_PARA politika{};
    politika.cbSize = sizeof politika;
    politika.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS durum{};
    durum.cbSize = sizeof durum;
    tamam = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, zincir, &politika, &durum) && durum.dwError == 0;
    CertFreeCertificateChain(zincir);
  }
  CertFreeCertificateChainEngine(motor);
  if (!tamam) throw AgHatasi("TLS: sertifika güvenilir değil ya da bu makineyi adlandırmıyor");
}

// The limit of the next step in WinHTTP's milliseconds: `sure`, or what is
// left to `son`; the road fails with a time-out once `son` has passed.
DWORD _kalan(const HttpAyari& ayar, const char* ne) {
  const auto k = kalan_sure(ayar).count();
  if (k <= 0) throw AgHatasi(std::string(ne) + ": zaman aşımı");
  return static_cast<DWORD>(std::clamp<long long>(k, 1, 0x7fffffff));
}

}  // namespace

HttpCevabi http_al(const WebAdresi& a, const HttpAyari& ayar) {
  const bool tls = a.sema == "https";
  WinHttp oturum(WinHttpOpen(L"Polvarine", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!oturum.h) _hata("bağlantı hazırlanamadı");
  const int ms = static_cast<int>(_kalan(ayar, "bağlanılamadı"));
  WinHttpSetTimeouts(oturum.h, ms, ms, ms, ms);
  WinHttp baglanti(WinHttpConnect(oturum.h, genis(a.makine).c_str(), a.port, 0));
  if (!baglanti.h) _hata("bağlanılamadı");
  WinHttp istek(WinHttpOpenRequest(baglanti.h, L"GET", genis(a.hedef).c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, tls ? WINHTTP_FLAG_SECURE : 0));
  if (!istek.h) _hata("istek hazırlanamadı");
  // Each read's limit is set again before it, to what is left of the
  // exchange, so that a server sending a byte at a time still ends by
  // `son`.
  auto sinirla = [&](const char* ne) {
    DWORD bekleme = _kalan(ayar, ne);
    WinHttpSetOption(istek.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &bekleme, sizeof bekleme);
    WinHttpSetOption(istek.h, WINHTTP_OPTION_RECEIVE_TIMEOUT, &bekleme, sizeof bekleme);
    WinHttpSetOption(istek.h, WINHTTP_OPTION_SEND_TIMEOUT, &bekleme, sizeof bekleme);
  };
  DWORD yonlendirme = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(istek.h, WINHTTP_OPTION_REDIRECT_POLICY, &yonlendirme, sizeof yonlendirme);
  HCERTSTORE depo = nullptr;
  struct DepoKapat {
    HCERTSTORE& d;
    ~DepoKapat() {
      if (d) CertCloseStore(d, 0);
    }
  } depo_kapat{depo};
  if (tls && !ayar.ca_dosyasi.empty()) {
    depo = _kok_deposu(ayar.ca_dosyasi);
    // The system does not know these roots: the chain is checked below
    // against them alone, with the host name.
    DWORD bayrak = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    WinHttpSetOption(istek.h, WINHTTP_OPTION_SECURITY_FLAGS, &bayrak, sizeof bayrak);
  }
  std::wstring basliklar;
  for (const auto& [ad, deger] : ayar.basliklar) basliklar += genis(ad + ": " + deger + "\r\n");
  sinirla("istek gönderilemedi");
  if (!WinHttpSendRequest(istek.h, basliklar.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : basliklar.c_str(),
                          basliklar.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    _hata("istek gönderilemedi");
  sinirla("cevap okunamadı");
  if (!WinHttpReceiveResponse(istek.h, nullptr)) _hata("cevap okunamadı");
  if (depo) _zinciri_dogrula(istek.h, depo, a.makine);

  HttpCevabi c;
  DWORD durum = 0, boy = sizeof durum;
  if (!WinHttpQueryHeaders(istek.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &durum, &boy, WINHTTP_NO_HEADER_INDEX))
    _hata("cevap okunamadı");
  c.durum = static_cast<int>(durum);
  boy = 0;
  WinHttpQueryHeaders(istek.h, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &boy, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && boy > 0) {
    std::wstring konum(boy / sizeof(wchar_t) + 1, L'\0');
    if (WinHttpQueryHeaders(istek.h, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, konum.data(), &boy,
                            WINHTTP_NO_HEADER_INDEX)) {
      konum.resize(boy / sizeof(wchar_t));
      c.konum = dar(konum);
    }
  }
  char tampon[8192];
  while (c.govde.size() < ayar.govde_siniri) {
    // Waits for what has come, then reads only that, so that no read waits
    // to fill its buffer.
    sinirla("cevap okunamadı");
    DWORD var = 0;
    if (!WinHttpQueryDataAvailable(istek.h, &var)) _hata("cevap okunamadı");
    if (var == 0) break;
    DWORD n = 0;
    DWORD istenen = static_cast<DWORD>(std::min<size_t>({sizeof tampon, ayar.govde_siniri - c.govde.size(), var}));
    if (!WinHttpReadData(istek.h, tampon, istenen, &n)) _hata("cevap okunamadı");
    if (n == 0) break;
    c.govde.append(tampon, n);
  }
  return c;
}
#endif

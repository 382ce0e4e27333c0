// Random bytes, SHA-256 and PBKDF2 through the system's CNG (bcrypt.dll).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "storage/kripto.h"

namespace {

// An algorithm handle opened once; CNG's algorithm handles may be shared
// between threads.
struct Algoritma {
  // Null means the provider could not be opened; the accessors below test for it, because the
  // constructor itself does not throw.
  BCRYPT_ALG_HANDLE h = nullptr;
  explicit Algoritma(ULONG bayraklar) {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, bayraklar))) h = nullptr;
  }
  ~Algoritma() {
    if (h) BCryptCloseAlgorithmProvider(h, 0);
  }
};

BCRYPT_ALG_HANDLE _sha256() {
  // The static is built on the first call, once even when threads race for it. A failed open is
  // kept as well, so later calls throw again without a new attempt.
  static Algoritma a(0);
  if (!a.h) throw std::runtime_error("SHA-256 sağlayıcısı açılamadı");
  return a.h;
}

BCRYPT_ALG_HANDLE _hmac_sha256() {
  static Algoritma a(BCRYPT_ALG_HANDLE_HMAC_FLAG);
  if (!a.h) throw std::runtime_error("HMAC-SHA256 sağlayıcısı açılamadı");
  return a.h;
}

PUCHAR _bayt(std::string_view s) {
  // An empty view may carry a null data(), so the address of this byte is given instead; the
  // length passed beside it stays 0 and the byte is not read.
  static UCHAR bos = 0;
  return s.empty() ? &bos : reinterpret_cast<PUCHAR>(const_cast<char*>(s.data()));
}

}  // namespace

std::string guvenli_rastgele(size_t n) {
  std::string b(n, '\0');
  for (size_t i = 0; i < n;) {
    // ULONG has 32 bits, so a large request is cut into pieces of at most 1 GiB: 2.5 GiB takes
    // three calls, of 1, 1 and 0.5 GiB.
    const ULONG parca = static_cast<ULONG>(std::min<size_t>(n - i, 1u << 30));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(b.data() + i), parca,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      throw std::runtime_error("Güvenli rastgele kaynak okunamadı");
    i += parca;
  }
  return b;
}

std::string sha256(std::string_view veri) {
  BCRYPT_HASH_HANDLE h = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(_sha256(), &h, nullptr, 0, nullptr, 0, 0)))
    throw std::runtime_error("SHA-256 başlatılamadı");
  std::string oz(32, '\0');
  // A failure is noted here instead of thrown at once, so that the hash handle is destroyed on
  // success and failure alike before the throw below.
  bool tamam = true;
  for (size_t i = 0; tamam && i < veri.size();) {
    const ULONG parca = static_cast<ULONG>(std::min<size_t>(veri.size() - i, 1u << 30));
    tamam = BCRYPT_SUCCESS(BCryptHashData(h, _bayt(veri.substr(i, parca)), parca, 0));
    i += parca;
  }
  tamam = tamam && BCRYPT_SUCCESS(BCryptFinishHash(h, reinterpret_cast<PUCHAR>(oz.data()), 32, 0));
  BCryptDestroyHash(h);
  if (!tamam) throw std::runtime_error("SHA-256 hesaplanamadı");
  return oz;
}

std::string pbkdf2_hmac_sha256(std::string_view sifre, std::string_view tuz, int tur, size_t uzunluk) {
  std::string anahtar(uzunluk, '\0');
  // The round count is checked first: a negative int would turn into a huge ULONGLONG.
  if (tur < 1 || !BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(_hmac_sha256(), _bayt(sifre), static_cast<ULONG>(sifre.size()),
                                                        _bayt(tuz), static_cast<ULONG>(tuz.size()),
                                                        static_cast<ULONGLONG>(tur),
                                                        reinterpret_cast<PUCHAR>(anahtar.data()),
                                                        static_cast<ULONG>(uzunluk), 0)))
    throw std::runtime_error("PBKDF2 hesaplanamadı");
  return anahtar;
}

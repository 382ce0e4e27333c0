// Random bytes, SHA-256 and PBKDF2 through OpenSSL.
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "storage/kripto.h"

// Each function sizes its result first and lets OpenSSL write into it. The random source and the
// key derivation throw std::runtime_error unless OpenSSL answers 1, so that a reported failure
// does not pass on the zero-filled buffer.
std::string guvenli_rastgele(size_t n) {
  std::string b(n, '\0');
  if (n && RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("Güvenli rastgele kaynak okunamadı");
  return b;
}

// The digest is raw and may hold zero bytes; onaltilik makes it 64 digits.
std::string sha256(std::string_view veri) {
  std::string h(SHA256_DIGEST_LENGTH, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(veri.data()), veri.size(), reinterpret_cast<unsigned char*>(h.data()));
  return h;
}

std::string pbkdf2_hmac_sha256(std::string_view sifre, std::string_view tuz, int tur, size_t uzunluk) {
  std::string anahtar(uzunluk, '\0');
  // `tur` is the iteration count, spent per 32-byte output block: asking for 33 bytes doubles the
  // work.
  if (PKCS5_PBKDF2_HMAC(sifre.data(), static_cast<int>(sifre.size()), reinterpret_cast<const unsigned char*>(tuz.data()),
                        static_cast<int>(tuz.size()), tur, EVP_sha256(), static_cast<int>(uzunluk),
                        reinterpret_cast<unsigned char*>(anahtar.data())) != 1)
    throw std::runtime_error("PBKDF2 hesaplanamadı");
  return anahtar;
}

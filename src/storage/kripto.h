#pragma once
// Cryptography from the operating system (secure random bytes, SHA-256,
// PBKDF2-HMAC-SHA256) and the small encodings around it.
#include <cstddef>
#include <string>
#include <string_view>

// `n` bytes from the operating system's secure random source.
std::string guvenli_rastgele(size_t n);
// The 32-byte SHA-256 digest of `veri`.
std::string sha256(std::string_view veri);
// PBKDF2-HMAC-SHA256 of `sifre` over the raw salt bytes: `uzunluk` bytes.
std::string pbkdf2_hmac_sha256(std::string_view sifre, std::string_view tuz, int tur, size_t uzunluk);

// Bytes as lower-case hex digits.
std::string onaltilik(std::string_view bayt);
// Standard base64 with padding.
std::string base64(std::string_view bayt);
// Whether `a` and `b` are equal, in a time that depends only on their
// lengths (for comparing secrets and their digests).
bool sabit_sureli_esit(std::string_view a, std::string_view b);

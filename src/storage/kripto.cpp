// The encodings and the comparison shared by every platform.
#include "storage/kripto.h"

#include <cstdint>

// Turns raw bytes into hex or base64 text and compares byte strings without stopping at a
// mismatch. The functions share no state, and the encoders read each byte as unsigned, since a
// negative char would index outside the digit tables.
std::string onaltilik(std::string_view bayt) {
  static const char* const R = "0123456789abcdef";
  std::string s;
  s.reserve(bayt.size() * 2);
  for (unsigned char b : bayt) {
    s += R[b >> 4];
    s += R[b & 15];
  }
  return s;
}

std::string base64(std::string_view bayt) {
  static const char* const A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  s.reserve((bayt.size() + 2) / 3 * 4);
  size_t i = 0;
  const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bayt[k])); };
  for (; i + 3 <= bayt.size(); i += 3) {
    const uint32_t v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    s += A[v >> 18];
    s += A[(v >> 12) & 63];
    s += A[(v >> 6) & 63];
    s += A[v & 63];
  }
  if (const size_t kalan = bayt.size() - i; kalan > 0) {
    // Missing bytes count as zero bits: the single byte 0x4D gives the indexes 19 and 16, so
    // "TQ==".
    const uint32_t v = b(i) << 16 | (kalan == 2 ? b(i + 1) << 8 : 0);
    s += A[v >> 18];
    s += A[(v >> 12) & 63];
    s += kalan == 2 ? A[(v >> 6) & 63] : '=';
    s += '=';
  }
  return s;
}

bool sabit_sureli_esit(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The volatile keeps the compiler from ending the loop at the first difference.
  volatile unsigned char fark = 0;
  for (size_t i = 0; i < a.size(); ++i) fark = fark | static_cast<unsigned char>(a[i] ^ b[i]);
  return fark == 0;
}

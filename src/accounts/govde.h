#pragma once
// Reading the request bodies of the account routes (used inside accounts/ only).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "storage/hata.h"
#include "storage/json.h"
#include "storage/yardimci.h"

namespace hesap {

// The id in a path group of digits; none when it does not fit in 64 bits
// (no row can have such an id).
inline std::optional<int64_t> yol_kimligi(const std::string& rakamlar) {
  try {
    size_t n = 0;
    long long v = std::stoll(rakamlar, &n, 10);
    if (n != rakamlar.size()) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace hesap

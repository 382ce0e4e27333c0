/*
 * Converts between UTF-8 text and paths through char8_t strings, which std::filesystem takes as
 * UTF-8.
 */
#include "storage/yol.h"

std::filesystem::path dosya_yolu(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string yol_metni(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

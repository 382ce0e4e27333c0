#pragma once
// Unicode text rules over UTF-8 that the value helpers are built on: code
// points, white space, decimal digits and the default lower-casing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The code point at byte `i` of `s`, moving `i` past it. An ill-formed
// sequence answers -1 and moves `i` past its longest well-formed prefix
// (at least one byte), so each such piece counts as one.
int32_t utf8_sonraki(std::string_view s, size_t& i);
// Whether `c` is white space: the separators (Zs, Zl, Zp), the controls
// U+0009..U+000D and U+001C..U+001F, and U+0085. U+200B and U+FEFF are not.
bool bosluk_mu(int32_t c);
// The value 0..9 of a decimal digit of any script (category Nd), else -1.
int ondalik_rakam(int32_t c);
// Unicode's default (language-neutral) lower-casing: "İ" becomes "i"
// followed by U+0307, "I" becomes "i". Ill-formed bytes pass through.
std::string kucuk_harf(std::string_view s);

#pragma once
// Text as the Windows calls want it: UTF-8 inside the program, UTF-16 at
// the calls, the system's own wording of an error code, and the process's
// environment read through them.
#include <optional>
#include <string>
#include <string_view>

// UTF-8 to UTF-16; bytes that are no UTF-8 become U+FFFD.
std::wstring genis(std::string_view s);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string dar(std::wstring_view s);
// The system's message for an error code (GetLastError, registry
// results), without the line end; "hata <kod>" when it has none.
std::string win_hata_metni(unsigned long kod);
// An environment variable of this process; nullopt when it is not set
// (an empty value is set).
std::optional<std::string> win_ortam(const std::string& ad);

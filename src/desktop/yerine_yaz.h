#pragma once
// Writing a small file whole or not at all.
#include <string>

// Writes `metin` over `yol` through a temporary file in the same folder,
// flushed to the disk and then renamed over the old file, so a reader (or
// a crash) never meets half a file. The file gets mode 0644. Throws
// std::system_error (with the path) on failure, leaving no temporary file.
void yerine_yaz(const std::string& yol, const std::string& metin);

#pragma once
// Temporary files: a new name in a folder, taken by creating the file, so
// that no other process or thread is handed the same one.
#include <filesystem>
#include <string>

// A new, exclusively created empty file "<onek>XXXXXX<sonek>" in `klasor`
// (X a random letter or digit), readable and writable by the caller only
// on Linux; answers its path as UTF-8 text. The caller removes it.
// std::system_error when no such file can be made (a missing or read-only
// folder, a full disk).
std::string gecici_dosya(const std::filesystem::path& klasor, const std::string& onek, const std::string& sonek);

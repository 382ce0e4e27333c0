#pragma once
// File and folder names as the program keeps them: UTF-8 text. On Windows
// std::filesystem reads a narrow text in the old code page of the system
// (and writes one back), which garbles every letter outside ASCII, so each
// conversion between a text and a path goes through these two.
#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path dosya_yolu(std::string_view utf8);
std::string yol_metni(const std::filesystem::path& p);

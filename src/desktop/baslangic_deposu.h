#pragma once
// Where the start entry lives, one implementation per system: on Linux the
// file "Polvarine.desktop" in an autostart folder, on Windows the value
// "Polvarine" of a key under HKEY_CURRENT_USER (the Run key). The routes
// and the command are shared (baslangic_ayari.cpp).
#include <optional>
#include <string>

// The absolute path of the running program file.
std::string program_yolu();
// One argument of the stored command in double quotes, as the system that
// reads it back wants it.
std::string komut_tirnagi(const std::string& s);
// The stored command under `anahtar`, none when nothing can be read.
std::optional<std::string> baslangic_degeri_oku(const std::string& anahtar);
// Stores `komut` under `anahtar`, over an old one. Throws
// std::runtime_error with the system's text of the failure.
void baslangic_degeri_yaz(const std::string& anahtar, const std::string& komut);
// Removes the stored command; a missing one is no error. Throws
// std::runtime_error with the system's text of any other failure.
void baslangic_degeri_sil(const std::string& anahtar);

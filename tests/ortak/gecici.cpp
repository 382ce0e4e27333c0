/*
 * Makes uniquely named temporary folders and ties their removal to an object's lifetime, with a
 * database fixture placed inside such a folder.
 */
#include "ortak/gecici.h"

#include <stdlib.h>

#include <cerrno>
#include <random>
#include <stdexcept>
#include <system_error>

std::filesystem::path yeni_gecici_klasor(std::string_view on_ek) {
  const std::filesystem::path kok = std::filesystem::temp_directory_path();
#ifdef _WIN32
  // No mkdtemp: a random name, taken only when create_directory made it.
  static const char HARF[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::mt19937_64 r(rd());
  for (int deneme = 0; deneme < 100; ++deneme) {
    // The suffix is redrawn on each attempt; a name already taken just moves on to the next draw,
    // while other errors end the loop by throwing.
    std::string ad(on_ek);
    for (int i = 0; i < 6; ++i) ad += HARF[r() % (sizeof HARF - 1)];
    std::error_code ec;
    if (std::filesystem::create_directory(kok / ad, ec)) return kok / ad;
    if (ec && ec != std::errc::file_exists) throw std::system_error(ec, "create_directory");
  }
  throw std::runtime_error("geçici klasör yapılamadı");
#else
  std::string sablon = (kok / (std::string(on_ek) + "XXXXXX")).string();
  // mkdtemp replaces the X characters in the string's own buffer, so sablon holds the real path
  // afterwards.
  if (!mkdtemp(sablon.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  return sablon;
#endif
}

GeciciKlasor::GeciciKlasor() : yol_(yeni_gecici_klasor("polvarine_test_")) {}

GeciciKlasor::~GeciciKlasor() {
  std::error_code ec;
  // The error_code form does not throw on a failed removal, which matters inside a destructor.
  std::filesystem::remove_all(yol_, ec);
}

std::string GeciciKlasor::dosya(std::string_view ad) const { return (yol_ / ad).string(); }

GeciciVeritabani::GeciciVeritabani() : db_(std::make_unique<Veritabani>(klasor_.dosya("veri/halvoren.db"))) {}

#include "ortak/gecici.h"

#include <stdlib.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

GeciciKlasor::GeciciKlasor() {
  std::string sablon = (std::filesystem::temp_directory_path() / "polvarine_test_XXXXXX").string();
  if (!mkdtemp(sablon.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  yol_ = sablon;
}

GeciciKlasor::~GeciciKlasor() {
  std::error_code ec;
  std::filesystem::remove_all(yol_, ec);
}

std::string GeciciKlasor::dosya(std::string_view ad) const { return (yol_ / ad).string(); }

GeciciVeritabani::GeciciVeritabani() : db_(std::make_unique<Veritabani>(klasor_.dosya("veri/halvoren.db"))) {}

#pragma once
// A platform that starts nothing: it records what would have been started
// and answers the programs that are waited for from a table.
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>

#include "desktop/platform.h"

class SahtePlatform : public Platform {
 public:
  std::map<std::string, std::string> degiskenler;
  bool kok_mu = false;
  bool baslatma_hatasi = false;
  std::vector<std::vector<std::string>> baslatilanlar;
  std::vector<std::vector<std::string>> calistirilanlar;
  // Answers a program that is waited for; by default exit status 0, no output.
  std::function<CalismaSonucu(const std::vector<std::string>&)> yanit;

  std::optional<std::string> ortam(const std::string& ad) const override {
    auto i = degiskenler.find(ad);
    if (i == degiskenler.end()) return std::nullopt;
    return i->second;
  }
  bool kok() const override { return kok_mu; }
  void ayrik_baslat(const std::vector<std::string>& arg) override {
    if (baslatma_hatasi) throw std::system_error(ENOENT, std::generic_category(), arg.at(0));
    baslatilanlar.push_back(arg);
  }
  CalismaSonucu calistir(const std::vector<std::string>& arg, int) override {
    calistirilanlar.push_back(arg);
    if (yanit) return yanit(arg);
    return {0, ""};
  }
};

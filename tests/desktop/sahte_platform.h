#pragma once
// A platform that starts nothing: it records what would have been started
// and answers the programs that are waited for from a table.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>

#include "desktop/platform.h"
#include "desktop/uyandirma.h"

// A notification area that records what is shown and answers the loop's
// waits from a script: each step may change the test's state and answers
// the event the loop gets next. When the script is used up the wait
// watches the real descriptors (`kapat`, signals) for at most 10 s.
class SahteAlan : public BildirimAlani {
 public:
  struct Kayit {
    std::vector<std::string> cagrilar;  // "ekle", "balon", "sil" in order
    std::string ipucu;
    std::vector<MenuOgesi> menu;
    int varsayilan = 0;
    std::string balon_baslik, balon_metin;
    std::deque<std::function<AlanOlayi()>> senaryo;
    bool zaman_asimi = false;  // the loop waited in vain
  };
  SahteAlan(Kayit& k, std::atomic<bool>& bekliyor) : k_(k), bekliyor_(bekliyor) {}
  void ekle(const std::string& ipucu, const std::vector<MenuOgesi>& menu, int varsayilan) override {
    k_.cagrilar.push_back("ekle");
    k_.ipucu = ipucu;
    k_.menu = menu;
    k_.varsayilan = varsayilan;
  }
  void balon(const std::string& baslik, const std::string& metin) override {
    k_.cagrilar.push_back("balon");
    k_.balon_baslik = baslik;
    k_.balon_metin = metin;
  }
  void sil() override { k_.cagrilar.push_back("sil"); }
  AlanOlayi bekle(const std::vector<int>& dinlenen) override {
    if (!k_.senaryo.empty()) {
      auto adim = std::move(k_.senaryo.front());
      k_.senaryo.pop_front();
      return adim();
    }
    bekliyor_ = true;
    int hazir = tanitici_bekle(dinlenen, 10000);
    bekliyor_ = false;
    if (hazir != -1) return {AlanOlayi::hazir, hazir};
    k_.zaman_asimi = true;
    return {AlanOlayi::komut, -1};
  }

 private:
  Kayit& k_;
  std::atomic<bool>& bekliyor_;
};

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
  SahteAlan::Kayit alan;
  std::atomic<bool> alan_bekliyor{false};  // the loop waits on its real descriptors
  std::unique_ptr<BildirimAlani> bildirim_alani() override {
    return std::make_unique<SahteAlan>(alan, alan_bekliyor);
  }
  CalismaSonucu calistir(const std::vector<std::string>& arg, int) override {
    calistirilanlar.push_back(arg);
    if (yanit) return yanit(arg);
    return {0, ""};
  }
};

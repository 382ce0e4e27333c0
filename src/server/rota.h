#pragma once
// The route table: one ordered list of every "/api/" endpoint.
#include <regex>
#include <string>
#include <vector>

#include "server/baglam.h"

enum class Yetki { acik, giris, oturum, yonetici };

using RotaIsleyici = Yanit (*)(Baglam&);

struct Rota {
  std::string metod;       // "GET", "POST", "PUT" or "DELETE"
  std::string desen_metni; // the pattern as registered
  std::regex desen;        // "^" + pattern + "$"
  Yetki yetki;
  bool ham;                // raw body: not parsed as JSON
  RotaIsleyici isleyici;
};

// Filled once by rotalari_kaydet() during set-up, read-only afterwards.
extern std::vector<Rota> ROTALAR;
void rotalari_kaydet();

#pragma once
// The route table: one ordered list of every "/api/" endpoint.
#include <regex>
#include <string>
#include <vector>

#include "istek/baglam.h"

enum class Yetki { acik, giris, oturum, yonetici };

using RotaIsleyici = Yanit (*)(Baglam&);
// A refusal a route can give from the request's head alone, before its
// body is read (a set-up already made, say): throws Hata, or returns.
using OnDenetim = void (*)(Baglanti&);

struct Rota {
  std::string metod;       // "GET", "POST", "PUT" or "DELETE"
  std::string desen_metni; // the pattern as registered
  std::regex desen;        // "^" + pattern + "$"
  Yetki yetki;
  bool ham;                // raw body: not parsed as JSON
  RotaIsleyici isleyici;
  OnDenetim on_denetim = nullptr;  // run before a body is read, when given
};

// What a subsystem hides from a cashier in the answer of one of its own
// GET paths: the cashier gate (server/kasiyer.h) runs the answer of exactly
// `yol` through `suz`. The gate knows the paths; the rule stays with the
// subsystem that knows the answer's shape.
struct KasiyerSuzgeci {
  std::string yol;
  Json (*suz)(Json);
};

// Filled once by rotalari_kaydet() during set-up, read-only afterwards.
extern std::vector<Rota> ROTALAR;
extern std::vector<KasiyerSuzgeci> KASIYER_SUZGECLERI;
void rotalari_kaydet();

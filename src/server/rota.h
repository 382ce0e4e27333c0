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

// The cashier's rules that belong to a subsystem, handed to the cashier
// gate (server/kasiyer.h) with the route table: the gate knows which
// methods and paths a cashier may reach at all; what a subsystem's own
// requests and answers must keep from a cashier stays with the subsystem
// that knows their tables and shapes.
//
// A check of a request the gate admitted: the first entry whose method
// ("*": any) and anchored pattern match the request runs `denetle` with the
// pattern's groups, which refuses with Hata or may narrow the query (c.q).
struct KasiyerDenetimi {
  std::string metod;
  std::regex desen;
  void (*denetle)(Baglam& c, const std::string& metod, const std::smatch& gruplar);
};
// A filter of answers: the JSON answer of a GET path that matches the
// anchored pattern runs through `suz` (the first matching entry).
struct KasiyerSuzgeci {
  std::regex desen;
  Json (*suz)(Json);
};

// Filled once by rotalari_kaydet() during set-up, read-only afterwards.
extern std::vector<Rota> ROTALAR;
extern std::vector<KasiyerDenetimi> KASIYER_DENETIMLERI;
extern std::vector<KasiyerSuzgeci> KASIYER_SUZGECLERI;
void rotalari_kaydet();

#pragma once
// The user roles, and the limits of the role `kasiyer`.
#include <string>
#include <vector>

#include "server/baglam.h"
#include "storage/json.h"

inline const std::vector<std::string> ROLLER = {"yonetici", "kullanici", "kasiyer"};

// Refuses (Hata) what a cashier may not do; may rewrite entries of c.q.
void kasiyer_kapisi(Baglam& c, const std::string& metod, const std::string& yol);
// Hides from a cashier what the answer of `yol` must not show.
Json kasiyer_suz(const std::string& yol, Json sonuc);

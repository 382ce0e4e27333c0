#pragma once
// The limits of the role `kasiyer` (the roles: istek/roller.h). The gate
// knows which methods and paths a cashier may reach; what a subsystem
// checks of its own requests, and hides in its own answers, it hands over
// with the route table (KASIYER_DENETIMLERI, KASIYER_SUZGECLERI,
// server/rota.h).
#include <string>

#include "istek/baglam.h"
#include "storage/json.h"

// Refuses (Hata) what a cashier may not do: a method and path not open to
// the role, then what the first matching check of a subsystem refuses
// (which may rewrite entries of c.q).
void kasiyer_kapisi(Baglam& c, const std::string& metod, const std::string& yol);
// Hides from a cashier what the answer of `yol` must not show: the first
// matching filter of a subsystem, if any.
Json kasiyer_suz(const std::string& yol, Json sonuc);

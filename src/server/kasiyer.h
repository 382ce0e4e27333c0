#pragma once
// The limits of the role `kasiyer` (the roles: istek/roller.h). What a
// subsystem hides from a cashier in its own answers it hands over with the
// route table (KASIYER_SUZGECLERI, server/rota.h).
#include <string>

#include "istek/baglam.h"
#include "storage/json.h"

// Refuses (Hata) what a cashier may not do; may rewrite entries of c.q;
// names in c.gizli the members kasiyer_suz would erase from a card list.
void kasiyer_kapisi(Baglam& c, const std::string& metod, const std::string& yol);
// Hides from a cashier what the answer of `yol` must not show.
Json kasiyer_suz(const std::string& yol, Json sonuc);

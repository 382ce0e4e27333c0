#pragma once
// Sessions: opening, loading with renewal, and one company's row.
#include <cstdint>
#include <string>

#include "server/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"

// Opens a session for the user on the company (an integer, or null) within
// the request's transaction, stamps the user's `son_giris` and sets
// `c.cerez` to the new token. Does not commit.
void oturum_ac(Baglam& c, int64_t kullanici_id, const Json& firma_id);
// The session record {token, firma_id, bitis, id, ad, kullanici_adi, rol}
// for the token, or null; renews the expiry (with its own commit) when due.
Json oturum_yukle(Baglanti& con, const std::string& token);
// Ends every session of the user except the one with `haric_token` (empty:
// all of them). Does not commit.
void oturumlari_kapat(Baglanti& con, int64_t kullanici_id, const std::string& haric_token = "");
// The row of `firma` with this id (all columns), or null.
Json firma_getir(Baglanti& con, int64_t fid);

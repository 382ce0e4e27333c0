#pragma once
// Sessions: opening, loading with renewal, and one company's row.
//
// The cookie carries the session token; the table `oturum` keeps only its
// SHA-256 digest (64 lower-case hex digits) in the column `token`, so a
// copy of the database file opens no session. The session record's
// `token` member is that stored digest: code that finds the caller's row
// ("... FROM oturum WHERE token=?") binds c.kul["token"] unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "istek/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"

// Opens a session for the user on the company (an integer, or null) within
// the request's transaction, stamps the user's `son_giris` and sets
// `c.cerez` to the new token. Does not commit.
void oturum_ac(Baglam& c, int64_t kullanici_id, const Json& firma_id);
// The session record {token, firma_id, bitis, id, ad, kullanici_adi, rol}
// for the cookie token, or null; renews the expiry (with its own commit)
// when less than half of its lifetime is left.
Json oturum_yukle(Baglanti& con, const std::string& token);
// Ends every session of the user except the one whose stored digest is
// `haric_token` (c.kul["token"]; empty: all of them). Does not commit.
void oturumlari_kapat(Baglanti& con, int64_t kullanici_id, const std::string& haric_token = "");
// The row of `firma` with this id (all columns), or null.
Json firma_getir(Baglanti& con, int64_t fid);

// A new token: 32 secure random bytes, URL-safe Base64 without padding.
std::string yeni_token();
// The stored form of a cookie token: its SHA-256 as lower-case hex.
std::string oturum_ozeti(std::string_view token);

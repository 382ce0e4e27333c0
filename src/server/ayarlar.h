#pragma once
// Program-wide settings and the state holders written once by main.
#include <string>

inline constexpr const char* VERSION = PV_SURUM;
inline constexpr bool KURULU = PV_KURULU;
inline constexpr int OTURUM_SURE = 43200;  // session lifetime, seconds
inline constexpr const char* CEREZ = "hv_oturum";
// The write-guard request header every non-GET "/api/" request carries.
inline constexpr const char* YAZMA_BASLIGI = "X-PV-Istek";
inline constexpr const char* YAZMA_DEGERI = "1";
// The largest request body accepted (200 MiB).
inline constexpr unsigned long long EN_BUYUK_GOVDE = 209715200ULL;

class Veritabani;
// The one database of the process. Set by main (and by the test server)
// before the HTTP server starts; read by the handlers that need the
// database object itself (the status answer, the backups).
extern Veritabani* DB;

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

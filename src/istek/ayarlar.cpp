/*
 * Defines the process-wide state, with empty or false starting values.
 */
#include "istek/ayarlar.h"

Veritabani* DB = nullptr;
std::string APP_DIR;
std::string VERI_DIR;
std::string WEB_DIR;
std::optional<Secenekler> ARGS;
bool TEPSI = false;

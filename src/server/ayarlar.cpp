/*
 * Holds the process-wide database pointer, null until start-up sets it.
 */
#include "server/ayarlar.h"

Veritabani* DB = nullptr;

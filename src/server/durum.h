#pragma once
// The status answer of the front-end: installation, version, session,
// company, the server's date and, for an administrator, update notices.
#include "istek/baglam.h"

Yanit r_durum(Baglam& c);

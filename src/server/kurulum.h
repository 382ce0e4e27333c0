#pragma once
// The start-up of the program-wide settings (istek/ayarlar.h) and tables.

// The set-up of the program-wide settings and tables, in a fixed order:
// the folders, then DB = none, then the route table, then ARGS = none and
// TEPSI = false. Touches nothing outside the program. main calls it first;
// a test program may call it again.
void kurulum();

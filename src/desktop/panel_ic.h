#pragma once
// The system's part of opening the panel (panel_linux.cpp, panel_win.cpp).
#include <string>

class Platform;

// Hands `url` to the user's default browser. Throws when it cannot.
void varsayilan_tarayicida_ac(Platform& p, const std::string& url);
// Shows the folder in the desktop's file manager (xdg-open; the shell on
// Windows). A failure to start it is a std::system_error.
void klasor_ac(Platform& p, const std::string& klasor);

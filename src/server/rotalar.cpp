// The route table of the program, in registration order. The dispatcher
// searches it from the top; the first entry whose method and anchored
// pattern match wins.
#include "server/rota.h"

std::vector<Rota> ROTALAR;

namespace {

const std::string KART_DESEN = "/api/k/(cari|stok|kasa|banka|grup)";

[[maybe_unused]] void rota(const char* metod, const std::string& desen, Yetki yetki, RotaIsleyici isleyici,
          bool ham = false) {
  ROTALAR.push_back(Rota{metod, desen, std::regex("^" + desen + "$"), yetki, ham, isleyici});
}

}  // namespace

void rotalari_kaydet() {
  ROTALAR.clear();
  (void)KART_DESEN;
  // Rows are added here as their handlers land, always in this order:
  // status; update check, start with Windows, app window; chat; set-up,
  // sign-in and administration; cards; documents; money; reports;
  // reminders and notes; backups.
}

// The message box on Linux: a zenity dialog where the desktop has a
// display, else the title and the text on standard error.
#include <exception>
#include <iostream>

#include "desktop/masaustu.h"
#include "desktop/platform.h"

int mesaj_kutusu(Platform& p, const std::string& metin, const std::string& baslik, int tur) {
  try {
    int tam = kutu_turu(tur);
    auto arg = zenity_argumanlari(metin, baslik, tam);
    if (!arg) return 0;
    std::optional<std::string> zenity;
    if (ekran_var(p)) zenity = yolda_bul(p, "zenity");
    if (!zenity) {
      std::cerr << baslik << "\n" << metin << std::endl;
      return 0;
    }
    arg->insert(arg->begin(), *zenity);
    CalismaSonucu s = p.calistir(*arg);
    return zenity_sonucu(tam, s.cikis, s.cikti);
  } catch (const std::exception&) {
    return 0;
  }
}

int mesaj_kutusu(const std::string& metin, const std::string& baslik, int tur) {
  return mesaj_kutusu(platform(), metin, baslik, tur);
}

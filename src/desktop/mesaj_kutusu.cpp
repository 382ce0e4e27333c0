// The modal message box: the type handed to the system, and the zenity
// dialog that stands for it on Linux (its arguments and its answers).
#include <cstdio>
#include <exception>
#include <iostream>

#include "desktop/masaustu.h"
#include "desktop/platform.h"

namespace {

struct Dugme {
  const char* etiket;
  int id;
};

// The buttons of each button set, in the order the box shows them.
const std::vector<std::vector<Dugme>> DUGMELER = {
    {{"Tamam", IDOK}},                                                          // MB_OK
    {{"Tamam", IDOK}, {"İptal", IDCANCEL}},                                     // MB_OKCANCEL
    {{"Durdur", IDABORT}, {"Yeniden dene", IDRETRY}, {"Yoksay", IDIGNORE}},     // MB_ABORTRETRYIGNORE
    {{"Evet", IDYES}, {"Hayır", IDNO}, {"İptal", IDCANCEL}},                    // MB_YESNOCANCEL
    {{"Evet", IDYES}, {"Hayır", IDNO}},                                         // MB_YESNO
    {{"Yeniden dene", IDRETRY}, {"İptal", IDCANCEL}},                           // MB_RETRYCANCEL
    {{"İptal", IDCANCEL}, {"Yeniden dene", IDTRYAGAIN}, {"Devam", IDCONTINUE}}, // MB_CANCELTRYCONTINUE
};

// How the buttons of a set sit on a zenity question: its cancel button is
// the set's Cancel (or else its last button) and is also what closing the
// dialog means; its OK button is the first other one; a third button is
// zenity's extra button, which names itself on standard output.
struct Yerlesim {
  Dugme tamam;
  Dugme iptal;
  std::optional<Dugme> ek;
};

Yerlesim _yerlesim(const std::vector<Dugme>& d) {
  size_t iptal = d.size() - 1;
  for (size_t i = 0; i < d.size(); ++i)
    if (d[i].id == IDCANCEL) iptal = i;
  std::vector<Dugme> diger;
  for (size_t i = 0; i < d.size(); ++i)
    if (i != iptal) diger.push_back(d[i]);
  Yerlesim y{diger[0], d[iptal], std::nullopt};
  if (diger.size() > 1) y.ek = diger[1];
  return y;
}

const std::vector<Dugme>* _dugmeler(int tur) {
  size_t kume = static_cast<size_t>(tur & 0x0F);
  return kume < DUGMELER.size() ? &DUGMELER[kume] : nullptr;
}

const char* _simge(int tur) {
  switch (tur & 0xF0) {
    case MB_ICONERROR: return "dialog-error";
    case MB_ICONQUESTION: return "dialog-question";
    case MB_ICONWARNING: return "dialog-warning";
    case MB_ICONINFORMATION: return "dialog-information";
    default: return nullptr;
  }
}

std::string _kirp(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

int kutu_turu(int tur) { return tur | MB_SETFOREGROUND | MB_TOPMOST; }

std::optional<std::vector<std::string>> zenity_argumanlari(const std::string& metin,
                                                           const std::string& baslik, int tur) {
  const auto* d = _dugmeler(tur);
  if (!d) return std::nullopt;
  std::vector<std::string> a;
  if (d->size() == 1) {
    // One button: the icon chooses the kind of dialog.
    switch (tur & 0xF0) {
      case MB_ICONERROR: a.push_back("--error"); break;
      case MB_ICONWARNING: a.push_back("--warning"); break;
      default: a.push_back("--info"); break;
    }
  } else {
    a.push_back("--question");
  }
  a.push_back("--title=" + baslik);
  a.push_back("--text=" + metin);
  a.push_back("--no-markup");
  if (const char* s = _simge(tur)) a.push_back(std::string("--icon-name=") + s);
  if (d->size() == 1) {
    a.push_back(std::string("--ok-label=") + (*d)[0].etiket);
    return a;
  }
  Yerlesim y = _yerlesim(*d);
  a.push_back(std::string("--ok-label=") + y.tamam.etiket);
  a.push_back(std::string("--cancel-label=") + y.iptal.etiket);
  if (y.ek) a.push_back(std::string("--extra-button=") + y.ek->etiket);
  size_t varsayilan = static_cast<size_t>((tur & 0xF00) >> 8);
  if (varsayilan < d->size() && (*d)[varsayilan].id == y.iptal.id) a.push_back("--default-cancel");
  return a;
}

int zenity_sonucu(int tur, int cikis, const std::string& cikti) {
  const auto* d = _dugmeler(tur);
  if (!d) return 0;
  // zenity ends with 0 for its OK button, 1 for its cancel button, for the
  // extra button and for closing the dialog; anything else is a failure.
  if (cikis != 0 && cikis != 1) return 0;
  if (d->size() == 1) return (*d)[0].id;
  Yerlesim y = _yerlesim(*d);
  if (cikis == 0) return y.tamam.id;
  if (y.ek && _kirp(cikti) == y.ek->etiket) return y.ek->id;
  return y.iptal.id;
}

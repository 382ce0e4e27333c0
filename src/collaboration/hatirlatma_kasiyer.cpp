// The reminder panel as a cashier sees it.
#include "collaboration/isbirligi.h"

// Takes the entries closed to cashiers out of each list of the panel, then counts "sayi" again
// from the overdue and today lists, so the number doesn't reveal what was removed.
Json hatirlatmalar_kasiyere(Json panel) {
  if (!panel.is_object()) return panel;
  for (auto it = panel.begin(); it != panel.end(); ++it) {
    if (!it.value().is_array()) continue;
    Json yeni = Json::array();
    for (auto& e : it.value())
      if (!kasiyere_kapali_hatirlatma(e)) yeni.push_back(std::move(e));
    it.value() = std::move(yeni);
  }
  auto say = [&](const char* ad) -> size_t {
    if (!panel.contains(ad) || !panel[ad].is_array()) return 0;
    return panel[ad].size();
  };
  panel["sayi"] = say("gecikmis") + say("bugun");
  return panel;
}

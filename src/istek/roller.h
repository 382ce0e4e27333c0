#pragma once
// The user roles. What the role `kasiyer` may do is decided by the
// cashier gate of the dispatcher (server/kasiyer.h), with the rules that
// the subsystems hand it through the route table (server/rota.h).
#include <string>
#include <vector>

inline const std::vector<std::string> ROLLER = {"yonetici", "kullanici", "kasiyer"};

// The refusal of what a cashier may not do, from the gate and from the
// subsystems' own cashier rules alike.
inline const char* const KASIYER_YETKI_YOK =
    "Bu işlem için yetkiniz yok (Satış / Kasiyer). Gerekirse yöneticinize başvurun.";

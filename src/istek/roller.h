#pragma once
// The user roles. What the role `kasiyer` may do is decided by the
// cashier gate of the dispatcher (server/kasiyer.h).
#include <string>
#include <vector>

inline const std::vector<std::string> ROLLER = {"yonetici", "kullanici", "kasiyer"};

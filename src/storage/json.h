#pragma once
// The one value type of the program: JSON with members kept in insertion order.
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

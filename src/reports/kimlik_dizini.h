#pragma once
// The reports group hundreds of thousands of streamed lines by a card's id
// (a stock item, an account). Hashing the id for every line costs more than
// reading the line: a table indexed by the id finds a group seen before.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Finds the groups of a map by id: a group not seen before is added to the
// map (so that the map's contents and order are those of plain map[id]
// calls), and ids below a bound are remembered in a table by position; ids
// outside it are looked up in the map.
template <class T>
class KimlikDizini {
 public:
  explicit KimlikDizini(std::unordered_map<int64_t, T>& harita) : harita_(harita) {}
  T& operator[](int64_t id) {
    if (id < 0 || id >= SINIR) return harita_[id];
    const auto i = static_cast<size_t>(id);
    if (i < dizin_.size() && dizin_[i]) return *dizin_[i];
    T& g = harita_[id];  // references into the map stay valid as it grows
    if (i >= dizin_.size()) dizin_.resize(std::min(std::max(i + 1, dizin_.size() * 2), static_cast<size_t>(SINIR)));
    dizin_[i] = &g;
    return g;
  }

 private:
  static constexpr int64_t SINIR = int64_t{1} << 20;
  std::unordered_map<int64_t, T>& harita_;
  std::vector<T*> dizin_;
};

/*
 * Counts users per key in two vectors, indexed by the Pool value and searched from the front. The
 * same key may stand in both pools with separate counts, so each Release must name the pool its
 * Acquire used.
 */
#include "render/MaterialPoolManager.h"

#include <algorithm>

namespace kestrel::render {

namespace {
// Templated on the vector so that the const Users and the changing calls share one search.
template <class V>
auto FindKey(V& entries, std::string_view key) {
  return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == key; });
}
}  // namespace

void MaterialPoolManager::Acquire(Pool pool, std::string_view key) {
  std::vector<Entry>& entries = pools_[static_cast<int>(pool)];
  auto it = FindKey(entries, key);
  if (it == entries.end()) {
    entries.push_back({std::string(key), 1});
  } else {
    ++it->users;
  }
}

bool MaterialPoolManager::Release(Pool pool, std::string_view key) {
  std::vector<Entry>& entries = pools_[static_cast<int>(pool)];
  auto it = FindKey(entries, key);
  if (it == entries.end()) return false;
  // Two acquires and two releases take the count through 1, 2, 1 and 0, where the entry goes; a
  // third release returns false. A later Acquire appends the key at the end.
  if (--it->users <= 0) entries.erase(it);
  return true;
}

int MaterialPoolManager::Users(Pool pool, std::string_view key) const {
  const std::vector<Entry>& entries = pools_[static_cast<int>(pool)];
  auto it = FindKey(entries, key);
  return it == entries.end() ? 0 : it->users;
}

void MaterialPoolManager::Clear() {
  pools_[0].clear();
  pools_[1].clear();
}

std::string MaterialPoolManager::Summary() const {
  std::string out;
  auto section = [&out](const char* heading, const std::vector<Entry>& entries) {
    out += heading;
    out += '\n';
    for (const Entry& e : entries) {
      out += e.key;
      out += " x ";
      out += std::to_string(e.users);
      out += '\n';
    }
  };
  section(kSharedHeading, pools_[0]);
  out += kSeparator;
  out += '\n';
  section(kInstanceHeading, pools_[1]);
  return out;
}

}  // namespace kestrel::render

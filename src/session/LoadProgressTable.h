#pragma once
// The battle loading progress of the match's players, by roster key. The
// local client stores its own as it loads; the loading views read it.
// Main thread only.

#include <map>

#include "core/Singleton.h"

namespace kestrel::session {

class LoadProgressTable final : public Singleton<LoadProgressTable> {
 public:
  void SetProgress(int key, float progress) { progress_[key] = progress; }
  /// The stored value, or `fallback` for a key never stored.
  float GetProgress(int key, float fallback = 0.0f) const {
    auto it = progress_.find(key);
    return it == progress_.end() ? fallback : it->second;
  }
  bool Has(int key) const { return progress_.count(key) != 0; }
  void Clear() { progress_.clear(); }

 private:
  friend class Singleton<LoadProgressTable>;
  LoadProgressTable() = default;
  std::map<int, float> progress_;
};

}  // namespace kestrel::session

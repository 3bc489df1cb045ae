#pragma once
// Level-of-detail groups as state: nothing is drawn, but which level is forced
// and whether the group is on are what the game code switches.

#include <memory>

#include "engine/Component.h"

namespace kestrel::engine {

class LODGroup final : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabledSelf() const override { return enabled_; }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new LODGroup(*this)); }

  int lodCount() const { return lodCount_; }
  /// A negative count is taken as none.
  void SetLODCount(int count) { lodCount_ = count < 0 ? 0 : count; }
  /// Forces a level (a negative index returns to automatic selection); an
  /// index past the last level selects the last.
  void ForceLOD(int index);
  /// The forced level, or -1 while the level is chosen automatically.
  int forcedLOD() const { return forced_; }

 private:
  bool enabled_ = true;
  int lodCount_ = 1;
  int forced_ = -1;
};

}  // namespace kestrel::engine

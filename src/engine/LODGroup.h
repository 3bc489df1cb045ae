#pragma once
// Level-of-detail groups as state: nothing is drawn, but which level is forced,
// whether the group is on and which renderers each level holds are what the
// game code switches.

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Renderer.h"

namespace kestrel::engine {

/// One detail level: drawn while the object covers more than the height.
struct LOD {
  float screenRelativeTransitionHeight = 0.0f;
  std::vector<Ref<Renderer>> renderers;
};

class LODGroup final : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabledSelf() const override { return enabled_; }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new LODGroup(*this)); }
  /// A clone's levels hold the clone's own renderers.
  void RemapReferences(const CloneMap& map) override;

  int lodCount() const { return static_cast<int>(lods_.size()); }
  /// A negative count is taken as none; new levels hold no renderers.
  void SetLODCount(int count) { lods_.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
  /// Forces a level (a negative index returns to automatic selection); an
  /// index past the last level selects the last.
  void ForceLOD(int index);
  /// The forced level, or -1 while the level is chosen automatically.
  int forcedLOD() const { return forced_; }

  /// The levels, finest first, as copies.
  std::vector<LOD> GetLODs() const { return lods_; }
  void SetLODs(std::vector<LOD> lods) { lods_ = std::move(lods); }

 private:
  bool enabled_ = true;
  std::vector<LOD> lods_ = std::vector<LOD>(1);
  int forced_ = -1;
};

}  // namespace kestrel::engine

#pragma once
// A box of the level (its collider's bounds) whose renderers are culled
// together: the probe's rays tell it when it is seen, and after `holdFrames`
// frames unseen it switches its renderers off until it is seen again (never
// while forced visible). Its ray-culled renderers are shown when it is seen;
// its plain renderers get a VolumeLinkedRenderer each, which the probe
// drives. Main thread only.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Renderer.h"
#include "engine/Vector.h"

namespace kestrel::render {

class RayCulledRenderer;
class VolumeLinkedRenderer;

class CullingVolume final : public engine::Behaviour {
 public:
  /// The volume system's own switch: off, Collect does nothing.
  static inline bool Enabled = true;
  int holdFrames = 30;
  /// How many occlusion zones showed it (they only add; the culling resets it).
  int zoneCount = 0;

  void SetIndex(int index) { index_ = index; }
  int GetIndex() const { return index_; }
  bool IsForcedVisible() const { return forcedVisible_; }
  void SetForcedVisible(bool v) { forcedVisible_ = v; }
  bool IsVisible() const { return forcedVisible_ || !culled_; }
  bool IsCulled() const { return culled_; }
  bool GetOverlap() const { return overlap_; }
  int GetSeenFrame() const { return seenFrame_; }
  void Collect();
  void OnRaySeen();
  void SetOverlap(bool value);
  const std::vector<engine::Ref<VolumeLinkedRenderer>>& GetLinked() const { return linked_; }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Update() override;

 private:
  void SetRenderersEnabled(bool on);
  int index_ = -1;
  bool forcedVisible_ = false;
  bool culled_ = false;
  bool overlap_ = false;
  int seenFrame_ = 0;
  engine::Vector3 seenPosition_;
  std::vector<engine::Ref<engine::Renderer>> renderers_;
  std::vector<engine::Ref<VolumeLinkedRenderer>> linked_;
  std::vector<engine::Ref<RayCulledRenderer>> culledRenderers_;
};

}  // namespace kestrel::render

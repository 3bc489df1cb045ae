#pragma once
// A main motion with two one-shot side motions: the low one when a float
// parameter drops below -Threshold, the high one when it rises above
// +Threshold. A side motion restarts and fades in; the main motion fades
// back when the side one is done, when it is near its end with the
// parameter back in the band, or at once when the cancel parameter rises
// above 0.1. Toward its parent the node is its main motion.

#include <array>

#include "presentation/graph/ContainerNode.h"
#include "presentation/graph/NodeAssets.h"

namespace kestrel {

class SideMotionNode final : public ContainerNode<SideMotionNode, SideMotionAsset> {
 public:
  static constexpr int kLow = 0;
  static constexpr int kMain = 1;
  static constexpr int kHigh = 2;

  SideMotionNode() : ContainerNode(false, [this](float dt) { Update(dt); }) {}

  void Init(GraphOwner* owner, const SideMotionAsset* asset, GraphNode* parent, bool active);

  int selected() const { return selected_; }
  bool fading() const { return fading_; }
  /// The per-frame step: return checks, side selection, fade.
  void Update(float deltaTime);

  void SetTime(float t) override;
  float GetTime() const override;
  float GetDuration() const override;
  float GetSpeed() const override;
  float GetWeight() const override { return 1.0f; }
  /// Stops here: the node's weight is always 1.
  void Invalidate() override {}

 protected:
  void OnEnable() override;
  void RestoreState() override;
  void SaveState() override;

 private:
  bool Leave(int side);

  engine::AnimationMixerPlayable mixer_;
  bool fading_ = true;
  int selected_ = kMain;
};

}  // namespace kestrel

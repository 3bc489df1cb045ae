#pragma once
// An attached item view whose animator has one layer per body posture: it
// keeps exactly the posture's layer at full weight as the character's motion
// state changes, and pushes the action id and playback scale into the
// animator on every action change.

#include <memory>
#include <optional>

#include "core/AnimatorUtil.h"
#include "presentation/items/AttachedEquipmentView.h"

namespace kestrel::presentation {

class LayeredAttachedView : public AttachedEquipmentView {
 public:
  /// The four posture layers, resolved by name on the first animator and kept for every instance.
  static constexpr const char* kLayerNames[4] = {"MotionLayerA", "MotionLayerB", "MotionLayerC", "MotionLayerD"};
  static SharedLayerIds<>& LayerIds() {
    static SharedLayerIds<> ids({kLayerNames[0], kLayerNames[1], kLayerNames[2], kLayerNames[3]});
    return ids;
  }
  static constexpr const char* kActionIdName = "ActionId";
  static constexpr const char* kPlaybackScaleName = "PlaybackScale";

  /// The posture (0 to 3) of a motion state; none for a state without one.
  static std::optional<int> PostureOf(int32_t motionState);

  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(6); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(7); }
  void Bind(character::Equipment* item) override;
  void Release() override;
  void Refresh() override;
  void OnActionChanged() override;
  /// The posture's layer at weight 1 and the others at 0 at once (nothing without a blender or character).
  void UpdateLayer();
  bool HasBlender() const { return blender_ != nullptr; }

 protected:
  void Start() override { InitLayers(); }
  void Update() override;
  void OnDestroy() override;

 private:
  void InitLayers();
  void OnMotionStateChanged(int32_t previous);
  void Unlisten();

  std::unique_ptr<AnimatorLayerFader> blender_;
  character::Character* listened_ = nullptr;
};

}  // namespace kestrel::presentation

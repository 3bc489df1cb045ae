#pragma once
// What the placed tools built on the deployable base share: the timings read
// from their tool config, the floor placement search (the check box pushed
// free in front of the character), the anchor models the hands are posed at
// and the preloading of the tool's models. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "character/items/DeployableToolController.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {
class PlacedToolConfig;
class FloorToolConfig;
}  // namespace kestrel::settings

namespace kestrel::character {

/// A tool whose times come from its tool config: (place time, the item's speed factor),
/// (recall time, 1), the stance back at place time x speed factor x stance factor.
class ConfiguredToolController : public DeployableToolController {
 public:
  using DeployableToolController::DeployableToolController;
  engine::Vector2 RecallActionTiming() const override;
  engine::Vector2 PlaceActionTiming() const override;
  float PlaceStanceMark() const override;

 protected:
  /// The item's tool config; none (logged once) when the item has none or one of another class.
  virtual const settings::PlacedToolConfig* ToolConfig() const = 0;
  /// Reads the config through the accessor, turning a missing or foreign one into none (logged once).
  template <class T, class Get>
  const T* ReadConfig(Get get, const char* tool) const {
    try {
      if (const T* config = get()) return config;
      LogMissingConfig(tool, "no");
    } catch (const std::bad_cast&) {
      LogMissingConfig(tool, "another");
    }
    return nullptr;
  }
  /// The character's body height (the state height's second component).
  float BodyHeight() const;

 private:
  void LogMissingConfig(const char* tool, const char* what) const;
  mutable bool logged_ = false;
};

/// Set down on a free floor spot in front of the character: the check box pushed free around the
/// character's position (two rounds), the preview at the spot plus the view-turned offset.
class FloorToolController : public ConfiguredToolController {
 public:
  using ConfiguredToolController::ConfiguredToolController;
  void Initialize() override;
  /// The object is made at place time x speed factor x object factor.
  float PlaceObjectMark() const override;
  void UpdatePlacement() override;
  bool IsPlacementValid() override;
  const world::PlacementRequest& GetPlacementRequest() const { return request_; }

 protected:
  virtual const settings::FloorToolConfig* FloorConfig() const = 0;
  const settings::PlacedToolConfig* ToolConfig() const override;
  /// Whether the found spot must be one the character can walk to.
  virtual bool NeedsWalkTest() const = 0;

 private:
  world::PlacementRequest request_;
  std::vector<world::PlacementCheckBox> boxes_;
};

/// An anchor's world pose.
struct AnchorPose {
  engine::Vector3 position;
  engine::Quaternion rotation;
};

/// The anchor model filed under the object kind, moved to the pose (position, then rotation); null when none
/// is filed or it was destroyed.
world::AnchorSet* PlaceAnchorModel(int64_t kind, engine::Vector3 position, engine::Quaternion rotation);
/// Anchor n of the model, with its root turned to the rotation while it is read when one is given.
AnchorPose ReadAnchor(const world::AnchorSet& model, int index, std::optional<engine::Quaternion> root = {});

/// The character's own position and rotation as the pose's second position and body rotation.
void KeepCharacterPose(LerpData& pose, const LocalCharacterAgent* agent);

/// Preloads a tool's models under its object kind: the anchor model (cache A), the preview (cache B) and
/// the placed preview (the plain cache). An empty path is skipped; a path that loads nothing is logged.
void PreloadToolModels(int64_t kind, const std::string& anchorModel, const std::string& previewModel,
                       const std::string& placedModel);

}  // namespace kestrel::character

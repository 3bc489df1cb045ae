#pragma once
// What a mount-deployable item keeps per spawn slot: the launch data (its
// kind-15 id and stage, 1 free and 3 installed) with the installed object's
// pose, install mode, level prop, activation window and bounds. The install
// state writes it and message 162 reports it. Main thread only.

#include <cstdint>

#include "battle/commands/Properties.h"
#include "character/items/SceneToolItems.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

class MountedObject final : public LaunchData, public battle::IProperty<battle::prop::SetActive> {
 public:
  static constexpr uint32_t kInstalledStage = 3;
  using LaunchData::LaunchData;
  using LaunchData::Get;
  using LaunchData::Set;

  bool IsInstalled() const { return Get(battle::prop::SetStage{}) == kInstalledStage; }
  /// 1 standing with the variant flag, 2 standing, 3 crouching with it, 4 crouching (0 never installed).
  int32_t GetInstallMode() const { return installMode_; }
  void SetInstallMode(int32_t mode) { installMode_ = mode; }
  /// Installed standing (modes 1 and 2) and with the variant flag (modes 1 and 3).
  bool IsStandingMode() const { return installMode_ == 1 || installMode_ == 2; }
  bool IsVariantMode() const { return installMode_ == 1 || installMode_ == 3; }

  engine::Vector3 GetPosition() const { return position_; }
  void SetPosition(engine::Vector3 p) { position_ = p; }
  engine::Quaternion GetRotation() const { return rotation_; }
  void SetRotation(engine::Quaternion q) { rotation_ = q; }
  /// Where the character stood to install it (the second vector of message 162).
  engine::Vector3 GetStandPosition() const { return standPosition_; }
  void SetStandPosition(engine::Vector3 p) { standPosition_ = p; }
  uint8_t GetStateByte() const { return stateByte_; }
  void SetStateByte(uint8_t b) { stateByte_ = b; }
  int32_t GetLevelPropId() const { return levelProp_; }
  void SetLevelPropId(int32_t id) { levelProp_ = id; }
  /// Local bounds of the installed object (the retrieve box).
  const engine::Bounds& GetBounds() const { return bounds_; }
  void SetBounds(const engine::Bounds& b) { bounds_ = b; }
  /// Engine times from which and until which the object activates.
  engine::Vector2 GetActivationWindow() const { return window_; }
  void SetActivationWindow(engine::Vector2 w) { window_ = w; }

  bool Get(battle::prop::SetActive) const override { return active_; }
  void Set(battle::prop::SetActive, const bool& on) override { active_ = on; }

 private:
  int32_t installMode_ = 0;
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  engine::Vector3 standPosition_;
  uint8_t stateByte_ = 0;
  int32_t levelProp_ = 0;
  engine::Bounds bounds_;
  engine::Vector2 window_;
  bool active_ = false;
};

}  // namespace kestrel::character

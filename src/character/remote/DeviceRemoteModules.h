#pragma once
// Another player's placed tools (the Interceptor, the SupplyPack and the
// WireObstacle) replay their place action through the thrown-item base: the
// device preview shows from the action's start for the place time x the
// item's rate x the config's share at which the object is made, and the item
// hides 0.1 s after the place action. The floor tools show the preview at
// their check box ahead of the character. Main thread only.

#include "character/core/RemoteModules.h"

namespace kestrel::settings {
class PlacedToolConfig;
}

namespace kestrel::character {

/// What the three share: (place time, rate) for the first action, (recall time, 1) for the second.
class PlacedToolRemoteModule : public RemoteThrowModule {
 public:
  using RemoteThrowModule::RemoteThrowModule;
  /// Place time x rate x the config's object share; 0 without a config.
  float GetReleaseDelay() const override;
  battle::FloatPair GetThrowTimes() const override;
  battle::FloatPair GetUseTimes() const override;
  /// How often another player's interceptor or wire went from the hand on its recall action (the host reports it).
  static int RecallsShown();

 protected:
  static void CountRecallShown();
  /// The item's config (none: no times); another class raises std::bad_cast.
  virtual const settings::PlacedToolConfig* GetPlacedConfig() const = 0;
  virtual float GetObjectShare() const = 0;
};

/// Hides its item on actions 23 and 13 as well.
class InterceptorRemoteModule final : public PlacedToolRemoteModule {
 public:
  using PlacedToolRemoteModule::PlacedToolRemoteModule;
  void ApplyCurrentAction() override;

 protected:
  const settings::PlacedToolConfig* GetPlacedConfig() const override;
  float GetObjectShare() const override;
};

/// The floor tools: the preview at the check box, turned with the character.
class FloorToolRemoteModule : public PlacedToolRemoteModule {
 public:
  using PlacedToolRemoteModule::PlacedToolRemoteModule;
  /// Centre: the character's position + its rotation x the box centre; scale: the box size.
  void GetReleasePose(engine::Vector3& position, engine::Vector3& scale) const override;

 protected:
  float GetObjectShare() const override;
};

class SupplyPackRemoteModule final : public FloorToolRemoteModule {
 public:
  using FloorToolRemoteModule::FloorToolRemoteModule;

 protected:
  const settings::PlacedToolConfig* GetPlacedConfig() const override;
};

/// Hides its item on action 23 as well.
class WireObstacleRemoteModule final : public FloorToolRemoteModule {
 public:
  using FloorToolRemoteModule::FloorToolRemoteModule;
  void ApplyCurrentAction() override;

 protected:
  const settings::PlacedToolConfig* GetPlacedConfig() const override;
};

}  // namespace kestrel::character

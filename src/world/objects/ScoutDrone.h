#pragma once
// One scout drone as the drone controller sees it: placing it puts it out in
// the world under the owner's own driving, launching it hands the throw to
// that driving, taking it back stores it again. Main thread only.

#include "battle/session/Focus.h"
#include "character/items/ScoutDroneController.h"

namespace kestrel::world {

class SceneItem;

class ScoutDrone final : public character::IScoutDrone, public battle::IFocusDevice {
 public:
  explicit ScoutDrone(SceneItem& car) : car_(car) {}
  ecs::PackedId GetCarId() const override;
  bool IsInteractable() const override;
  bool IsDestroyed() const override;
  engine::Vector3 GetCarPosition() const override;
  /// The character id is the owner's player index in the car's id.
  bool CanRetrieve(int32_t characterId, engine::Vector3 eye, engine::Vector3 aim) const override;
  /// The pose commands; a stored car comes out (interactable, with its view).
  void PlaceAt(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  /// The owner drives it from here on.
  void StartMotion() override;
  void Launch() override;
  void SetLaunchVelocity(const engine::Vector3& velocity) override;
  /// Column 9 of its throwable row; 0 without one.
  float GetLaunchSpeed() const override;
  /// Back in store: not interactable, no controller, no view.
  void TakeBack() override;
  /// The car's pose and view value, for the battle camera's look through it.
  engine::Vector3 GetFocusPosition() const override;
  engine::Quaternion GetFocusRotation() const override;
  int GetFocusViewValue() const override;
  SceneItem& GetSceneItem() const { return car_; }

 private:
  SceneItem& car_;
};

}  // namespace kestrel::world

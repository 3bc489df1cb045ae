#pragma once
// One scout drone as the drone controller sees it: placing it puts it out in
// the world under the owner's own driving, launching it hands the throw to
// that driving, taking it back stores it again. Main thread only.

#include "character/items/ScoutDroneController.h"

namespace kestrel::world {

class SceneItem;

class ScoutDrone final : public character::IScoutDrone {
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
  SceneItem& GetSceneItem() const { return car_; }

 private:
  SceneItem& car_;
};

}  // namespace kestrel::world

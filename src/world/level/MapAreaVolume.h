#pragma once
// A named area of the battle map: a component on an object whose collider
// covers the area. At start it reads its map area row, joins the main game's
// area list (which names the area a point lies in) and registers with the
// area system; its collider only gives the shape and is switched off then.

#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "world/GameMain.h"

namespace kestrel::world {

class MapAreaVolume final : public engine::Behaviour, public IAreaVolume {
 public:
  static constexpr const char* kNoName = "map area (unnamed)";
  static constexpr const char* kNoCollider = ": a map area without a collider is not registered";

  int32_t areaId = 0;
  int32_t zoneValue1 = 0;
  int32_t zoneValue2 = 0;
  int32_t zoneValue3 = 0;
  /// The area's name row (ConfigTable53).
  int32_t nameId = 0;

  const engine::Bounds& Bounds() const { return bounds_; }
  void SetBounds(const engine::Bounds& b) { bounds_ = b; }
  int32_t GetRegistration() const { return registration_; }
  bool IsListed() const { return listed_; }

  bool ContainsPoint(engine::Vector3 point) const override { return bounds_.Contains(point); }
  int32_t GetAreaRowId() const override { return areaId; }
  int32_t GetNameRowId() const override { return nameId; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new MapAreaVolume(*this));
  }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Bounds bounds_;
  int32_t registration_ = 0;
  bool listed_ = false;
};

/// Registers the component for scene files.
void RegisterMapAreaVolume();

}  // namespace kestrel::world

#pragma once
// Small records of the rope data: target kinds, poses, the reference lines
// and outlines of a wall, and the point components of a marker.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/rope/RectRaycaster.h"

namespace kestrel::world {

enum class RopeTargetKind : int { Ground = 1, Roof = 2, Window = 3, Indoor = 4, Railing = 5 };

struct TargetPose {
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
};

/// A line between two world points.
struct WallLine {
  engine::Vector3 start;
  engine::Vector3 end;
};

/// A closed polygon in the wall's plane coordinates (x and y of each point; the last joins the first).
struct WallOutline {
  std::vector<engine::Vector3> points;
};

class RopeLandingMarker;

/// What a landing marker asks of its rectangles.
class ILandingRect {
 public:
  virtual ~ILandingRect() = default;
  virtual engine::Vector3 GetNormal() const = 0;
  /// The rectangle ray test of its plane; `hit` as RectRaycaster::RaycastRect gives it.
  virtual bool Raycast(engine::Vector3& hit, engine::Vector3 origin, engine::Vector3 direction) const = 0;
};

/// A vertical rectangle under a landing marker (kind 0, 1 or 2) that measures
/// the opening: its plane follows its object's position and yaw.
class LandingRect : public engine::Behaviour, public ILandingRect {
 public:
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  int GetKind() const { return rect.kind; }
  void SetKind(int kind) { rect.kind = kind; }
  engine::Vector3 GetNormal() const override { return rect.normal; }
  bool Raycast(engine::Vector3& hit, engine::Vector3 origin, engine::Vector3 direction) const override;
  /// Keeps only its world yaw and puts the plane on its position and facing.
  void Refresh();
  void SyncPose();
  void SyncPlane();
  engine::Ref<RopeLandingMarker> GetOwner() const { return owner_; }
  void SetOwner(engine::Ref<RopeLandingMarker> owner) { owner_ = owner; }

  RectPlane rect;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LandingRect(*this));
  }

 protected:
  /// Without an owner: the landing marker of the parent object, registered with.
  void Awake() override;
  void OnDestroy() override;
  void Start() override { Refresh(); }
  void Update() override { Refresh(); }

 private:
  engine::Ref<RopeLandingMarker> FindOwner() const;
  int id_ = -1;
  engine::Ref<RopeLandingMarker> owner_;
};

}  // namespace kestrel::world

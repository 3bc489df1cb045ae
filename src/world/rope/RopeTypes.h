#pragma once
// Small records of the rope data: target kinds, poses, the reference lines
// and outlines of a wall, and the point components of a marker.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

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

/// A point component of a marker (a landing rectangle); what it answers comes with the landing searches.
class LandingRect : public engine::Behaviour {
 public:
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LandingRect(*this));
  }

 private:
  int id_ = -1;
};

}  // namespace kestrel::world

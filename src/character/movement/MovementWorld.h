#pragma once
// What the local character's movement states need of the scene: the obstacle
// in front, the traversal anchor in reach, the rope triggers the character
// stands in with their targets and window objects, the rope exit and window
// entry searches and the spawn of a scene object. The world's classes
// implement these; tests implement them too. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

class ITraversalAnchor;
class LocalCharacterAgent;

/// What the obstacle search found: a climb stands on point0; a vault runs through the three points.
struct ObstacleInfo {
  bool climb = false;
  engine::Vector3 point0;
  engine::Vector3 point1;
  engine::Vector3 point2;
};

/// A low wall or ledge in front of the character.
class IObstacle {
 public:
  virtual ~IObstacle() = default;
  /// The character starts climbing or vaulting it.
  virtual void NotifyUsed() {}
  /// A running character uses it without the button when it needs no button,
  /// or when it allows that now.
  virtual bool RequiresButton() const { return true; }
  virtual bool AllowsRunningUse() const { return false; }
};

/// Finds the obstacle in reach of the character (its position and aim direction); false without one.
class IObstacleSource {
 public:
  virtual ~IObstacleSource() = default;
  virtual bool FindObstacle(const LocalCharacterAgent& agent, IObstacle*& obstacle, ObstacleInfo& info) = 0;
};

/// Finds a traversal anchor in reach and the collider touched; null without one.
class IAnchorSource {
 public:
  virtual ~IAnchorSource() = default;
  virtual const ITraversalAnchor* FindAnchor(const LocalCharacterAgent& agent, const void*& collider) = 0;
};

/// The object of a window a rope target leads into.
class IWindowObject {
 public:
  virtual ~IWindowObject() = default;
  virtual int32_t GetId() const = 0;
  /// Yes: the entry is settled elsewhere and nothing more happens.
  virtual bool IsSettled() const { return false; }
  /// No: the window cannot be entered.
  virtual bool CanEnter() const { return true; }
  virtual void Release() {}
};

/// A rope target component: kind 1 ground, 2 roof, 3 window, 4 railing.
class IRopeTarget {
 public:
  virtual ~IRopeTarget() = default;
  virtual int32_t GetKind() const = 0;
  /// The rope the target belongs to.
  virtual int32_t GetRopeId() const { return 0; }
  virtual int32_t GetTriggerGroup() const { return 0; }
  virtual IWindowObject* GetWindowObject() const { return nullptr; }
  /// The character starts entering through the target.
  virtual void NotifyEntry() {}
};

/// A rope trigger the character stands in.
class IRopeTrigger {
 public:
  virtual ~IRopeTrigger() = default;
  virtual std::vector<IRopeTarget*> GetTargets() const = 0;
  /// Its scene object is gone: the rope search skips it.
  virtual bool IsDestroyed() const { return false; }
  /// The id of the trigger's group (0 without one).
  virtual int32_t GetGroupId() const { return 0; }
  /// The group's cached rope segments the throw keeps (none without a group).
  virtual const void* GetSegments() const { return nullptr; }
  /// A rope is thrown from the trigger.
  virtual void NotifyUsed() {}
};

/// What the rope target search is given.
struct RopeClimbingInput {
  engine::Vector3 position;
  engine::Vector3 direction;
  int32_t triggerGroup = 0;
  IRopeTarget* target = nullptr;
  /// The rope trigger a rope point is searched in.
  IRopeTrigger* trigger = nullptr;
};

/// What a thrown rope holds on: the kind (1 thrown up from the ground, 2 down
/// from a roof, 3 out of a window from inside, 4 from a railing), where it
/// attaches, the wall's normal, the rope's rotation, three points and its height value.
struct RopeTargetResult {
  int32_t kind = 0;
  engine::Vector3 pointA;
  engine::Vector3 pointB;
  engine::Quaternion rotation = engine::Quaternion::identity();
  engine::Vector3 attachPoint;
  engine::Vector3 normal;
  engine::Vector3 pointC;
  float height = 0;
};

/// A window entry found from the rope: the swing-back point, the point inside and the rotation.
struct WindowEntryResult {
  engine::Vector3 point;
  engine::Vector3 secondPoint;
  engine::Quaternion rotation = engine::Quaternion::identity();
};

class IRopeTargetFinder {
 public:
  virtual ~IRopeTargetFinder() = default;
  virtual bool FindTopExit(const RopeClimbingInput& input, engine::Vector3& point) = 0;
  virtual bool FindWindowEntry(const RopeClimbingInput& input, WindowEntryResult& result) = 0;
  /// A rope point in the input's trigger; false (none here) without one.
  virtual bool Find(const RopeClimbingInput& input, RopeTargetResult& result) {
    (void)input, (void)result;
    return false;
  }
  /// Where the throw starts for the three points of a result (here the second).
  virtual engine::Vector3 GetThrowPoint(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c) {
    (void)a, (void)c;
    return b;
  }
};

/// Makes a scene object of a config id at a pose and sends its spawn request.
class ISceneObjectSpawner {
 public:
  virtual ~ISceneObjectSpawner() = default;
  virtual void SpawnAtPose(int32_t configId, const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
};

/// The plane a planar traversal slides in (the world's wall model).
class IPlanarWorld {
 public:
  virtual ~IPlanarWorld() = default;
  /// Where a step from the position ends after sliding along the plane's edges.
  virtual engine::Vector3 Move(const engine::Vector3& position, const engine::Vector3& step) = 0;
  virtual bool Contains(const engine::Vector3& position) const = 0;
};

/// The character's current traversal: its plane, when it has one.
class ITraversalContext {
 public:
  virtual ~ITraversalContext() = default;
  virtual IPlanarWorld* GetPlanarWorld() = 0;
};

/// The scene sources of one local character (none set: nothing is found).
struct MovementWorld {
  IObstacleSource* obstacles = nullptr;
  IAnchorSource* anchors = nullptr;
  IRopeTargetFinder* ropeFinder = nullptr;
  ISceneObjectSpawner* spawner = nullptr;
  /// The traversal the character is in (none: the rope line is the path).
  ITraversalContext* traversal = nullptr;
};

}  // namespace kestrel::character

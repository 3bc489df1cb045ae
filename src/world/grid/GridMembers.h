#pragma once
// What the trigger zones and the volume grid see of each other: a tagged
// member, an observer sampled by points and a volume the grid hands
// observers to.

#include <string>
#include <vector>

#include "engine/Vector.h"

namespace kestrel::world {

class TagList;

/// An object that zones can track.
class ITaggedMember {
 public:
  virtual ~ITaggedMember() = default;
  virtual const std::vector<std::string>& GetTags() const = 0;
  virtual void OnZoneEntered(TagList& zone) = 0;
  virtual void OnZoneExited(TagList& zone) = 0;
};

class IGridObserver;

/// A trigger volume as the grid sees it.
class IGridVolume {
 public:
  virtual ~IGridVolume() = default;
  virtual bool IsStatic() const = 0;
  /// World points whose cell box the volume covers (static volumes only).
  virtual const std::vector<engine::Vector3>& GetPoints() const = 0;
  /// The observer may be tested from now on; the volume keeps it when its tags match.
  virtual void AddObserver(IGridObserver* observer) = 0;
  /// Tests the observer now, firing enter or exit as needed.
  virtual void TestObserver(IGridObserver* observer) = 0;
  /// The observer is going away: keep no reference to it.
  virtual void ForgetObserver(IGridObserver* observer) = 0;
};

/// A tagged member that is sampled by points.
class IGridObserver : public ITaggedMember {
 public:
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Vector3 GetLastPosition() const = 0;
  virtual void SetLastPosition(engine::Vector3 position) = 0;
  /// Null when the observer has no points.
  virtual const std::vector<engine::Vector3>* GetWorldPoints() = 0;
};

}  // namespace kestrel::world

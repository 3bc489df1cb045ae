#pragma once
// The transforms an animator poses, as the pose stream sees them (engine
// internal): index 0 is the animator's own transform, the rest follow in
// hierarchy order with their parent's index and their path below the
// animator. Refresh rebuilds the lists after a change of the hierarchy,
// keeping the rest pose and the bound flag of the transforms it knew.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AnimationStream.h"
#include "engine/Avatar.h"
#include "engine/Object.h"

namespace kestrel::engine {

class AnimationClip;
class Avatar;
class Transform;

namespace detail {

struct PoseEntry {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  Vector3 scale{1, 1, 1};
};

/// A clip curve's target: the entry and the channel component it writes.
struct CurveTarget {
  int entry = -1;
  enum Channel : uint8_t { None, Position, Rotation, Euler, Scale } channel = None;
  uint8_t component = 0;
};

class PoseBinding {
 public:
  explicit PoseBinding(Animator& animator) : animator_(&animator) {}

  Animator& animator() const { return *animator_; }
  /// Rebuilds after a hierarchy change; false when the animator has no transform.
  bool Refresh();
  int count() const { return static_cast<int>(transforms_.size()); }
  /// -1 when the transform is not below the animator.
  int IndexOf(const Transform* transform) const;
  const std::string& PathOf(int index) const { return paths_[static_cast<size_t>(index)]; }
  int ParentOf(int index) const { return parents_[static_cast<size_t>(index)]; }
  void MarkBound(int index);
  /// The curve targets of a clip, one per curve (entries below marked bound).
  const std::vector<CurveTarget>& TargetsOf(const AnimationClip& clip);

  /// Fills a pose: bound entries at rest, the others from the scene.
  void Start(std::vector<PoseEntry>& pose) const;
  /// Writes the bound entries (but the animator's own) to the scene.
  void Write(const std::vector<PoseEntry>& pose) const;
  bool anyBound() const { return anyBound_; }

  // World values of an entry in a pose (through the pose's parents, then the
  // scene above the animator).
  void World(const PoseEntry* pose, int index, Vector3& position, Quaternion& rotation, Vector3& scale) const;
  Vector3 WorldPosition(const PoseEntry* pose, int index) const;
  Quaternion WorldRotation(const PoseEntry* pose, int index) const;
  void SetWorldPosition(PoseEntry* pose, int index, Vector3 position) const;
  void SetWorldRotation(PoseEntry* pose, int index, Quaternion rotation) const;

  /// This evaluation's humanoid inputs and those the last solve had.
  HumanIKInputs inputs;
  HumanIKInputs lastSolve;
  /// The avatar whose bones were marked bound, and when.
  const Avatar* humanBound = nullptr;
  uint64_t humanEpoch = 0;
  /// The rest-pose local direction of each entry that faced the animator's forward.
  Vector3 RestForward(int index) const;
  /// The entry of a humanoid bone as the animator finds it by its mapped name;
  /// -1 when it finds none. Kept per bone while the tree, the avatar and the
  /// name stay the same: a solve asks for its bones every evaluation.
  int HumanIndexOf(HumanBodyBones bone);

 private:
  Animator* animator_;
  uint64_t epoch_ = 0;
  bool anyBound_ = false;
  std::vector<Ref<Transform>> transforms_;
  std::vector<int> parents_;
  std::vector<std::string> paths_;
  std::vector<PoseEntry> rest_;
  std::vector<uint8_t> bound_;
  std::unordered_map<const Transform*, int> index_;
  std::unordered_map<const AnimationClip*, std::vector<CurveTarget>> clips_;
  struct HumanSlot {
    bool known = false;     // found under `name`
    std::string name;
    Ref<Transform> bone;
    int index = -1;
  };
  std::vector<HumanSlot> human_;
  const Avatar* humanCacheAvatar_ = nullptr;
  uint64_t humanCacheEpoch_ = 0;
};

/// The animator's binding, made on first use (engine internal).
PoseBinding* BindingOf(Animator& animator);

}  // namespace detail
}  // namespace kestrel::engine

/*
 * Flattens the transforms under an animator into parallel arrays, so that a pose can be computed
 * on plain local entries and written back to the scene at the end. BindingOf creates or refreshes
 * that listing and has to run before indices are used; Start then fills a pose, stream handles and
 * curve targets address its entries by index, and Write copies the bound ones to their transforms.
 * Scene handles bypass the pose and act on live transforms. For humanoids, RunIKLayer clears the
 * inputs kept on the binding, lets behaviours set goals through the Animator, and has SolveIK bend
 * the pose towards them.
 */
#include "engine/AnimationStream.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"
#include "engine/detail/Guard.h"
#include "engine/detail/PoseBinding.h"
#include "engine/detail/RotationMath.h"

namespace kestrel::engine {

namespace detail {

namespace {
// Lists the subtree in pre-order, so a parent's index is lower than its children's and the
// animator's own transform is entry 0 with parent -1 and an empty path. A root holding Hips, which
// holds Spine, gives the paths "", "Hips" and "Hips/Spine" with parents -1, 0 and 1.
void Collect(Transform* t, int parent, const std::string& path, std::vector<Ref<Transform>>& out,
             std::vector<int>& parents, std::vector<std::string>& paths) {
  const int self = static_cast<int>(out.size());
  out.emplace_back(t);
  parents.push_back(parent);
  paths.push_back(path);
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* c = t->GetChild(i).get();
    if (!c) continue;
    Collect(c, self, path.empty() ? c->name() : path + "/" + c->name(), out, parents, paths);
  }
}

// Whether the subtree under `t` is the one Collect listed: the same
// transforms in the same order, under the same parents, at the same paths.
bool SameTree(Transform* t, int parent, const std::vector<Ref<Transform>>& out, const std::vector<int>& parents,
              const std::vector<std::string>& paths, size_t& at) {
  // `at` counts the transforms visited, in the pre-order Collect uses. A true result only says
  // that the walked transforms match; entries left over at the end of the list show up as `at`
  // being short of its size, which the caller has to check.
  const size_t self = at++;
  if (self >= out.size() || out[self].get() != t || parents[self] != parent) return false;
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* c = t->GetChild(i).get();
    if (!c) continue;
    if (at >= out.size()) return false;
    const std::string& above = paths[self];
    const std::string& name = c->name();
    const std::string& path = paths[at];
    // Compares in place, without building the joined string: "Hips/Spine" matches when its length
    // is 4 + 1 + 5 and the three pieces agree. Children of the root have no slash before their
    // name.
    const bool samePath = above.empty() ? path == name
                                        : path.size() == above.size() + 1 + name.size() &&
                                              path.compare(0, above.size(), above) == 0 && path[above.size()] == '/' &&
                                              path.compare(above.size() + 1, std::string::npos, name) == 0;
    if (!samePath || !SameTree(c, static_cast<int>(self), out, parents, paths, at)) return false;
  }
  return true;
}

// Splits a curve's property into a channel and a component index: "localPosition.y" gives Position
// and 1, "localRotation.w" gives Rotation and 3. A name with another prefix or letter gives a
// default target.
CurveTarget ParseProperty(std::string_view property) {
  CurveTarget t;
  auto component = [&](std::string_view prefix, CurveTarget::Channel channel, std::string_view letters) {
    if (property.size() != prefix.size() + 2 || property.substr(0, prefix.size()) != prefix ||
        property[prefix.size()] != '.')
      return false;
    const size_t at = letters.find(property.back());
    if (at == std::string_view::npos) return false;
    t.channel = channel;
    t.component = static_cast<uint8_t>(at);
    return true;
  };
  if (component("localPosition", CurveTarget::Position, "xyz") ||
      component("localRotation", CurveTarget::Rotation, "xyzw") ||
      component("localEulerAngles", CurveTarget::Euler, "xyz") || component("localScale", CurveTarget::Scale, "xyz"))
    return t;
  return {};
}
}  // namespace

// Brings the listing up to date at the lowest cost that will do: nothing for an unchanged epoch, a
// comparison walk for a changed one, and a rebuild when the subtree differs. Returns false only
// when the animator's transform is gone.
bool PoseBinding::Refresh() {
  Transform* root = animator_->transform().get();
  if (!root) return false;
  const uint64_t epoch = Transform::HierarchyEpoch();
  bool listed = !transforms_.empty() && transforms_[0].get() == root;
  // A destroyed transform makes its Ref false and forces a rebuild, even if the epoch still
  // matches.
  for (size_t i = 0; listed && i < transforms_.size(); ++i) listed = static_cast<bool>(transforms_[i]);
  if (listed && epoch == epoch_) return true;
  // The epoch is the whole scene's: most changes are elsewhere, and a
  // rebuild of an unchanged subtree would list the same entries again.
  size_t walked = 0;
  if (listed && SameTree(root, -1, transforms_, parents_, paths_, walked) && walked == transforms_.size()) {
    clips_.clear();  // as a rebuild does: the curve targets are found again
    // The humanoid bones found stay: the same transforms under the same names.
    epoch_ = epoch;
    return true;
  }
  human_.clear();  // the entries are listed again: the bones are found again
  std::vector<Ref<Transform>> transforms;
  std::vector<int> parents;
  std::vector<std::string> paths;
  Collect(root, -1, "", transforms, parents, paths);
  std::vector<PoseEntry> rest(transforms.size());
  std::vector<uint8_t> bound(transforms.size(), 0);
  std::unordered_map<const Transform*, int> index;
  for (size_t i = 0; i < transforms.size(); ++i) {
    Transform* t = transforms[i].get();
    index[t] = static_cast<int>(i);
    // A transform that was listed before keeps its rest pose and bound flag, because its current
    // local values may already be the output of an animation. The index is keyed by address alone,
    // so the Ref is compared too, in case the address now belongs to another transform.
    auto known = index_.find(t);
    if (known != index_.end() && known->second < static_cast<int>(rest_.size()) &&
        transforms_[static_cast<size_t>(known->second)].get() == t) {
      rest[i] = rest_[static_cast<size_t>(known->second)];
      bound[i] = bound_[static_cast<size_t>(known->second)];
    } else {
      rest[i] = {t->localPosition(), t->localRotation(), t->localScale()};
    }
  }
  // The old arrays are replaced only here, since the loop above still reads rest poses and flags
  // from them.
  transforms_ = std::move(transforms);
  parents_ = std::move(parents);
  paths_ = std::move(paths);
  rest_ = std::move(rest);
  bound_ = std::move(bound);
  index_ = std::move(index);
  // Cached curve targets hold entry indices, which the new listing may have shifted.
  clips_.clear();
  // Entry 0 is left out because it is never bound. Collect lists at least the root, so begin() + 1
  // stays within the vector.
  anyBound_ = std::any_of(bound_.begin() + 1, bound_.end(), [](uint8_t b) { return b != 0; });
  epoch_ = epoch;
  return true;
}

// Gives -1 for a transform outside the listed subtree; callers use the sign as the validity test.
int PoseBinding::IndexOf(const Transform* transform) const {
  auto it = index_.find(transform);
  return it == index_.end() ? -1 : it->second;
}

// Makes an entry one that starts from its rest pose and is written back. Index 0 and the -1 of a
// failed lookup are ignored, so the animator's own transform is not driven through the binding.
void PoseBinding::MarkBound(int index) {
  if (index <= 0 || index >= count()) return;
  bound_[static_cast<size_t>(index)] = 1;
  anyBound_ = true;
}

// Gives one target per curve, in the order of clip.curves(), so the two can be walked side by
// side; a curve with no usable property or no matching path keeps entry -1. The returned reference
// ends when Refresh clears the cache, so it should not be held across a call to BindingOf.
const std::vector<CurveTarget>& PoseBinding::TargetsOf(const AnimationClip& clip) {
  static const std::vector<CurveTarget> kNone;
  if (clip.curves().empty()) return kNone;
  auto it = clips_.find(&clip);
  if (it != clips_.end() && it->second.size() == clip.curves().size()) return it->second;
  std::vector<CurveTarget> targets;
  targets.reserve(clip.curves().size());
  for (const TransformCurve& c : clip.curves()) {
    CurveTarget t = ParseProperty(c.property);
    t.entry = -1;
    // The first entry with the path wins, so of two siblings with the same name only the earlier
    // one is animated. Marking it here is what later makes Write output the curve's result.
    if (t.channel != CurveTarget::None)
      for (int i = 0; i < count(); ++i)
        if (paths_[static_cast<size_t>(i)] == c.path) {
          t.entry = i;
          MarkBound(i);
          break;
        }
    targets.push_back(t);
  }
  return clips_[&clip] = std::move(targets);
}

// Bound entries begin at rest, so a channel that nothing drives this time returns to its rest
// value instead of keeping the last output. Entry 0 and unbound entries take the live local
// values, which lets World compute through them correctly.
void PoseBinding::Start(std::vector<PoseEntry>& pose) const {
  pose.resize(transforms_.size());
  for (size_t i = 0; i < transforms_.size(); ++i) {
    if (i > 0 && bound_[i]) {
      pose[i] = rest_[i];
    } else if (Transform* t = transforms_[i].get()) {
      pose[i] = {t->localPosition(), t->localRotation(), t->localScale()};
    }
  }
}

// Skips entry 0 and unbound entries, so transforms moved by other code keep their values. A pose
// shorter than the listing writes only the entries it has.
void PoseBinding::Write(const std::vector<PoseEntry>& pose) const {
  for (size_t i = 1; i < transforms_.size() && i < pose.size(); ++i) {
    if (!bound_[i]) continue;
    Transform* t = transforms_[i].get();
    if (!t) continue;
    t->SetLocalPositionAndRotation(pose[i].position, pose[i].rotation);
    t->SetLocalScale(pose[i].scale);
  }
}

// Computes an entry's world transform by recursing up to entry 0, which stands on its live scene
// parent or on the identity if it has none. `index` must be a valid entry, as it is not checked.
void PoseBinding::World(const PoseEntry* pose, int index, Vector3& position, Quaternion& rotation,
                        Vector3& scale) const {
  const int parent = parents_[static_cast<size_t>(index)];
  if (parent < 0) {
    position = Vector3::zero();
    rotation = Quaternion::identity();
    scale = Vector3::one();
    if (Transform* t = transforms_[static_cast<size_t>(index)].get())
      if (Transform* above = t->parent().get()) {
        position = above->position();
        rotation = above->rotation();
        scale = above->lossyScale();
      }
  } else {
    World(pose, parent, position, rotation, scale);
  }
  const PoseEntry& e = pose[index];
  // The position comes first because it needs the parent's rotation and scale, which the next two
  // lines overwrite. With a parent at x = 1, scale 2 and no rotation, a local x of 1 lands at 1 +
  // 2 * 1 = 3.
  position = position + Rotate(rotation, Vector3::Scale(scale, e.position));
  rotation = Multiply(rotation, e.rotation);
  scale = Vector3::Scale(scale, e.scale);
}

Vector3 PoseBinding::WorldPosition(const PoseEntry* pose, int index) const {
  Vector3 p, s;
  Quaternion r;
  World(pose, index, p, r, s);
  return p;
}

Quaternion PoseBinding::WorldRotation(const PoseEntry* pose, int index) const {
  Vector3 p, s;
  Quaternion r;
  World(pose, index, p, r, s);
  return r;
}

namespace {
// A zero scale on an axis gives 0 there instead of an infinity or NaN that would spread through
// the pose.
Vector3 Divide(Vector3 v, Vector3 s) {
  auto d = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

// Turns a world position into the entry's local one by undoing the parent's transform. Only this
// entry changes; its descendants follow because theirs are relative to it.
void PoseBinding::SetWorldPosition(PoseEntry* pose, int index, Vector3 position) const {
  Vector3 p, s;
  Quaternion r;
  const int parent = parents_[static_cast<size_t>(index)];
  if (parent >= 0) {
    World(pose, parent, p, r, s);
  } else {
    // The animator's own entry: relative to the scene above it.
    World(pose, index, p, r, s);
    // World included the entry itself, so its own part is taken off again: rotation, then scale,
    // then position, which needs the first two already restored. With an unrotated, unscaled scene
    // parent at x = 10 and a local x of 2, World gives 12 and p becomes 10; a wanted 15 is then
    // stored as 5.
    const PoseEntry& e = pose[index];
    r = r * Quaternion::Inverse(e.rotation);
    s = Divide(s, e.scale);
    p = p - r * Vector3::Scale(s, e.position);
  }
  pose[index].position = Divide(Quaternion::Inverse(r) * (position - p), s);
}

void PoseBinding::SetWorldRotation(PoseEntry* pose, int index, Quaternion rotation) const {
  Vector3 p, s;
  Quaternion r;
  const int parent = parents_[static_cast<size_t>(index)];
  if (parent >= 0) {
    World(pose, parent, p, r, s);
  } else {
    World(pose, index, p, r, s);
    // Removes the entry's own rotation, leaving that of the scene above the animator.
    r = r * Quaternion::Inverse(pose[index].rotation);
  }
  // Normalizing keeps rounding errors from building up when a solver turns the same bone several
  // times.
  pose[index].rotation = Quaternion::Normalize(Quaternion::Inverse(r) * rotation);
}

// Finds the direction, in the bone's own axes, that pointed along the animator's forward at rest.
// Bones may be modelled with arbitrary axes, so Look turns this vector by the bone's current
// rotation to learn where it faces. The loop stops before entry 0, which keeps the animator's own
// rotation out of the result.
Vector3 PoseBinding::RestForward(int index) const {
  // World rotations of the rest pose, relative to the animator.
  Quaternion world = Quaternion::identity();
  for (int i = index; i > 0; i = parents_[static_cast<size_t>(i)]) world = rest_[static_cast<size_t>(i)].rotation * world;
  return Quaternion::Inverse(world) * Vector3::forward();
}

// Looks a bone up through a cache with one slot per bone, and gives -1 for a non-human animator,
// an out-of-range bone or one outside the listing. The name search behind it walks the subtree, so
// repeated calls from the solver depend on the cache being kept.
int PoseBinding::HumanIndexOf(HumanBodyBones bone) {
  const Avatar* avatar = animator_->isHuman() ? animator_->avatar().get() : nullptr;
  const auto slot = static_cast<size_t>(bone);
  constexpr auto kBones = static_cast<size_t>(HumanBodyBones::LastBone);
  if (!avatar || slot >= kBones) return -1;
  const uint64_t epoch = Transform::HierarchyEpoch();
  // A change elsewhere in the scene keeps them: the listing, checked against
  // this epoch's tree, is the same (a changed one was listed again and cleared them).
  if (avatar != humanCacheAvatar_ || human_.size() != kBones || (epoch != humanCacheEpoch_ && epoch != epoch_)) {
    human_.assign(kBones, HumanSlot{});
    humanCacheAvatar_ = avatar;
    humanCacheEpoch_ = epoch;
  }
  HumanSlot& h = human_[slot];
  const std::string_view name = avatar->GetHumanBoneName(bone);
  // A found bone stands while it is there under the same name; one not found
  // is looked for again (a rename does not change the tree's epoch).
  if (h.known && h.name == name) {
    if (Transform* t = h.bone.get(); t && t->name() == name) return h.index;
  }
  Ref<Transform> t = animator_->GetBoneTransform(bone);
  const int index = t ? IndexOf(t.get()) : -1;
  h.known = index >= 0;
  // `name` is only a view, so the slot stores its own copy to compare against later.
  h.name.assign(name);
  h.bone = t;
  h.index = index;
  return index;
}

// Entry point for code that needs the animator's binding: creates it on first use, refreshes it,
// and returns null when the animator has no transform.
PoseBinding* BindingOf(Animator& animator) {
  if (!animator.pose_) animator.pose_ = std::make_shared<PoseBinding>(animator);
  PoseBinding* b = animator.pose_.get();
  if (!b->Refresh()) return nullptr;
  // A humanoid's bones are always posed by its animator.
  const Avatar* avatar = animator.isHuman() ? animator.avatar().get() : nullptr;
  // Runs once per avatar and epoch. It has to follow Refresh, because the marks are made by entry
  // index and a rebuild may have listed bones that were not there before.
  if (avatar && (avatar != b->humanBound || b->humanEpoch != Transform::HierarchyEpoch())) {
    for (int bone = 0; bone < static_cast<int>(HumanBodyBones::LastBone); ++bone)
      if (const int index = b->HumanIndexOf(static_cast<HumanBodyBones>(bone)); index >= 0) b->MarkBound(index);
    b->humanBound = avatar;
    b->humanEpoch = Transform::HierarchyEpoch();
  }
  return b;
}

}  // namespace detail

using detail::PoseBinding;
using detail::PoseEntry;

// Animator's humanoid side.

namespace {
// Depth-first search that starts with `t` itself; where several transforms share the name, the
// first in pre-order is taken.
Transform* FindNamed(Transform* t, std::string_view name) {
  if (t->name() == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* c = t->GetChild(i).get())
      if (Transform* found = FindNamed(c, name)) return found;
  return nullptr;
}
}  // namespace

Ref<Transform> Animator::GetBoneTransform(HumanBodyBones bone) const {
  if (!isHuman()) return nullptr;
  std::string_view name = avatar_->GetHumanBoneName(bone);
  Transform* root = transform().get();
  if (name.empty() || !root) return nullptr;
  return Ref<Transform>(FindNamed(root, name));
}

// Marks the transform bound so that values set through the handle reach the scene in Write. For a
// transform outside the subtree the mark is ignored, and the handle returned fails its validity
// check.
TransformStreamHandle Animator::BindStreamTransform(Transform& transform) {
  if (PoseBinding* b = detail::BindingOf(*this)) b->MarkBound(b->IndexOf(&transform));
  return TransformStreamHandle(Ref<Animator>(this), Ref<Transform>(&transform));
}

TransformSceneHandle Animator::BindSceneTransform(Transform& transform) {
  return TransformSceneHandle(Ref<Animator>(this), Ref<Transform>(&transform));
}

// Returns a default record until the animator has a binding; afterwards it holds what SolveIK last
// recorded.
HumanIKInputs Animator::lastHumanIK() const { return pose_ ? pose_->lastSolve : HumanIKInputs{}; }

namespace {
/// The humanoid stream of the running IK pass, or an invalid one (logged once).
AnimationHumanStream PassStream(const AnimationStream& stream, bool& logged, const Animator& animator) {
  // Outside a pass `ikStream_` is an empty stream, so this human stream has no inputs and the
  // setters called on it do nothing. The flag belongs to the animator, so each one warns at most
  // once.
  AnimationHumanStream human = stream.AsHuman();
  if (!human.isValid() && !logged) {
    logged = true;
    Debug::LogWarning("Animator " + animator.name() + ": IK goals are set only inside OnAnimatorIK of a humanoid");
  }
  return human;
}
}  // namespace

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
  PassStream(ikStream_, ikOutsideLogged_, *this).SetGoalPosition(goal, position);
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
  PassStream(ikStream_, ikOutsideLogged_, *this).SetGoalRotation(goal, rotation);
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  PassStream(ikStream_, ikOutsideLogged_, *this).SetGoalWeightPosition(goal, weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  PassStream(ikStream_, ikOutsideLogged_, *this).SetGoalWeightRotation(goal, weight);
}
void Animator::SetLookAtPosition(Vector3 position) {
  PassStream(ikStream_, ikOutsideLogged_, *this).SetLookAtPosition(position);
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  AnimationHumanStream human = PassStream(ikStream_, ikOutsideLogged_, *this);
  human.SetLookAtBodyWeight(weight * bodyWeight);
  human.SetLookAtHeadWeight(weight * headWeight);
  human.SetLookAtEyesWeight(weight * eyesWeight);
  human.SetLookAtClampWeight(clampWeight);
}

// Runs one layer's IK pass: collects goals from the behaviours, then solves them into the stream's
// pose. Returns false only if a callback destroyed this animator, in which case the caller must
// not touch it again; having nothing to do counts as true.
bool Animator::RunIKLayer(const AnimationStream& stream, int layer) {
  GameObject* object = gameObject().get();
  if (!object || !stream.binding_) return true;
  // Goals from an earlier layer or frame are dropped, so each pass solves only what its own
  // callbacks set.
  stream.binding_->inputs = HumanIKInputs{};
  // A callback may destroy the animator, and `this` cannot tell. The Ref is tested after the loop,
  // before any member is used again.
  Ref<Animator> self(this);
  ikStream_ = stream;
  for (const Ref<Behaviour>& b : object->GetComponents<Behaviour>())
    if (Behaviour* behaviour = b.get(); behaviour && behaviour->isActiveAndEnabled())
      detail::Guarded(behaviour, [&] { behaviour->OnAnimatorIK(layer); });
  if (!self) return false;
  // Closes the pass, so later calls to the SetIK methods warn instead of changing inputs.
  ikStream_ = AnimationStream();
  stream.AsHuman().SolveIK();
  return true;
}

// Bit i stands for layer i, so IK on layers 0 and 2 gives 5. The mask has 32 bits, and layers past
// that are not reported; a controller of another type gives 0.
uint32_t Animator::IKPassLayers() const {
  const auto* controller = dynamic_cast<const AnimatorController*>(runtimeAnimatorController().get());
  uint32_t layers = 0;
  if (!controller) return 0;
  for (size_t i = 0; i < controller->layers().size() && i < 32; ++i)
    if (controller->layers()[i].iKPass) layers |= 1u << i;
  return layers;
}

// Streams.

bool AnimationStream::isHumanStream() const { return binding_ && binding_->animator().isHuman(); }

// Hands an empty stream to a non-human, so callers always get an object: its setters do nothing
// and its getters return defaults.
AnimationHumanStream AnimationStream::AsHuman() const {
  return AnimationHumanStream(isHumanStream() ? *this : AnimationStream());
}

Animator* AnimationStream::animator() const { return binding_ ? &binding_->animator() : nullptr; }

// Resolves the handle anew on each use, because a rebuilt listing can move the transform to
// another index. A stream of a different animator, a destroyed transform or one no longer in the
// subtree gives -1.
int TransformStreamHandle::Index(const AnimationStream& stream) const {
  if (!stream.binding_ || animator_.get() != &stream.binding_->animator()) return -1;
  Transform* t = transform_.get();
  return t ? stream.binding_->IndexOf(t) : -1;
}

bool TransformStreamHandle::IsValid(const AnimationStream& stream) const { return Index(stream) >= 0; }

// Turns a failed lookup into an exception, so that -1 never indexes the pose.
int TransformStreamHandle::Require(const AnimationStream& stream) const {
  const int i = Index(stream);
  if (i < 0) throw std::invalid_argument("The TransformStreamHandle is not valid for this stream");
  return i;
}

// Computed from the pose entries, so it sees changes made earlier in the same stream, which the
// transform itself does not show until Write.
Vector3 TransformStreamHandle::GetPosition(const AnimationStream& stream) const {
  return stream.binding_->WorldPosition(stream.pose_, Require(stream));
}

void TransformStreamHandle::SetPosition(const AnimationStream& stream, Vector3 position) const {
  stream.binding_->SetWorldPosition(stream.pose_, Require(stream), position);
}

Quaternion TransformStreamHandle::GetRotation(const AnimationStream& stream) const {
  return stream.binding_->WorldRotation(stream.pose_, Require(stream));
}

void TransformStreamHandle::SetRotation(const AnimationStream& stream, Quaternion rotation) const {
  stream.binding_->SetWorldRotation(stream.pose_, Require(stream), rotation);
}

// Local values are the entries themselves, so the local accessors need no walk up the parents.
Vector3 TransformStreamHandle::GetLocalPosition(const AnimationStream& stream) const {
  return stream.pose_[Require(stream)].position;
}
void TransformStreamHandle::SetLocalPosition(const AnimationStream& stream, Vector3 position) const {
  stream.pose_[Require(stream)].position = position;
}
Quaternion TransformStreamHandle::GetLocalRotation(const AnimationStream& stream) const {
  return stream.pose_[Require(stream)].rotation;
}
void TransformStreamHandle::SetLocalRotation(const AnimationStream& stream, Quaternion rotation) const {
  stream.pose_[Require(stream)].rotation = rotation;
}
Vector3 TransformStreamHandle::GetLocalScale(const AnimationStream& stream) const {
  return stream.pose_[Require(stream)].scale;
}
void TransformStreamHandle::SetLocalScale(const AnimationStream& stream, Vector3 scale) const {
  stream.pose_[Require(stream)].scale = scale;
}

// The stream plays no part here: the handle is valid while both the animator and the transform
// exist.
bool TransformSceneHandle::IsValid(const AnimationStream&) const { return animator_ && transform_; }

Transform& TransformSceneHandle::Require(const AnimationStream& stream) const {
  Transform* t = transform_.get();
  if (!t || !IsValid(stream)) throw std::invalid_argument("The TransformSceneHandle is not valid");
  return *t;
}

// These accessors read and write the live transform at once. They do not see values that are so
// far only in the stream's pose, and their changes need no Write.
Vector3 TransformSceneHandle::GetPosition(const AnimationStream& s) const { return Require(s).position(); }
void TransformSceneHandle::SetPosition(const AnimationStream& s, Vector3 p) const { Require(s).SetPosition(p); }
Quaternion TransformSceneHandle::GetRotation(const AnimationStream& s) const { return Require(s).rotation(); }
void TransformSceneHandle::SetRotation(const AnimationStream& s, Quaternion q) const { Require(s).SetRotation(q); }
Vector3 TransformSceneHandle::GetLocalPosition(const AnimationStream& s) const { return Require(s).localPosition(); }
void TransformSceneHandle::SetLocalPosition(const AnimationStream& s, Vector3 p) const {
  Require(s).SetLocalPosition(p);
}
Quaternion TransformSceneHandle::GetLocalRotation(const AnimationStream& s) const {
  return Require(s).localRotation();
}
void TransformSceneHandle::SetLocalRotation(const AnimationStream& s, Quaternion q) const {
  Require(s).SetLocalRotation(q);
}

// The humanoid stream.

HumanIKInputs* AnimationHumanStream::Inputs() const { return stream_.binding_ ? &stream_.binding_->inputs : nullptr; }

namespace {
// Gives null for missing inputs and for a goal outside the four slots, which lets each accessor
// below cover both cases with one test.
HumanIKInputs::Goal* GoalOf(HumanIKInputs* in, AvatarIKGoal goal) {
  const int i = static_cast<int>(goal);
  return in && i >= 0 && i < 4 ? &in->goals[i] : nullptr;
}
// Limits a weight to 0..1, so 1.5 is stored as 1 and -0.2 as 0; the lerps in the solver rely on
// that range.
float Unit(float w) { return std::clamp(w, 0.0f, 1.0f); }
}  // namespace

Vector3 AnimationHumanStream::GetGoalPosition(AvatarIKGoal goal) const {
  auto* g = GoalOf(Inputs(), goal);
  return g ? g->position : Vector3::zero();
}
void AnimationHumanStream::SetGoalPosition(AvatarIKGoal goal, Vector3 position) {
  if (auto* g = GoalOf(Inputs(), goal)) g->position = position;
}
Quaternion AnimationHumanStream::GetGoalRotation(AvatarIKGoal goal) const {
  auto* g = GoalOf(Inputs(), goal);
  return g ? g->rotation : Quaternion::identity();
}
void AnimationHumanStream::SetGoalRotation(AvatarIKGoal goal, Quaternion rotation) {
  if (auto* g = GoalOf(Inputs(), goal)) g->rotation = rotation;
}
float AnimationHumanStream::GetGoalWeightPosition(AvatarIKGoal goal) const {
  auto* g = GoalOf(Inputs(), goal);
  return g ? g->positionWeight : 0.0f;
}
void AnimationHumanStream::SetGoalWeightPosition(AvatarIKGoal goal, float weight) {
  if (auto* g = GoalOf(Inputs(), goal)) g->positionWeight = Unit(weight);
}
float AnimationHumanStream::GetGoalWeightRotation(AvatarIKGoal goal) const {
  auto* g = GoalOf(Inputs(), goal);
  return g ? g->rotationWeight : 0.0f;
}
void AnimationHumanStream::SetGoalWeightRotation(AvatarIKGoal goal, float weight) {
  if (auto* g = GoalOf(Inputs(), goal)) g->rotationWeight = Unit(weight);
}
void AnimationHumanStream::SetLookAtPosition(Vector3 position) {
  if (auto* in = Inputs()) {
    in->lookAtPosition = position;
    // Zero is a legitimate point to look at, so this flag, not the position, tells SolveIK that a
    // target was given.
    in->lookAtSet = true;
  }
}
void AnimationHumanStream::SetLookAtClampWeight(float w) {
  if (auto* in = Inputs()) in->lookAtClampWeight = Unit(w);
}
void AnimationHumanStream::SetLookAtBodyWeight(float w) {
  if (auto* in = Inputs()) in->lookAtBodyWeight = Unit(w);
}
void AnimationHumanStream::SetLookAtHeadWeight(float w) {
  if (auto* in = Inputs()) in->lookAtHeadWeight = Unit(w);
}
void AnimationHumanStream::SetLookAtEyesWeight(float w) {
  if (auto* in = Inputs()) in->lookAtEyesWeight = Unit(w);
}

namespace {
// Solves directly on the pose entries. World positions and rotations are recomputed at each call,
// so every step sees the turns made before it, and the order of steps matters.
struct Solver {
  PoseBinding& b;
  PoseEntry* pose;

  int Bone(HumanBodyBones bone) const { return b.HumanIndexOf(bone); }
  Vector3 Position(int i) const { return b.WorldPosition(pose, i); }
  Quaternion Rotation(int i) const { return b.WorldRotation(pose, i); }
  // Multiplying on the left applies the turn about world axes, with the bone's position as pivot;
  // everything below the bone swings with it.
  void Turn(int i, Quaternion worldTurn) const { b.SetWorldRotation(pose, i, worldTurn * Rotation(i)); }

  // Two-bone solve: first bends the elbow until the hand is at the right distance from the
  // shoulder, then swings the whole arm so the hand lies in the target's direction. If any of the
  // three bones is missing, the arm is left alone.
  void Arm(HumanBodyBones upper, HumanBodyBones lower, HumanBodyBones hand, const HumanIKInputs::Goal& goal) const {
    const int a = Bone(upper), m = Bone(lower), e = Bone(hand);
    if (a < 0 || m < 0 || e < 0) return;
    if (goal.positionWeight > 0) {
      const Vector3 pa = Position(a), pm = Position(m), pe = Position(e);
      // The weight moves the target and not the result: at 0.5 the arm reaches fully for the point
      // halfway between the hand and the goal.
      const Vector3 target = Vector3::Lerp(pe, goal.position, goal.positionWeight);
      const Vector3 ab = pm - pa, bc = pe - pm;
      const float lab = ab.magnitude(), lbc = bc.magnitude();
      const Vector3 axis = Vector3::Cross(ab, bc);
      // A straight arm or a zero-length bone has no plane to bend in and would divide by zero or
      // normalize a null vector. The bend is skipped then, and only the swing below applies.
      if (lab > 1e-6f && lbc > 1e-6f && axis.magnitude() > 1e-6f) {
        auto angle = [&](float across) {
          // Law of cosines for the inner elbow angle at a given shoulder-to-hand distance. With
          // both bones 1 long, a distance of 1 gives 60 degrees. A target out of reach, say at 3,
          // gives a cosine of -3.5, which the clamp makes -1: a straight arm.
          return std::acos(std::clamp((lab * lab + lbc * lbc - across * across) / (2 * lab * lbc), -1.0f, 1.0f));
        };
        // A positive bend closes the elbow: going from 120 to 60 degrees turns the lower arm by 60
        // about the axis of its present plane, so the elbow keeps pointing the same way.
        const float bend = angle((pe - pa).magnitude()) - angle((target - pa).magnitude());
        Turn(m, Quaternion::AngleAxis(bend * Mathf::Rad2Deg, axis.normalized()));
      }
      // The hand is read again because the elbow turn has moved it; the old `pe` would aim the arm
      // wrongly.
      Turn(a, Quaternion::FromToRotation(Position(e) - pa, target - pa));
    }
    // A zero rotation (a goal never set) sets no rotation.
    if (goal.rotationWeight > 0 && Quaternion::Dot(goal.rotation, goal.rotation) > 1e-12f)
      b.SetWorldRotation(pose, e, Quaternion::Lerp(Rotation(e), goal.rotation, goal.rotationWeight));
  }

  // Turns a bone so that its rest-pose front points at a world position, held within a cone around
  // where it now faces and scaled by the weight.
  void Look(int i, Vector3 point, float weight, float clamp) const {
    if (i < 0 || weight <= 0) return;
    const Vector3 facing = Rotation(i) * b.RestForward(i);
    const Vector3 wanted = point - Position(i);
    // A point on the bone itself gives no direction to turn to.
    if (wanted.magnitude() < 1e-6f) return;
    // A clamp of 0 allows 180 degrees, 0.5 allows 90, and 1 allows no turn.
    const float limit = (1 - clamp) * 180.0f;
    const float angle = Vector3::Angle(facing, wanted);
    // Past the limit, the bone goes only that far along the arc: for a target at 120 degrees and a
    // limit of 90, three quarters of the way. The division is reached only when `angle` exceeds
    // the limit, so it is not by zero.
    const Vector3 toward = angle <= limit ? wanted.normalized() : Vector3::Slerp(facing, wanted.normalized(), limit / angle);
    Turn(i, Quaternion::Slerp(Quaternion::identity(), Quaternion::FromToRotation(facing, toward), weight));
  }
};
}  // namespace

// Applies the collected inputs to the pose and records them for lastHumanIK. A stream without
// inputs is left untouched.
void AnimationHumanStream::SolveIK() {
  HumanIKInputs* in = Inputs();
  if (!in) return;
  PoseBinding& b = *stream_.binding_;
  Solver s{b, stream_.pose_};
  s.Arm(HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand,
        in->goals[static_cast<int>(AvatarIKGoal::LeftHand)]);
  s.Arm(HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand,
        in->goals[static_cast<int>(AvatarIKGoal::RightHand)]);
  if (in->lookAtSet) {
    int chest = s.Bone(HumanBodyBones::UpperChest);
    // Avatars may lack the upper chest, so the body turn falls back to the chest and then the
    // spine; with none of them, Look receives -1 and returns.
    if (chest < 0) chest = s.Bone(HumanBodyBones::Chest);
    if (chest < 0) chest = s.Bone(HumanBodyBones::Spine);
    s.Look(chest, in->lookAtPosition, in->lookAtBodyWeight, in->lookAtClampWeight);
    // The head follows the chest because it is carried by it: its facing is measured after the
    // body's turn, so it covers only the angle that remains.
    s.Look(s.Bone(HumanBodyBones::Head), in->lookAtPosition, in->lookAtHeadWeight, in->lookAtClampWeight);
  }
  // Copying the inputs overwrites the whole record, so the running count is saved first and put
  // back one higher.
  const int solves = b.lastSolve.solveCount;
  b.lastSolve = *in;
  b.lastSolve.solveCount = solves + 1;
}

}  // namespace kestrel::engine

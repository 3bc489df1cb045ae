/*
 * Tracks members that share a tag with the zone and reports when one crosses its border. The grid
 * offers observers through AddObserver, which fills tracked_, and tests them through TestObserver,
 * which runs Evaluate, the shape's containment test and Apply. inside_ remembers the last result,
 * so Apply can tell a change from a repeat. Both collections hold plain pointers, so a member must
 * be forgotten before it is destroyed.
 */
#include "world/grid/TagList.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "world/grid/ZoneRegistry.h"
#include "world/grid/VolumeGrid.h"

namespace kestrel::world {

void TagList::AddTag(const std::string& tag) {
  if (std::find(tags_.begin(), tags_.end(), tag) == tags_.end()) tags_.push_back(tag);
}

void TagList::TryTrack(ITaggedMember* member) {
  if (member == nullptr || IsTracked(member)) return;
  // One shared tag is enough, and tags are compared only here: a tag added to a member later has
  // no effect until the member is offered again.
  for (const std::string& tag : member->GetTags()) {
    if (std::find(tags_.begin(), tags_.end(), tag) != tags_.end()) {
      tracked_.push_back(member);
      return;
    }
  }
}

void TagList::Untrack(ITaggedMember* member) {
  tracked_.erase(std::remove(tracked_.begin(), tracked_.end(), member), tracked_.end());
  inside_.erase(member);
}

bool TagList::IsTracked(const ITaggedMember* member) const {
  return std::find(tracked_.begin(), tracked_.end(), member) != tracked_.end();
}

bool TagList::IsInside(const ITaggedMember* member) const {
  return inside_.count(const_cast<ITaggedMember*>(member)) != 0;
}

engine::Vector3 TagList::ZonePosition() const {
  return cachedTransform_ ? cachedTransform_->position() : engine::Vector3();
}

bool TagList::Evaluate(ITaggedMember* member, float x, float y, float z) {
  if (member == nullptr) return false;
  engine::Vector3 position = ZonePosition();
  if (!alwaysEvaluate && position == lastPosition_) {
    lastPosition_ = position;
    return false;
  }
  lastPosition_ = position;
  if (!IsTracked(member)) return false;
  return Apply(member, ContainsPoint(x, y, z));
}

bool TagList::Evaluate(ITaggedMember* member) {
  if (member == nullptr) return false;
  lastPosition_ = ZonePosition();
  if (!IsTracked(member)) return false;
  return Apply(member, ContainsObject(member));
}

bool TagList::ContainsObject(ITaggedMember* member) {
  auto* observer = dynamic_cast<IGridObserver*>(member);
  const std::vector<engine::Vector3>* points = observer ? observer->GetWorldPoints() : nullptr;
  if (points == nullptr) return false;
  for (const engine::Vector3& p : *points) {
    if (ContainsPoint(p.x, p.y, p.z)) return true;
  }
  return false;
}

// Calls out only on a change, with inside_ already updated so that IsInside is right within the
// callbacks. For results in, in, out, out it notifies on the first and third and returns true on
// the first alone.
bool TagList::Apply(ITaggedMember* member, bool in) {
  if (in) {
    if (!inside_.insert(member).second) return false;
    Log::Info("zone " + gameObject()->name() + ": an observer entered (" + std::to_string(inside_.size()) + " inside)");
    OnMemberEnter(member);
    member->OnZoneEntered(*this);
    return true;
  }
  if (inside_.erase(member) == 0) return false;
  Log::Info("zone " + gameObject()->name() + ": an observer left (" + std::to_string(inside_.size()) + " inside)");
  OnMemberExit(member);
  member->OnZoneExited(*this);
  return false;
}

void TagList::AddObserver(IGridObserver* observer) { TryTrack(observer); }

void TagList::TestObserver(IGridObserver* observer) {
  // OnDisable leaves the zone in the grid, so a disabled zone can still be asked and must ignore
  // the test.
  if (!isActiveAndEnabled()) return;
  Evaluate(observer);
}

void TagList::ForgetObserver(IGridObserver* observer) { Untrack(observer); }

void TagList::Awake() { cachedTransform_ = transform(); }

void TagList::Refresh() { cachedTransform_ = transform(); }

void TagList::Release() {
  tags_.clear();
  tags_.shrink_to_fit();
  inside_.clear();
  tracked_.clear();
  tracked_.shrink_to_fit();
}

void TagList::Start() {
  if (target) SetTarget(target);
  Setup();
}

void TagList::OnEnable() {
  // Setup comes first so that a static zone has its grid points before AddVolume. Start calls it
  // too, so an override must bear repetition.
  Setup();
  ZoneRegistry::GetInstance().Register(this);
  VolumeGrid::GetInstance().AddVolume(this);
}

void TagList::OnDisable() {
  // No exit calls are made. tracked_ stays, so a member still inside is reported as entering again
  // at its first test after enabling.
  inside_.clear();
  ZoneRegistry::GetInstance().Unregister(this);
}

void TagList::OnDestroy() {
  // Also reached without a disable first when the object was inactive; the registry must never keep a dead zone.
  ZoneRegistry::GetInstance().Unregister(this);
  VolumeGrid::GetInstance().RemoveVolume(this);
  Release();
}

}  // namespace kestrel::world

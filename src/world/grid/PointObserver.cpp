/*
 * Gives the volume grid an object's sample points in world space and passes zone entries and exits
 * on to its listeners. Awake finds the tags and transform, places the points and registers with
 * the grid; from then on GetWorldPoints refreshes the points on the first request of a frame.
 * OnDestroy leaves the grid first and then drops the data.
 */
#include "world/grid/PointObserver.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "world/grid/VolumeGrid.h"

namespace kestrel::world {

namespace {
const std::vector<std::string>& NoTags() {
  static const std::vector<std::string> none;
  return none;
}
}  // namespace

// tags_ is null once OnDestroy has run; the static empty list keeps the returned reference valid.
const std::vector<std::string>& ObserverTagSet::Tags() const { return tags_ ? *tags_ : NoTags(); }

void ObserverTagSet::AddTag(const std::string& tag) {
  if (!tags_) return;
  if (std::find(tags_->begin(), tags_->end(), tag) == tags_->end()) tags_->push_back(tag);
}

void ObserverTagSet::OnDestroy() {
  if (tags_) tags_->clear();
  tags_.reset();
}

PointObserver::PointObserver()
    : localPoints_(std::make_unique<std::vector<engine::Vector3>>()),
      worldPoints_(std::make_unique<std::vector<engine::Vector3>>()),
      enterEvent_(std::make_unique<VolumeEvent>()),
      exitEvent_(std::make_unique<VolumeEvent>()) {}

// Copies only the local points besides the base. Callbacks, events, last position and transform
// start fresh, and the copy registers with the grid in its own Awake.
PointObserver::PointObserver(const PointObserver& other)
    : engine::Behaviour(other),
      localPoints_(std::make_unique<std::vector<engine::Vector3>>(
          other.localPoints_ ? *other.localPoints_ : std::vector<engine::Vector3>())),
      worldPoints_(std::make_unique<std::vector<engine::Vector3>>()),
      enterEvent_(std::make_unique<VolumeEvent>()),
      exitEvent_(std::make_unique<VolumeEvent>()) {}

const std::vector<std::string>& PointObserver::GetTags() const {
  return tagSet_ ? tagSet_->Tags() : NoTags();
}

void PointObserver::AddPoint(engine::Vector3 localPoint) {
  if (!localPoints_ || !worldPoints_) return;
  localPoints_->push_back(localPoint);
  engine::Transform* t = cachedTransform_ ? cachedTransform_.get() : transform().get();
  worldPoints_->push_back(t ? t->position() + t->rotation() * localPoint : localPoint);
}

engine::Vector3 PointObserver::GetPosition() const {
  if (engine::Transform* t = cachedTransform_.get()) return t->position();
  return lastPosition_;
}

void PointObserver::RecomputeWorldPoints() {
  engine::Transform* t = cachedTransform_.get();
  if (!t) return;
  const engine::Vector3 position = t->position();
  const engine::Quaternion rotation = t->rotation();
  worldPoints_->resize(localPoints_->size());
  // Scale is not applied: with no rotation, a position of (10, 0, 0) and a local point (0, 2, 0)
  // give (10, 2, 0) whatever the object's scale.
  for (size_t i = 0; i < localPoints_->size(); ++i) (*worldPoints_)[i] = position + rotation * (*localPoints_)[i];
}

const std::vector<engine::Vector3>* PointObserver::GetWorldPoints() {
  if (!localPoints_ || !worldPoints_) return nullptr;
  const int frame = engine::Time::frameCount();
  if (frame != lastPointFrame_) {
    // A move later in the same frame shows up only in the next frame's points.
    lastPointFrame_ = frame;
    RecomputeWorldPoints();
  }
  return worldPoints_.get();
}

void PointObserver::OnZoneEntered(TagList& zone) {
  if (enterCallback_) enterCallback_(&zone);
  if (enterEvent_) enterEvent_->Invoke(&zone);
}

void PointObserver::OnZoneExited(TagList& zone) {
  if (exitCallback_) exitCallback_(&zone);
  if (exitEvent_) exitEvent_->Invoke(&zone);
}

void PointObserver::Awake() {
  tagSet_ = gameObject()->GetComponent<ObserverTagSet>();
  if (!tagSet_) Log::Error("PointObserver: no ObserverTagSet on \"" + gameObject()->name() + "\"; it has no tags");
  cachedTransform_ = transform();
  // Points added before waking had no transform to place them.
  RecomputeWorldPoints();
  lastPointFrame_ = engine::Time::frameCount();
  awake_ = true;
  // Registered last, because a volume handed this observer reads its tags at once to decide
  // whether to track it.
  VolumeGrid::GetInstance().AddObserver(this);
}

void PointObserver::OnDestroy() {
  // Zones hold plain pointers to the observer, so they must drop it now; one that never woke was
  // never registered here.
  if (awake_) VolumeGrid::GetInstance().ForgetObserver(this);
  awake_ = false;
  localPoints_.reset();
  worldPoints_.reset();
  tagSet_ = nullptr;
  cachedTransform_ = nullptr;
  enterCallback_ = nullptr;
  exitCallback_ = nullptr;
}

}  // namespace kestrel::world

/*
 * Keeps the lists that tie a level's rope data together: the registry lists areas, each area its
 * markers, and each marker its landing rects. An area prepares its container and joins the
 * registry at Awake; a marker at Start looks two levels up for its area and hands itself to
 * RegisterChild, where each override casts to the one marker type it accepts. All lists settle ids
 * through AssignId, so an item has its final id before it is named and listed. The static lookups
 * go through the current registry.
 */
#include "world/rope/RopeArea.h"

#include <algorithm>
#include <string>

#include "battle/util/BoundsVolume.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/physics/Collider.h"
#include "world/queries/HalfEdgeMesh.h"
#include "world/rope/RopeTarget.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world {

using engine::Ref;
using engine::Transform;

namespace {

// The area classes by kind, with their object names and name prefixes.
struct AreaKind {
  int kind;
  const char* objectName;
  const char* prefix;
};
constexpr AreaKind kAreaKinds[] = {{1, "RopeWall", "RopeWall_"}, {3, "LandingArea", "LandingArea_"},
                                   {4, "PointArea", "PointArea_"}};

// A kind without a row, such as 2, gives null; CreateArea then makes nothing and NameArea leaves
// the name as it is.
const AreaKind* KindOf(int kind) {
  for (const AreaKind& k : kAreaKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

// Looking by name first reuses a container that already stands in the scene, along with the
// markers under it.
Ref<Transform> FindOrCreateChild(const Ref<Transform>& parent, const char* name) {
  Ref<Transform> child = parent->Find(name);
  return child ? child : SceneObjects::CreateChild(parent, name);
}

// The area of the parent of a marker's parent.
Ref<RopeArea> GrandparentArea(const engine::Component& c) {
  Ref<Transform> parent = c.transform()->parent();
  Ref<Transform> grand = parent ? parent->parent() : Ref<Transform>();
  return grand ? grand->gameObject()->GetComponent<RopeArea>() : Ref<RopeArea>();
}

template <class M>
bool IdListed(const std::vector<Ref<M>>& list, int id) {
  // Dead references are skipped, so the id of a destroyed item is free again even while its entry
  // is still listed.
  for (const Ref<M>& listed : list) {
    if (listed && listed->GetId() == id) return true;
  }
  return false;
}

// An id of -1 or one already listed (by a live item) is replaced by the counter's next value that no
// listed item holds, so that an authored id the counter has not reached yet is not handed out twice.
template <class M>
void AssignId(const std::vector<Ref<M>>& list, M& item, int& nextId) {
  // With ids 0 and 1 listed and the counter at 0, an item with id -1 gets 2 and the counter ends
  // at 3. An unlisted id such as 7 is kept and does not move the counter.
  if (item.GetId() != -1 && !IdListed(list, item.GetId())) return;
  int id = nextId++;
  while (IdListed(list, id)) id = nextId++;
  item.SetId(id);
}

// The child rule of every list: a dead or listed item is ignored; the id is assigned as above; the
// item is renamed to the prefix and its id when a prefix is given.
template <class M>
void AddChild(std::vector<Ref<M>>& list, M& item, int& nextId, const char* prefix) {
  if (!engine::IsAlive(&item)) return;
  const Ref<M> ref(&item);
  // This test must come before AssignId: a listed item would find its own id taken and be
  // renumbered on a second registration.
  if (std::find(list.begin(), list.end(), ref) != list.end()) return;
  AssignId(list, item, nextId);
  if (prefix) item.gameObject()->SetName(std::string(prefix) + std::to_string(item.GetId()));
  list.push_back(ref);
}

}  // namespace

Ref<Transform> SceneObjects::CreateChild(const Ref<Transform>& parent, const std::string& name) {
  Ref<Transform> child = engine::GameObject::Create(name)->transform();
  AttachReset(parent, child);
  return child;
}

void SceneObjects::AttachReset(const Ref<Transform>& parent, const Ref<Transform>& child) {
  // Parenting comes first, so that the pose and scale set below are relative to the new parent.
  child->SetParent(parent, false);
  child->SetLocalPositionAndRotation(engine::Vector3::zero(), engine::Quaternion::identity());
  child->SetLocalScale(engine::Vector3::one());
}

bool RopeArea::HasRegistry() const { return static_cast<bool>(registry_); }

void RopeArea::PrepareContainer() {
  transform_ = transform();
  container_ = FindOrCreateChild(transform_, kContainerName);
}

void RopeArea::JoinRegistry(bool search) {
  // A registry set beforehand is used even when the search is skipped. With none set or found, the
  // area stays unlisted and keeps its id.
  if (!registry_ && search) registry_ = gameObject()->player()->FindObjectOfType<RopeAreaRegistry>();
  if (registry_) registry_->Register(*this);
}

void RopeArea::LeaveRegistry() {
  if (!registry_ && gameObject()->player()) registry_ = gameObject()->player()->FindObjectOfType<RopeAreaRegistry>();
  if (registry_) registry_->Unregister(this);
}

// --- markers

Ref<RopeArea> RopeAreaMarker::FindOwner() {
  // Each call overwrites the stored owner, with an empty reference when the marker has fewer than
  // two ancestors or the upper one has no area.
  owner_ = GrandparentArea(*this);
  return owner_;
}

Ref<Transform> RopeAreaMarker::GetTransform() {
  if (!transform_) transform_ = transform();
  return transform_;
}

Ref<engine::BoxCollider> RopeAreaMarker::GetBoxCollider() {
  if (!boxCollider_) boxCollider_ = GetComponent<engine::BoxCollider>();
  return boxCollider_;
}

void RopeAreaMarker::Start() {
  // An owner already found is kept. Without one the marker stops here: it is not listed, and its
  // layer and collider stay unchanged.
  if (!owner_) FindOwner();
  if (!owner_) return;
  owner_->RegisterChild(*this);
  gameObject()->SetLayer(MarkerConstants::Layer);
  // Outside play the box collider stays enabled and no volume is added, so the authored object
  // keeps its components.
  if (!engine::Application::isPlaying()) return;
  Ref<battle::BoundsVolume> volume = GetComponent<battle::BoundsVolume>();
  if (!volume) volume = gameObject()->AddComponent<battle::BoundsVolume>();
  volume->AddTag(kMarkerTag);
  // Centre and size are copied before the collider is switched off; from then on the bounds volume
  // stands in for it.
  if (Ref<engine::BoxCollider> box = GetBoxCollider()) {
    volume->SetCenter(box->center());
    volume->SetSize(box->size());
    box->SetEnabled(false);
  }
}

// The null prefix leaves the rect's object name alone, unlike the markers, which are renamed after
// their id.
void RopeAreaMarker::RegisterPoint(LandingRect& point) { AddChild(points_, point, nextPointId_, nullptr); }

void RopeAreaMarker::UnregisterPoint(int id) {
  for (auto it = points_.begin(); it != points_.end(); ++it) {
    if (*it && (*it)->GetId() == id) {
      // The erase invalidates the iterator, so the loop has to be left at once.
      points_.erase(it);
      return;
    }
  }
  Log::ErrorFormat("RopeAreaMarker: no point with id {0} to unregister", id);
}

Ref<LandingRect> RopeAreaMarker::CreatePoint() {
  Ref<Transform> child = SceneObjects::CreateChild(transform(), kPointName);
  return child->gameObject()->AddComponent<LandingRect>();
}

void RopeLandingMarker::OnDestroy() {
  // An empty owner or one of another area type casts to null, and then there is no list to leave.
  if (auto area = Ref<RopeLandingArea>(dynamic_cast<RopeLandingArea*>(owner_.get()))) area->RemoveChild(*this);
}

void RopePointMarker::Start() {
  RopeAreaMarker::Start();
  const engine::Vector3 p = transform()->position();
  const float x = engine::Random::Range(-1.0f, 1.0f);
  const float z = engine::Random::Range(-1.0f, 1.0f);
  // Only x and z are shifted: a marker at (5, 2, 3) with draws 0.5 and -0.25 gets the pose (5.5,
  // 2, 2.75). This happens without an owner too.
  pose.position = p + engine::Vector3(x, 0, z);
}

engine::Vector3 RopePointMarker::FindNearest(engine::Vector3 point) const {
  const TargetPose* best = nullptr;
  float bestSq = 0;
  for (const TargetPose& c : candidates) {
    // Squared distances order the candidates as real ones would, without a root. The strict
    // comparison below keeps the earlier of two equal candidates.
    const float sq = (c.position - point).sqrMagnitude();
    if (!best || sq < bestSq) {
      best = &c;
      bestSq = sq;
    }
  }
  return best ? best->position : engine::Vector3::zero();
}

void RopePointMarker::OnDestroy() {
  if (auto area = Ref<RopePointArea>(dynamic_cast<RopePointArea*>(owner_.get()))) area->RemoveChild(*this);
}

// --- areas

void RopeLandingArea::Awake() {
  // The container step also caches transform_, which the height below reads, so it has to come
  // first.
  PrepareContainer();
  // Without a height marker the height is fixed here: y 3 with offset 0.5 gives 3.5, and later
  // moves of the area do not change it. GetHeight reads a marker's height afresh on each call.
  height_ = heightMarker_ ? heightMarker_->position().y : transform_->position().y + heightOffset_;
  JoinRegistry(!skipRegistrySearch_);
}

float RopeLandingArea::GetHeight() const { return heightMarker_ ? heightMarker_->position().y : height_; }

void RopeLandingArea::RegisterChild(RopeAreaMarker& marker) {
  if (auto* m = dynamic_cast<RopeLandingMarker*>(&marker)) AddChild(markers_, *m, nextChildId_, kChildPrefix);
}

void RopeLandingArea::RemoveChild(RopeAreaMarker& marker) {
  std::erase(markers_, Ref<RopeLandingMarker>(dynamic_cast<RopeLandingMarker*>(&marker)));
}

void RopePointArea::Awake() {
  PrepareContainer();
  JoinRegistry(true);
}

void RopePointArea::RegisterChild(RopeAreaMarker& marker) {
  if (auto* m = dynamic_cast<RopePointMarker*>(&marker)) AddChild(markers_, *m, nextChildId_, kChildPrefix);
}

void RopePointArea::RemoveChild(RopeAreaMarker& marker) {
  std::erase(markers_, Ref<RopePointMarker>(dynamic_cast<RopePointMarker*>(&marker)));
}

// --- walls' child registration (here, beside the other areas')

void RopeWall::RegisterChild(RopeAreaMarker& marker) {
  if (auto* t = dynamic_cast<RopeTarget*>(&marker)) RegisterTarget(*t);
}

// Each wall counts its own targets, so a target id is unique within its wall only and two walls
// may both have a target 0.
void RopeWall::RegisterTarget(RopeTarget& target) { AddChild(targets_, target, nextTargetId_, kTargetPrefix); }

void RopeWall::UnregisterTarget(RopeTarget& target) { std::erase(targets_, Ref<RopeTarget>(&target)); }

// --- registry

void RopeAreaRegistry::Awake() {
  transform_ = transform();
  container_ = FindOrCreateChild(transform_, kContainerName);
  current_ = Ref<RopeAreaRegistry>(this);
}

void RopeAreaRegistry::Register(RopeArea& area) {
  if (!engine::IsAlive(&area)) return;
  const Ref<RopeArea> ref(&area);
  if (std::find(areas_.begin(), areas_.end(), ref) != areas_.end()) return;
  // The id comes before the name, which contains it, and before the push, since a listed area
  // would find its own id taken.
  AssignId(areas_, area, nextId_);
  NameArea(area);
  Log::InfoFormat("RopeAreaRegistry: {0} registered with id {1}", area.gameObject()->name(), area.GetId());
  areas_.push_back(ref);
}

bool RopeAreaRegistry::Unregister(RopeArea* area) {
  if (!engine::IsAlive(area)) return false;
  for (auto it = areas_.begin(); it != areas_.end(); ++it) {
    // The match is by id and not by reference, so an area's id must not change while it is listed.
    // An area still at -1 matches nothing that Register numbered.
    if (*it && (*it)->GetId() == area->GetId()) {
      areas_.erase(it);
      return true;
    }
  }
  return false;
}

Ref<RopeArea> RopeAreaRegistry::FindArea(int id) const {
  for (const Ref<RopeArea>& a : areas_) {
    if (a && a->GetId() == id) return a;
  }
  return {};
}

Ref<RopeWall> RopeAreaRegistry::FindWall(int id) {
  // An unknown id and an area of another kind both end as an empty reference, through the cast of
  // null or of the wrong type.
  if (!current_) return {};
  return Ref<RopeWall>(dynamic_cast<RopeWall*>(current_->FindArea(id).get()));
}

std::optional<std::vector<engine::Vector3>> RopeAreaRegistry::CollectWindowExitPoints() {
  // No value means there is no registry; an empty vector means there is one, but no live window
  // target.
  if (!current_) return std::nullopt;
  std::vector<engine::Vector3> points;
  for (const Ref<RopeArea>& a : current_->areas_) {
    auto* wall = dynamic_cast<RopeWall*>(a.get());
    if (!wall) continue;
    for (const Ref<RopeTarget>& t : wall->GetTargets()) {
      if (t && t->kind == RopeTargetKind::Window) points.push_back(t->secondPose.position);
    }
  }
  return points;
}

Ref<RopeArea> RopeAreaRegistry::CreateArea(int kind) {
  const AreaKind* k = KindOf(kind);
  if (!k) return {};
  Ref<engine::GameObject> object = SceneObjects::CreateChild(container_, k->objectName)->gameObject();
  Ref<RopeArea> area;
  if (kind == 1) {
    area = object->AddComponent<RopeWall>();
  } else if (kind == 3) {
    area = object->AddComponent<RopeLandingArea>();
  } else {
    area = object->AddComponent<RopePointArea>();
  }
  // The kind has to be set before NameArea, which picks the prefix by it; the default 0 has no
  // prefix and would leave the plain object name.
  area->SetKind(kind);
  NameArea(*area);
  // With this set, JoinRegistry and LeaveRegistry use this registry without searching the scene.
  area->SetRegistry(Ref<RopeAreaRegistry>(this));
  return area;
}

void RopeAreaRegistry::NameArea(RopeArea& area) const {
  if (const AreaKind* k = KindOf(area.GetKind())) {
    // An area of kind 3 with id 12 becomes LandingArea_12.
    area.gameObject()->SetName(std::string(k->prefix) + std::to_string(area.GetId()));
  }
}

}  // namespace kestrel::world

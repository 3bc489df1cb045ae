/*
 * Feeds a local agent's movement from the level around its character. At each update Refresh
 * compares the rope targets that hold the body with the stored triggers, enters or leaves them on
 * the agent, and rebuilds the marker list that FindObstacle reads. The rope searches match the
 * trigger or target they are handed to a stored one, then put a single question to a fresh finder.
 * Using a trigger stores its wall id in ropeWall_, which GetPlanarWorld turns into a plane during
 * a rope state. The agent holds raw pointers to objects owned here, so OnDestroy withdraws the
 * triggers and sources before freeing them.
 */
#include "world/level/LevelMovementSources.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/BoundsVolume.h"
#include "character/core/Character.h"
#include "character/core/RopeLineView.h"
#include "character/items/MeleeSweep.h"
#include "core/Log.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "world/level/BarricadeSlot.h"
#include "world/level/TraversalAnchor.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeTarget.h"
#include "world/rope/RopeTargetFinder.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world {

using engine::Ref;
using engine::Vector3;

/// A rope target the character stands in, as the agent's rope trigger and as its one target.
struct LevelMovementSources::Trigger final : character::IRopeTrigger, character::IRopeTarget {
  // Empty reads as destroyed, so the methods test it first; kind and ids then fall back to 0.
  Ref<RopeTarget> target;
  // Not owned. The owner holds this trigger in triggers_, so it outlives it.
  LevelMovementSources* owner = nullptr;

  std::vector<character::IRopeTarget*> GetTargets() const override {
    // The trigger is its own single target, so the pointer handed out here is one TriggerOf can
    // match later. The cast is valid because Refresh makes triggers as non-const objects.
    return {const_cast<Trigger*>(this)};
  }
  bool IsDestroyed() const override { return !target; }
  int32_t GetGroupId() const override { return WallId(); }
  void NotifyUsed() override {
    if (!target) return;
    // Stored before the throw is raised, so whatever reacts to it already finds the new wall. A
    // target without a wall stores 0, and GetPlanarWorld then gives no plane.
    owner->ropeWall_ = WallId();
    target->RaiseRopeThrown();
  }
  int32_t GetKind() const override { return target ? static_cast<int32_t>(target->kind) : 0; }
  int32_t GetRopeId() const override { return WallId(); }
  int32_t GetTriggerGroup() const override { return WallId(); }
  void NotifyEntry() override {
    if (target) target->RaiseWindowEntered();
  }
  /// The rope belongs to the target's wall: its id names the rope and the trigger group.
  int32_t WallId() const {
    // Looked up at each call, not cached, so the id follows the wall the target has now.
    Ref<RopeWall> wall = target ? target->FindWall() : nullptr;
    return wall ? wall->GetId() : 0;
  }
};

/// An opening the character can pass: a landing marker's or a barricade slot's.
struct LevelMovementSources::Opening final : character::IObstacle {
  // Also the key by which OpeningFor finds this opening again.
  Ref<engine::Component> source;
  void NotifyUsed() override {
    // Only a landing marker reacts to being used. For a barricade slot, or an empty source, the
    // cast gives null and nothing happens.
    if (auto* marker = dynamic_cast<RopeLandingMarker*>(source.get())) marker->RaiseUsed();
  }
};

/// A rope wall's plane as the character moves on it: the move slides through the wall's outlines and
/// keeps the character's distance from the plane.
struct LevelMovementSources::WallPlane final : character::IPlanarWorld {
  // The wall the frame was taken from; GetPlanarWorld builds a new plane when it differs from
  // ropeWall_.
  int32_t wallId = 0;
  std::shared_ptr<RopeWallFrame> frame;

  Vector3 Move(const Vector3& position, const Vector3& step) override {
    const engine::Vector2 p = frame->WorldToPlane(position);
    // The part of the position that lies off the plane. With a plane at z = 0 and a position of
    // (2, 3, 0.4), the point on the plane is (2, 3, 0) and the offset (0, 0, 0.4), which is added
    // back after the move.
    const Vector3 offset = position - frame->PlaneToWorld(p.x, p.y);
    return frame->MoveFromTo(position, step) + offset;
  }
  bool Contains(const Vector3& position) const override { return frame->ContainsPoint(position); }
};

namespace {

character::ObstacleInfo InfoOf(const OpeningJumpPath& path) {
  character::ObstacleInfo info;
  // A single-stage landing stands the character on the entry: a climb; else it vaults through the three points.
  info.climb = path.startOnly;
  info.point0 = path.entry;
  info.point1 = path.exit;
  info.point2 = path.landing;
  return info;
}

// A new finder for each question, so nothing carries over from the last. It gets plain pointers:
// callers keep their Ref to the wall until the search returns. The target is null for a roof exit,
// which concerns the wall alone.
RopeTargetFinder Question(const character::RopeClimbingInput& input, RopeWall* wall, RopeTarget* target) {
  RopeTargetFinder q;
  q.position = input.position;
  q.aimDirection = input.direction;
  q.wall = wall;
  q.target = target;
  return q;
}

}  // namespace

void LevelMovementSources::Install() {
  battle::CharacterHooks hooks = battle::BattleSession::GetCharacterHooks();
  auto make = hooks.createAgent;
  // With no hook set there is nothing to wrap and the hooks stay as they are, so Install has to
  // run after the session's createAgent is in place.
  if (!make) return;
  // The earlier hook is captured by value and still makes the agent; this only adds to its result.
  // If Install ran twice the wrappers would nest, but AttachTo reuses the component it finds, so
  // an agent still gets one.
  hooks.createAgent = [make](battle::CharacterHooks::AgentKind kind, battle::IBattleCharacter* character,
                             const Ref<engine::GameObject>& prefab, const std::string& name) {
    battle::IBattleAgent* agent = make(kind, character, prefab, name);
    if (kind != battle::CharacterHooks::AgentKind::kLocal) return agent;
    // The cast gives null for a null agent or another class; the agent is then returned with
    // nothing attached.
    if (auto* local = dynamic_cast<character::LocalCharacterAgent*>(agent)) AttachTo(*local);
    return agent;
  };
  battle::BattleSession::SetCharacterHooks(std::move(hooks));
}

Ref<LevelMovementSources> LevelMovementSources::AttachTo(character::LocalCharacterAgent& agent) {
  Ref<LevelMovementSources> sources = agent.gameObject()->GetComponent<LevelMovementSources>();
  if (!sources) sources = agent.gameObject()->AddComponent<LevelMovementSources>();
  sources->agent_ = engine::Ref<character::LocalCharacterAgent>(&agent);
  character::MovementWorld& world = agent.GetMovementWorld();
  // The five pointers lead to this one component through its different interfaces. OnDestroy has
  // to clear the same five, so a source added here needs its line there.
  world.obstacles = sources.get();
  world.ropeFinder = sources.get();
  world.anchors = sources.get();
  world.traversal = sources.get();
  world.spawner = sources.get();
  return sources;
}

std::unique_ptr<engine::Component> LevelMovementSources::Clone() const {
  // What it holds belongs to one agent and one scene: a copy starts empty.
  return std::make_unique<LevelMovementSources>();
}

void LevelMovementSources::OnDestroy() {
  if (Ref<character::LocalCharacterAgent> agent = agent_) {
    // The agent was given these raw pointers by EnterTrigger, so it must let go of them before
    // triggers_ is cleared below.
    for (const auto& t : triggers_) agent->ExitTrigger(t.get());
    character::MovementWorld& world = agent->GetMovementWorld();
    // Each pointer is cleared only if it still leads here, so a source set by someone else in the
    // meantime stays.
    if (world.obstacles == this) world.obstacles = nullptr;
    if (world.ropeFinder == this) world.ropeFinder = nullptr;
    if (world.anchors == this) world.anchors = nullptr;
    if (world.traversal == this) world.traversal = nullptr;
    if (world.spawner == this) world.spawner = nullptr;
  }
  plane_.reset();
  triggers_.clear();
  openings_.clear();
  markers_.clear();
  agent_ = nullptr;
}

bool LevelMovementSources::BodyIn(const engine::Component& marker) const {
  // A marker's box becomes a bounds volume once it starts; before that the box itself is the marker's room.
  if (Ref<battle::BoundsVolume> volume = marker.GetComponent<battle::BoundsVolume>())
    return BodyInBox(*marker.transform(), volume->GetLocalBounds());
  if (Ref<engine::BoxCollider> box = marker.GetComponent<engine::BoxCollider>())
    return BodyInBox(*marker.transform(), engine::Bounds(box->center(), box->size()));
  // A marker with neither volume nor box has no room, so the body is never in it.
  return false;
}

bool LevelMovementSources::BodyInBox(const engine::Transform& space, const engine::Bounds& local) const {
  const character::Character* c = agent_ ? agent_.get()->GetCharacterRef() : nullptr;
  if (!c) return false;
  const Vector3 feet = c->GetPosition();
  // One point inside is enough. With the feet at y = 2 the heights tested are 2.1, 2.7 and 3.4.
  // Each is taken into the box's own space, so a turned or scaled marker needs no special case.
  return std::any_of(std::begin(kBodyPoints), std::end(kBodyPoints), [&](float h) {
    return local.Contains(space.InverseTransformPoint(feet + Vector3(0, h, 0)));
  });
}

void LevelMovementSources::Refresh() {
  Ref<character::LocalCharacterAgent> agent = agent_;
  if (!agent) return;
  std::vector<Ref<RopeTarget>> inside;
  // Markers are simply listed anew, while triggers are compared with the old ones below: the agent
  // must hear of each entry and exit once, and a trigger that stays must keep its address.
  markers_.clear();
  // Without a registry `inside` stays empty, so the loop below leaves every trigger.
  if (Ref<RopeAreaRegistry> registry = RopeAreaRegistry::Current()) {
    for (const Ref<RopeArea>& area : registry->GetAreas()) {
      if (!area || !area->isActiveAndEnabled()) continue;
      if (auto* wall = dynamic_cast<RopeWall*>(area.get())) {
        for (const Ref<RopeTarget>& target : wall->GetTargets())
          if (target && BodyIn(*target)) inside.push_back(target);
      } else if (auto* landing = dynamic_cast<RopeLandingArea*>(area.get())) {
        for (const Ref<RopeLandingMarker>& marker : landing->GetMarkers())
          if (marker && BodyIn(*marker)) markers_.push_back(marker);
      }
    }
  }
  // Left: the targets gone or no longer about the body.
  for (auto it = triggers_.begin(); it != triggers_.end();) {
    const bool stays = (*it)->target && std::find(inside.begin(), inside.end(), (*it)->target) != inside.end();
    if (stays) {
      ++it;
      continue;
    }
    // Exit comes before erase, which frees the trigger the agent still points at.
    agent->ExitTrigger(it->get());
    it = triggers_.erase(it);
  }
  for (const Ref<RopeTarget>& target : inside) {
    // Checked against the growing list, so a target found twice in one pass still gets one
    // trigger.
    const bool known = std::any_of(triggers_.begin(), triggers_.end(),
                                   [&](const std::unique_ptr<Trigger>& t) { return t->target == target; });
    if (known) continue;
    auto trigger = std::make_unique<Trigger>();
    trigger->target = target;
    trigger->owner = this;
    // The agent keeps this address. It stays valid as triggers_ grows, because the vector moves
    // the unique_ptr and not the trigger.
    agent->EnterTrigger(trigger.get());
    triggers_.push_back(std::move(trigger));
  }
}

size_t LevelMovementSources::GetRopeTriggerCount() const { return triggers_.size(); }

// Compares addresses and never reads through the argument, so null or a pointer to a trigger
// already freed is simply not found. The cast picks the matching base, as the two interfaces lie
// at different addresses within a Trigger.
LevelMovementSources::Trigger* LevelMovementSources::TriggerOf(const character::IRopeTrigger* trigger) const {
  for (const auto& t : triggers_)
    if (static_cast<const character::IRopeTrigger*>(t.get()) == trigger) return t.get();
  return nullptr;
}

LevelMovementSources::Trigger* LevelMovementSources::TriggerOf(const character::IRopeTarget* target) const {
  for (const auto& t : triggers_)
    if (static_cast<const character::IRopeTarget*>(t.get()) == target) return t.get();
  return nullptr;
}

// Gives the same Opening for the same source each time, so movement sees one stable obstacle from
// frame to frame. Openings are kept until OnDestroy, and the reference survives growth of the
// vector.
LevelMovementSources::Opening& LevelMovementSources::OpeningFor(engine::Component& source) {
  for (const auto& o : openings_)
    if (o->source.get() == &source) return *o;
  auto opening = std::make_unique<Opening>();
  opening->source = Ref<engine::Component>(&source);
  openings_.push_back(std::move(opening));
  return *openings_.back();
}

// ---- obstacles ----

bool LevelMovementSources::FindObstacle(const character::LocalCharacterAgent& agent, character::IObstacle*& obstacle,
                                        character::ObstacleInfo& info) {
  // Cleared first, so a false return leaves no obstacle from an earlier call.
  obstacle = nullptr;
  info = {};
  const Vector3 position = agent.GetPosition();
  const Vector3 aim = agent.GetAimDirection();
  // The landing markers the body is in, in the order the level lists them.
  for (const Ref<RopeLandingMarker>& marker : markers_) {
    if (!marker) continue;
    const std::optional<OpeningJumpPath> path = marker->FindLanding(position, aim);
    if (!path) continue;
    obstacle = &OpeningFor(*marker);
    info = InfoOf(*path);
    return true;
  }
  // A barricade slot in reach whose worn board lets the character through.
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Slots are listed by the battle; outside one only the landing markers can answer.
  if (!context) return false;
  for (BarricadeSlot* slot : context->GetAll<BarricadeSlot>()) {
    if (!slot || !slot->isActiveAndEnabled()) continue;
    const Vector3 offset = slot->transform()->position() - position;
    // Height is left out of the reach. An offset of (0.6, 3, 0.8) counts as 1.0 and passes; (1.2,
    // 0, 1.6) counts as 2.0 and is skipped.
    if (Vector3(offset.x, 0, offset.z).magnitude() > kSlotReach) continue;
    const std::optional<OpeningJumpPath> path = slot->ComputeVaultPath(position, aim);
    if (!path) continue;
    obstacle = &OpeningFor(*slot);
    info = InfoOf(*path);
    return true;
  }
  return false;
}

// ---- traversal anchors ----

const character::ITraversalAnchor* LevelMovementSources::FindAnchor(const character::LocalCharacterAgent& agent,
                                                                    const void*& collider) {
  collider = nullptr;
  const Vector3 aim = agent.GetAimDirection();
  for (const character::LocalCharacterAgent::SensedEntry& e : agent.GetNearbyObjectsA()) {
    auto* anchor = dynamic_cast<TraversalAnchor*>(e.component.get());
    if (!anchor || !anchor->isActiveAndEnabled()) continue;
    // The side the body is in: a box of the anchor's object (its shape stays on the object beside
    // the volume made of it); the lower side when the body is in none.
    Ref<engine::Collider> touched;
    for (const Ref<engine::BoxCollider>& box : anchor->gameObject()->GetComponents<engine::BoxCollider>()) {
      if (BodyInBox(*anchor->transform(), engine::Bounds(box->center(), box->size()))) {
        touched = box;
        break;
      }
      // Remembers the first box that is not the anchor's own collider as the fallback, and goes
      // on, since a later box may hold the body and then replaces it.
      if (!touched && !anchor->IsOwnCollider(box)) touched = box;
    }
    // An anchor without a usable box, or whose angle refuses the aim, does not end the search; the
    // next one sensed is tried.
    if (!touched || !anchor->IsEntryAngleValid(aim, touched)) continue;
    collider = touched.get();
    return anchor;
  }
  return nullptr;
}

// ---- the wall plane ----

character::IPlanarWorld* LevelMovementSources::GetPlanarWorld() {
  const character::Character* c = agent_ ? agent_.get()->GetCharacterRef() : nullptr;
  // ropeWall_ keeps its id after the rope is left, so the rope state test is what ends the plane.
  if (!c || !ropeWall_ || !character::RopeLineView::IsRopeState(*c)) return nullptr;
  Ref<RopeWall> wall = RopeAreaRegistry::FindWall(ropeWall_);
  if (!wall || !wall->GetData().HasOutlines()) return nullptr;
  // The plane is kept while the wall id stays the same, so the frame is fetched once per wall and
  // the caller gets the same pointer.
  if (!plane_ || plane_->wallId != ropeWall_) {
    plane_ = std::make_unique<WallPlane>();
    plane_->wallId = ropeWall_;
    plane_->frame = wall->GetFrame();
  }
  return plane_->frame ? plane_.get() : nullptr;
}

// ---- scene objects ----

void LevelMovementSources::SpawnAtPose(int32_t configId, const Vector3& position, const engine::Quaternion& rotation) {
  const character::Character* c = agent_ ? agent_.get()->GetCharacterRef() : nullptr;
  if (!c) return;
  if (configId != character::MeleeSweep::kAlternateAttackId) {
    Log::ErrorFormat("LevelMovementSources: no scene object of config id {0} is made here", configId);
    return;
  }
  character::MeleeSweep::AttackAlternate(position, rotation, *c);
}

// ---- the rope ----

bool LevelMovementSources::Find(const character::RopeClimbingInput& input, character::RopeTargetResult& result) {
  result = {};
  // Only a trigger still held in triggers_ counts, so a search fails once the body has left the
  // target.
  Trigger* trigger = TriggerOf(input.trigger);
  if (!trigger || !trigger->target) return false;
  Ref<RopeWall> wall = trigger->target->FindWall();
  RopeThrowTarget found;
  const bool ok = Question(input, wall.get(), trigger->target.get()).Find(found);
  // The kind is passed on even when the search fails; the other fields then keep their defaults.
  result.kind = found.throwKind;
  if (!ok) return false;
  // The throw's record, field for field: where it starts, where it holds, the wall's facing and
  // rotation, the wall's span and the span's offset from the plane.
  result.attachPoint = found.standPoint;
  result.pointA = found.hangPoint;
  result.normal = found.wallFacing;
  result.rotation = found.wallRotation;
  result.pointB = found.spanStart;
  result.pointC = found.spanEnd;
  result.height = found.spanOffset;
  return true;
}

bool LevelMovementSources::FindTopExit(const character::RopeClimbingInput& input, Vector3& point) {
  // Goes by wall id, not by trigger, so it still works when the character has climbed out of the
  // target's box.
  Ref<RopeWall> wall = RopeAreaRegistry::FindWall(input.triggerGroup);
  if (!wall) return false;
  return Question(input, wall.get(), nullptr).FindRoofExitPoint(point);
}

bool LevelMovementSources::FindWindowEntry(const character::RopeClimbingInput& input,
                                           character::WindowEntryResult& result) {
  result = {};
  // Matched by the target interface here, where Find matches by the trigger interface; both lead
  // to the same Trigger.
  Trigger* trigger = TriggerOf(input.target);
  if (!trigger || !trigger->target) return false;
  Ref<RopeWall> wall = trigger->target->FindWall();
  if (!wall) return false;
  WindowEntry entry;
  if (!Question(input, wall.get(), trigger->target.get()).FindWindowEntry(entry)) return false;
  result.point = entry.first.position;
  result.secondPoint = entry.second.position;
  result.rotation = entry.wallRotation;
  return true;
}

Vector3 LevelMovementSources::GetThrowPoint(const Vector3& a, const Vector3& b, const Vector3& c) {
  // Equal ends give no direction and would divide by zero below.
  if (b == c) return b;
  // A's place along the line from B to C, measured on the ground plane and not clamped.
  const engine::Vector2 u(c.x - b.x, c.z - b.z);
  const engine::Vector2 v(a.x - b.x, a.z - b.z);
  // With B (0, 0, 0), C (4, 2, 0) and A (1, 5, 3), k is 4 / 16 = 0.25 and the result (1, 0.5, 0):
  // the height comes from the line, not from A. With A at x = 6, k is 1.5 and the point lies
  // beyond C.
  const float k = engine::Vector2::Dot(u, v) / u.sqrMagnitude();
  return b * (1 - k) + c * k;
}

}  // namespace kestrel::world

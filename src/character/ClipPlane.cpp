/*
 * Finds the wall between the eye and a character and hands its plane to the character's renderers.
 * On a target's turn, Update calls ComputePlane. The character version gathers bone and item
 * points and passes them to WallProbe, which casts from the eye to one point after another until a
 * wall is met. The result stays in lastPlane and is sent again on the frames between probes. The
 * target list, pause flag, block pool, tally and probe settings are static and shared by all
 * targets.
 */
#include "character/ClipPlane.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace kestrel::character {

namespace {

std::vector<ClipPlaneTarget*>& Targets() {
  static std::vector<ClipPlaneTarget*> targets;
  return targets;
}
bool& Paused() {
  static bool paused = false;
  return paused;
}

/// A few blocks reused by every target's frame.
std::vector<std::unique_ptr<engine::MaterialPropertyBlock>>& BlockPool() {
  static std::vector<std::unique_ptr<engine::MaterialPropertyBlock>> pool;
  return pool;
}

bool IsSeeThrough(const engine::Collider& collider) {
  // An empty entry in the fixed-size tag array is unused and must not be compared.
  for (const std::string& tag : WallProbe::Settings().seeThroughTags)
    if (!tag.empty() && collider.CompareTag(tag)) return true;
  return false;
}

/// Enables again the colliders a probe switched off, however it ends.
class SkippedColliders {
 public:
  ~SkippedColliders() {
    for (const engine::Ref<engine::Collider>& c : colliders_)
      if (engine::Collider* collider = c.get()) collider->SetEnabled(true);
  }
  void Skip(const engine::Ref<engine::Collider>& collider) {
    // A disabled collider is not hit, so the next cast along the same line reaches what lies
    // behind it.
    collider->SetEnabled(false);
    colliders_.push_back(collider);
  }

 private:
  std::vector<engine::Ref<engine::Collider>> colliders_;
};

}  // namespace

const std::optional<engine::Plane>& ClipPlaneTarget::NoPlane() {
  static const std::optional<engine::Plane> none;
  return none;
}

bool ClipPlaneTarget::Keeps(const engine::Vector3& point) const {
  // The kept side is the one the normal points to, the plane itself included. Normal (1, 0, 0)
  // with distance -2 keeps points with x of 2 or more.
  return !lastPlane || engine::Vector3::Dot(lastPlane->normal, point) + lastPlane->distance >= 0;
}

void ClipPlaneTarget::Unregister(ClipPlaneTarget* target) { std::erase(Targets(), target); }

int ClipPlaneTarget::IndexOf(const ClipPlaneTarget* target) {
  const auto& all = Targets();
  const auto it = std::find(all.begin(), all.end(), target);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

ClipPlaneTarget::Tally& ClipPlaneTarget::GetTally() {
  static Tally tally;
  return tally;
}
void ClipPlaneTarget::SetPaused(bool paused) { Paused() = paused; }

void ClipPlaneTarget::OnEnable() {
  cachedTransform = transform();
  cachedGameObject = gameObject();
  // A target may be in the list only once: a second entry would take an extra share of the turns
  // and raise the enabled count again.
  if (IndexOf(this) >= 0) return;
  Targets().push_back(this);
  ++GetTally().enabled;
}

void ClipPlaneTarget::OnDisable() { Unregister(this); }

void ClipPlaneTarget::Update() {
  // Pausing stops the handing over to the renderers as well as the probing.
  if (Paused() || Targets().empty()) return;
  const float now = engine::Time::time();
  const int count = static_cast<int>(Targets().size());
  // Both conditions must hold on the same frame. With three targets, index 1 has its turn on
  // frames 1, 4 and 7; if the interval has not passed by then, it waits for the next turn. Many
  // targets therefore stretch the interval: 30 targets at 60 frames per second probe every half
  // second each.
  if (now > nextUpdateTime && IndexOf(this) == engine::Time::frameCount() % count) {
    nextUpdateTime = now + kInterval;
    // An empty result replaces the old plane too, so the clipping ends once no wall is found.
    lastPlane = ComputePlane(now + kInterval, kInterval);
    ++GetTally().updates;
    if (lastPlane) ++GetTally().planesFound;
  }
  auto& pool = BlockPool();
  std::unique_ptr<engine::MaterialPropertyBlock> block;
  if (pool.empty()) {
    block = std::make_unique<engine::MaterialPropertyBlock>();
  } else {
    block = std::move(pool.back());
    pool.pop_back();
  }
  // With an infinite distance the plane test is positive for every finite point, so the default
  // cuts nothing away.
  const engine::Vector4 clip = lastPlane ? engine::Vector4(lastPlane->normal.x, lastPlane->normal.y, lastPlane->normal.z, lastPlane->distance)
                                         : engine::Vector4(0, 1, 0, std::numeric_limits<float>::infinity());
  block->SetVector(kClipProperty, clip);
  for (const RendererList& list : {GetBodyRenderers(), GetExtraRenderers(), GetItemRenderers(), GetSecondItemRenderers()})
    for (const engine::Ref<engine::Renderer>& r : list)
      if (engine::Renderer* renderer = r.get()) renderer->SetPropertyBlock(*block);
  // Cleared before it goes back, so that the next target to take the block starts without this
  // one's values.
  block->Clear();
  pool.push_back(std::move(block));
}

// ---- wall probe

WallProbeSettings& WallProbe::Settings() {
  static WallProbeSettings settings;
  return settings;
}

void WallProbe::AddSegment(std::vector<WallSegment>& list, const engine::Vector3& point, const engine::Vector3& eye) {
  const float dx = point.x - eye.x;
  const float dz = point.z - eye.z;
  const float clip = Settings().clipDistance;
  // Only the horizontal distance counts, compared as squares to save the root. An offset of 0.2 in
  // both x and z gives 0.08, below 0.3 squared (0.09), so that point is dropped whatever its
  // height.
  if (dx * dx + dz * dz < clip * clip) return;
  list.push_back({eye, point});
}

std::optional<engine::RaycastHit> WallProbe::FindWall(const engine::Vector3& from, const engine::Vector3& to) {
  ++ClipPlaneTarget::GetTally().wallCasts;
  SkippedColliders skipped;
  // The bound is inclusive: a maxSkips of 8 allows nine casts, the last of which can still return
  // a wall behind eight skipped colliders.
  for (int i = 0; i <= Settings().maxSkips; ++i) {
    engine::RaycastHit hit;
    if (!engine::Physics::Linecast(from, to, hit, Settings().wallLayerMask, engine::QueryTriggerInteraction::Ignore))
      return std::nullopt;
    engine::Collider* collider = hit.collider.get();
    if (collider && IsSeeThrough(*collider)) {
      skipped.Skip(hit.collider);
      continue;
    }
    // A normal y of 0.2 is a tilt of about 11.5 degrees from upright. A steeper tilt ends the
    // probe with no wall, and nothing behind that surface is looked for.
    if (std::fabs(hit.normal.y) > 0.2f) return std::nullopt;
    return hit;
  }
  return std::nullopt;
}

std::optional<engine::Plane> WallProbe::PlaneOf(const WallSegment& segment) {
  const std::optional<engine::RaycastHit> hit = FindWall(segment.from, segment.to);
  if (!hit) return std::nullopt;
  return engine::Plane(hit->normal, hit->point);
}

std::optional<engine::Plane> WallProbe::ComputePlane(const std::vector<engine::Vector3>& points, const engine::Vector3& eye) {
  std::vector<WallSegment> segments;
  for (const engine::Vector3& p : points) AddSegment(segments, p, eye);
  // The order of the points decides, not the nearest wall: the first hit wins and the remaining
  // segments are not cast.
  for (const WallSegment& s : segments)
    if (std::optional<engine::Plane> plane = PlaneOf(s)) return plane;
  return std::nullopt;
}

engine::Vector3 WallProbe::OffsetTowards(const engine::Vector3& target, const engine::Vector3& point) {
  // The move is horizontal and keeps the point's height. From (0, 1, 0) towards (3, 5, 4) the
  // length is 5, so an offset of 0.1 gives (0.06, 1, 0.08).
  engine::Vector3 d(target.x - point.x, 0, target.z - point.z);
  const float length = d.magnitude();
  // A target straight above or below gives no direction, and dividing by its zero length must be
  // avoided.
  if (length <= 0) return point;
  return point + d * (Settings().offsetDistance / length);
}

// ---- character

bool CharacterClipPlaneTarget::ClipsInMotionState(int s) {
  return (s >= 1 && s <= 5) || (s >= 22 && s <= 25) || (s >= 31 && s <= 36) || s == 46 || s == 47;
}

bool CharacterClipPlaneTarget::ClipsInAction(int a) {
  return (a >= 0 && a <= 6) || a == 16 || a == 23 || a == 28 || a == 29 || a == 36 || a == 37 || (a >= 39 && a <= 42) ||
         (a >= 44 && a <= 61);
}

std::optional<engine::Plane> CharacterClipPlaneTarget::ComputePlane(float, float) {
  if (!source || source->GetExcludedState() != 0 || !ClipsInMotionState(source->GetMotionState()) ||
      !ClipsInAction(source->GetActionId()))
    return std::nullopt;
  const RendererList body = source->GetBodyRenderers();
  // Spares the casts while no body renderer is visible; an empty body list counts as not visible
  // too.
  if (std::none_of(body.begin(), body.end(), [](const auto& r) { return r && r->isVisible(); })) return std::nullopt;
  // Counts the attempts that got past the checks, whether or not a wall turns up; Update counts
  // the planes found.
  ++GetTally().planesComputed;

  auto heightOf = [](const engine::Ref<engine::Transform>& anchor, float fallback) {
    return anchor ? anchor->position().y : fallback;
  };
  std::vector<engine::Vector3> points;
  for (const engine::Ref<engine::Transform>& bone : boneTransforms) {
    if (!bone) continue;
    engine::Vector3 p = bone->position();
    // Only x and z come from the bone when the anchor is set. A bone at (1, 0.3, 2) with the
    // anchor at height 1.4 is probed at (1, 1.4, 2).
    p.y = heightOf(heightAnchorA, p.y);
    points.push_back(p);
  }
  const bool second = source->ItemUsesSecondAnchor();
  const std::vector<engine::Ref<engine::Transform>> itemPoints = source->GetItemPoints();
  for (size_t i = 0; i < itemPoints.size(); ++i) {
    // Unlike a missing bone or second item point, a missing point here is logged with its index,
    // and the others are still used.
    if (!itemPoints[i]) {
      Log::Error("CharacterClipPlaneTarget: point " + std::to_string(i) + " of item " + source->GetItemAssetName() + " is missing");
      continue;
    }
    engine::Vector3 p = itemPoints[i]->position();
    p.y = heightOf(second ? heightAnchorB : heightAnchorA, p.y);
    points.push_back(p);
  }
  for (const engine::Ref<engine::Transform>& t : source->GetSecondItemPoints()) {
    if (!t) continue;
    engine::Vector3 p = t->position();
    p.y = heightOf(heightAnchorA, p.y);
    points.push_back(p);
  }
  return WallProbe::ComputePlane(points, source->GetEyePosition());
}

std::unique_ptr<engine::Component> CharacterClipPlaneTarget::Clone() const {
  auto copy = std::unique_ptr<CharacterClipPlaneTarget>(new CharacterClipPlaneTarget(*this));
  // The source is a plain pointer to the original's character, so the copy gives no plane of its
  // own until it is set anew. OnEnable fills the two cached references again.
  copy->source = nullptr;
  copy->cachedTransform = nullptr;
  copy->cachedGameObject = nullptr;
  return copy;
}

}  // namespace kestrel::character

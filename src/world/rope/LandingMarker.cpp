/*
 * Works out whether and where a jump through a marked opening can land. FindLanding turns the
 * wanted direction until the contact spot is free, computes a path over the sill (kinds 1 and 4)
 * or from the face (the others), and then tests that path for obstacles. The distances come from
 * level rays at the area's height against the marker's rects, which register with their parent
 * marker when they awake. A position at or above that height gets no landing.
 */
#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeTarget.h"

namespace kestrel::world {

using engine::Physics;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Vector3;

// ---- LandingRect

bool LandingRect::Raycast(Vector3& hit, Vector3 origin, Vector3 direction) const {
  return RectRaycaster::RaycastRect(rect, hit, origin, direction);
}

// Keeps only the yaw, so the rect stands upright however its object is tilted. Values are written
// only when they differ.
void LandingRect::SyncPose() {
  const engine::Ref<engine::Transform> t = transform();
  const float yaw = t->eulerAngles().y;
  const Quaternion level = Quaternion::Euler(0, yaw, 0);
  if (t->rotation() != level) t->SetRotation(level);
  if (rect.centre != t->position()) rect.centre = t->position();
}

void LandingRect::SyncPlane() {
  const float yaw = transform()->eulerAngles().y * 3.14159265f / 180.0f;
  const Vector3 n(std::sin(yaw), 0, std::cos(yaw));
  if (rect.normal != n) rect.normal = n;
  // Plane form: Dot(normal, x) + distance is 0 on the plane. With a yaw of 90 the normal is (1, 0,
  // 0), and at x = 5 the distance is -5.
  rect.distance = -Vector3::Dot(rect.normal, transform()->position());
}

void LandingRect::Refresh() {
  // The pose goes first, so the plane is taken from the levelled transform.
  SyncPose();
  SyncPlane();
}

engine::Ref<RopeLandingMarker> LandingRect::FindOwner() const {
  const engine::Ref<engine::Transform> parent = transform()->parent();
  return parent ? parent->gameObject()->GetComponent<RopeLandingMarker>() : nullptr;
}

void LandingRect::Awake() {
  if (owner_) return;
  owner_ = FindOwner();
  if (owner_) owner_->RegisterPoint(*this);
}

void LandingRect::OnDestroy() {
  // Without a stored owner the parent is asked once more, so a marker that is still there can drop
  // this rect.
  if (!owner_) owner_ = FindOwner();
  if (owner_) owner_->UnregisterPoint(id_);
}

// ---- RopeLandingMarker

namespace {
const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
}  // namespace

// The first rect of the kind wins and empty references are skipped. The pointer does not own the
// rect and is null when there is none.
LandingRect* RopeLandingMarker::GetRect(int kind) const {
  for (const engine::Ref<LandingRect>& rect : points_) {
    if (rect && rect->GetKind() == kind) return rect.get();
  }
  return nullptr;
}

float RopeLandingMarker::GetAreaHeight() {
  engine::Ref<RopeArea> area = owner_ ? owner_ : FindOwner();
  return area ? area->GetHeight() : 0.0f;
}

IRopeWindow* RopeLandingMarker::Window() const { return dynamic_cast<IRopeWindow*>(linkedObject.get()); }

bool RopeLandingMarker::IsUsable() const {
  IRopeWindow* window = Window();
  // A marker with no linked window counts as usable, whereas IsLinkOpen treats the same case as
  // not open.
  return !window || window->IsUsable();
}

bool RopeLandingMarker::IsLinkOpen() const {
  IRopeWindow* window = Window();
  return window && window->GetStateA();
}

bool RopeLandingMarker::GetLinkState() const {
  IRopeWindow* window = Window();
  if (!window) {
    Log::ErrorFormatWithContext(this, "landing marker {0}: the link state needs a linked window", gameObject()->name());
    return false;
  }
  return window->GetStateB();
}

int RopeLandingMarker::AddUsed(Handler handler) {
  used_.emplace_back(++nextHandler_, std::move(handler));
  return nextHandler_;
}

void RopeLandingMarker::RemoveUsed(int id) {
  std::erase_if(used_, [id](const auto& entry) { return entry.first == id; });
}

void RopeLandingMarker::RaiseUsed() {
  // Iterates over a copy, so a handler may add or remove handlers while it runs. One removed
  // during the round is still called in it.
  const auto handlers = used_;
  for (const auto& [id, handler] : handlers) handler();
}

bool RopeLandingMarker::IsSphereBlocked(int mask, Vector3 point, float radius, float scale) {
  // The centre is lifted so that at scale 1 the sphere's lowest point is 0.01 above the given
  // point and the floor itself does not count as a block.
  return Physics::CheckSphere(point + Vector3(0, radius + 0.01f, 0), radius * scale, mask, Physics::QTI::Ignore);
}

bool RopeLandingMarker::Measure(int kind, Vector3 p, Vector3 d, float h, Vector3& hit) const {
  const LandingRect* rect = GetRect(kind);
  return rect && rect->Raycast(hit, Vector3(p.x, h, p.z), d);
}

bool RopeLandingMarker::SillCast(Vector3 p, float h, Vector3 h0, Vector3 h1, float& sillY) const {
  const LandingRect* rect0 = GetRect(0);
  const Vector3 n0 = rect0 ? rect0->GetNormal() : Vector3(0, 0, 1);
  const float r = Settings().ControllerRadius;
  const float depth = std::abs(Vector3::Dot(n0, h1 - h0));
  const Vector3 mid = (h0 + h1) * 0.5f;
  RaycastHit hit;
  // Sweeps a thin box, as deep as the opening, down from just above the middle between the two
  // faces. With h = 2 and p.y = 0 it starts at 2.02 and travels 1.82, so its centre stops 0.2
  // above p.y and lower obstacles are not taken for a sill.
  if (!Physics::BoxCast(mid + Vector3(0, 0.02f, 0), Vector3(r - 0.1f, 0.01f, depth / 2), Vector3::down(), hit,
                        Quaternion::LookRotation(n0), (h - p.y) + 0.02f - 0.2f, Settings().LayerMasks.BodyCastLayers)) {
    return false;
  }
  sillY = hit.point.y;
  return true;
}

Vector3 RopeLandingMarker::DropBehind(Vector3 p, Vector3 h2) {
  RaycastHit hit;
  float floorY = p.y;
  // The ray ends at the jumper's own height, so a floor further down gives p.y. From h2.y = 2 and
  // p.y = 0, a ledge at 0.5 gives a landing at 0.51, and no hit gives 0.01.
  if (Physics::Raycast(h2, Vector3::down(), hit, h2.y - p.y, Settings().LayerMasks.BodyCastLayers)) {
    floorY = std::max(hit.point.y, p.y);
  }
  return {h2.x, floorY + 0.01f, h2.z};
}

bool RopeLandingMarker::RequireRect(int kind) {
  if (GetRect(kind)) return true;
  engine::Ref<RopeArea> area = owner_ ? owner_ : FindOwner();
  Log::ErrorFormatWithContext(this, "landing marker {1} of area {0} has no rect of kind {2}",
                              area ? area->gameObject()->name() : std::string("(none)"), gameObject()->name(), kind);
  return false;
}

std::optional<OpeningJumpPath> RopeLandingMarker::ComputeSillLanding(Vector3 p, Vector3 d) {
  const float h = GetAreaHeight();
  if (p.y >= h) return std::nullopt;
  OpeningJumpPath path;
  if (!Measure(0, p, d, h, path.entry) || !Measure(1, p, d, h, path.exit)) return std::nullopt;
  float sillY = 0;
  if (!SillCast(p, h, path.entry, path.exit, sillY)) return std::nullopt;
  path.entry.y = path.exit.y = sillY;
  // Kind 4 ends at the sill, so it needs no rect of kind 2 and no landing point.
  if (GetKind() == 4) {
    path.startOnly = true;
    path.landing = Vector3();
    return path;
  }
  if (!RequireRect(2)) return std::nullopt;
  Vector3 h2;
  if (!Measure(2, p, d, h, h2)) return std::nullopt;
  // The straight line to the far rect must be free just above the area height, or the landing
  // point would lie behind an obstacle.
  if (Physics::Linecast(Vector3(p.x, h + 0.01f, p.z), h2 + Vector3(0, 0.01f, 0), Settings().LayerMasks.BodyCastLayers)) {
    return std::nullopt;
  }
  path.startOnly = false;
  path.landing = DropBehind(p, h2);
  return path;
}

std::optional<OpeningJumpPath> RopeLandingMarker::ComputeFaceLanding(Vector3 p, Vector3 d) {
  const float h = GetAreaHeight();
  if (p.y >= h) return std::nullopt;
  OpeningJumpPath path;
  if (!Measure(0, p, d, h, path.entry)) return std::nullopt;
  // Only kind 3 goes on to a landing; for the others the entry point is the whole result.
  if (GetKind() != 3) {
    path.startOnly = true;
    return path;
  }
  // A missing rect is logged as an error, while a ray that merely misses its rect fails quietly.
  if (!RequireRect(1) || !Measure(1, p, d, h, path.exit)) return std::nullopt;
  Vector3 h2;
  if (!RequireRect(2) || !Measure(2, p, d, h, h2)) return std::nullopt;
  path.startOnly = false;
  path.landing = DropBehind(p, h2);
  return path;
}

// Finds the spot to keep clear, with the normal and height used to search beside it: the sill for
// kind 4, the drop behind rect 2 for kinds 1 and 3, the face for kind 2. Any other kind has no
// contact, which also ends FindLanding.
std::optional<RopeLandingMarker::Contact> RopeLandingMarker::FindContact(Vector3 p, Vector3 d) {
  const float h = GetAreaHeight();
  if (p.y >= h) return std::nullopt;
  const int kind = GetKind();
  float lineHeight = h;
  if (kind == 1 || kind == 4) {
    Vector3 h0, h1;
    float sillY = 0;
    if (!Measure(0, p, d, h, h0) || !Measure(1, p, d, h, h1) || !SillCast(p, h, h0, h1, sillY)) return std::nullopt;
    const float c = sillY + 0.01f;
    // Measure(0, ...) succeeded above, so GetRect(0) is not null here.
    if (kind == 4) return Contact{{h0.x, c, h0.z}, GetRect(0)->GetNormal(), c};
    lineHeight = c;
  }
  if (kind == 1 || kind == 3) {
    Vector3 h2;
    if (!RequireRect(2) || !Measure(2, p, d, h, h2)) return std::nullopt;
    return Contact{DropBehind(p, h2), GetRect(2)->GetNormal(), lineHeight};
  }
  if (kind == 2) {
    Vector3 h0;
    if (!Measure(0, p, d, h, h0)) return std::nullopt;
    return Contact{h0, GetRect(0)->GetNormal(), h};
  }
  return std::nullopt;
}

// Direction d is both input and output: it is flattened and normalised even when the result is
// false, and turned sideways only when the contact spot is blocked and a free one beside it can be
// reached.
bool RopeLandingMarker::AdjustApproach(Vector3 p, Vector3& d) {
  d.y = 0;
  d = d.normalized();
  const std::optional<Contact> c = FindContact(p, d);
  if (!c) return false;
  const auto& settings = Settings();
  const float r = settings.ControllerRadius;
  const int mask = settings.LayerMasks.BodyCastLayers;
  if (!IsSphereBlocked(mask, c->point, r, 1)) return true;
  // The order of the cross product follows the side of approach, so t points to the same hand of
  // the jumper whichever way the normal faces.
  Vector3 t = Vector3::Dot(c->normal, d) > 0 ? Vector3::Cross(Vector3::up(), c->normal)
                                             : Vector3::Cross(c->normal, Vector3::up());
  t = t.normalized();
  const float w = settings.VaultSettings.LandingSearchWidth;
  const Vector3 a = c->point - t * (w / 2) + Vector3(0, r, 0);
  const Vector3 b = c->point + t * (w / 2) + Vector3(0, r, 0);
  RaycastHit hitA, hitB;
  // Two spheres sweep towards each other from the ends of a span of width w centred on the
  // contact; each hit distance is the free run from that end.
  const bool fromA = Physics::SphereCast(a, r, t, hitA, w, mask, Physics::QTI::Ignore);
  const bool fromB = Physics::SphereCast(b, r, -t, hitB, w, mask, Physics::QTI::Ignore);
  const float dA = hitA.distance, dB = hitB.distance;
  const Vector3 sa = a + t * dA, sb = b - t * dB;
  const float lh = c->lineHeight;
  auto reachable = [&](Vector3 x) {
    return !Physics::Linecast(Vector3(p.x, lh, p.z), Vector3(x.x, lh, x.z), mask, Physics::QTI::Ignore);
  };
  auto turnToward = [&](Vector3 x) {
    d = (Vector3(x.x, lh, x.z) - Vector3(p.x, lh, p.z)).normalized();
    return true;
  };
  if (!fromA && !fromB) return false;
  // With a single hit only that sweep's stop is used, since the other distance measures nothing.
  if (fromA != fromB) {
    const Vector3 x = fromA ? sa : sb;
    return reachable(x) ? turnToward(x) : false;
  }
  // The free runs overlap, as with w = 2, dA = 1.2 and dB = 1.0, so the direction is kept.
  if (dA + dB > w) return true;
  // One sweep got past the middle, so the contact point itself is preferred if the line to it is
  // free.
  if (dA > w / 2 || dB > w / 2) {
    if (reachable(c->point)) return true;
    const Vector3 x = dA <= dB ? sa : sb;
    return reachable(x) ? turnToward(x) : false;
  }
  // Both sweeps stopped before the middle, so the longer run ends nearer the contact. With w = 2,
  // dA = 0.8 and dB = 0.5, sa is 0.2 from it and sb 0.5, and sa is tried first.
  const Vector3 first = dA > dB ? sa : sb;
  const Vector3 second = dA > dB ? sb : sa;
  if (reachable(first)) return turnToward(first);
  if (reachable(second)) return turnToward(second);
  return false;
}

std::optional<OpeningJumpPath> RopeLandingMarker::FindLanding(Vector3 position, Vector3 direction) {
  if (!IsUsable()) return std::nullopt;
  Vector3 d = direction;
  // Works on a copy, so the caller's direction stays as it was; the path below must use the
  // adjusted one.
  if (!AdjustApproach(position, d)) return std::nullopt;
  const int kind = GetKind();
  std::optional<OpeningJumpPath> path =
      kind == 1 || kind == 4 ? ComputeSillLanding(position, d) : ComputeFaceLanding(position, d);
  if (!path) return std::nullopt;
  if (!SegmentBoxCheck::IsVaultPathClear(*path, position, Settings().LayerMasks.BodyCastLayers)) return std::nullopt;
  return path;
}

}  // namespace kestrel::world

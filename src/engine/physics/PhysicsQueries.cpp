/*
 * Static Physics calls end here: settings and collision filters go straight to the current
 * PhysicsWorld, while rays, sweeps and overlaps run through shared helpers. A helper takes the
 * query mutex, lets the world settle, gathers raw hits or collider records in a scratch vector and
 * sorts them; the public method then converts them into the caller's form. Raw hits store only a
 * fraction of the cast, so the length the helper reports has to reach the conversion with them.
 * The next query reuses the scratch vectors, so results are copied out first. Scheduled ray
 * batches share the mutex but fill a vector of their own.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastCommand.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace kestrel::engine {

using detail::ColliderRecord;
using detail::FromBt;
using detail::PhysicsWorld;
using detail::QueryFilter;
using detail::RawHit;
using detail::ToBt;

// ---- hits ----

Ref<Transform> RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Ref<GameObject> RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Ref<Rigidbody> RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// ---- settings ----

namespace {
// The world is looked up again on each call through the current Player, so a setting belongs to
// that player's world and no reference is cached here.
PhysicsWorld& W() { return PhysicsWorld::Current(); }

// Layers are used as shift counts in 32-bit masks and as row indices of the layer matrix, so -1 or
// 32 must be stopped before reaching the world. The log line names the calling method.
bool ValidLayer(int layer, const char* what) {
  if (layer >= 0 && layer <= 31) return true;
  Debug::LogError(std::string(what) + ": layer " + std::to_string(layer) + " is out of 0..31.");
  return false;
}
}  // namespace

Vector3 Physics::gravity() { return W().gravity; }
// The world reads gravity at the start of a step, so a change takes effect with the next one and
// does not alter velocities by itself.
void Physics::SetGravity(Vector3 g) { W().gravity = g; }
bool Physics::queriesHitTriggers() { return W().queriesHitTriggers; }
// Consulted just for queries in UseGlobal mode; a query that passes Collide reports triggers
// whatever this says.
void Physics::SetQueriesHitTriggers(bool on) { W().queriesHitTriggers = on; }
bool Physics::queriesHitBackfaces() { return W().queriesHitBackfaces; }
// Ends up as a triangle flag in PhysicsWorld::RayFlags, so it affects rays and not sweeps or
// overlaps.
void Physics::SetQueriesHitBackfaces(bool on) { W().queriesHitBackfaces = on; }
bool Physics::autoSimulation() { return W().autoSimulation; }
// Decides who may step the world: when on, RunFixedPhysicsStep does and Physics::Simulate refuses;
// when off, the roles are swapped.
void Physics::SetAutoSimulation(bool on) { W().autoSimulation = on; }
bool Physics::autoSyncTransforms() { return W().autoSyncTransforms; }
// When off, queries see moved transforms at the poses of the last sync or step. Added, removed or
// reshaped colliders are still settled before a query.
void Physics::SetAutoSyncTransforms(bool on) { W().autoSyncTransforms = on; }
float Physics::bounceThreshold() { return W().bounceThreshold; }
// A negative speed becomes 0. NaN does too, because max keeps its first argument when the
// comparison fails.
void Physics::SetBounceThreshold(float speed) { W().bounceThreshold = std::max(0.0f, speed); }
int64_t Physics::stepCount() { return W().steps; }
Physics::Membership Physics::membership() { return W().Count(); }

void Physics::Simulate(float step) {
  PhysicsWorld& w = W();
  // With automatic stepping on, a manual step would advance the same world twice, so the call is
  // refused rather than queued.
  if (w.autoSimulation) {
    Debug::LogError("Physics.Simulate is not allowed while Physics.autoSimulation is on; nothing was simulated.");
    return;
  }
  // Written as a negated comparison so that NaN is refused along with zero and negative steps;
  // infinity needs the second test.
  if (!(step > 0) || !std::isfinite(step)) {
    Debug::LogError("Physics.Simulate needs a positive, finite step; got " + std::to_string(step));
    return;
  }
  w.Simulate(step);
}

// Settles structure and poses at once, whatever autoSyncTransforms says, so it is the way to
// update by hand when that is off.
void Physics::SyncTransforms() { W().SyncAll(); }

void Physics::IgnoreCollision(const Ref<Collider>& a, const Ref<Collider>& b, bool ignore) {
  if (!a || !b) {
    Debug::LogError("Physics.IgnoreCollision needs two colliders.");
    return;
  }
  // The pair is remembered by the colliders' instance ids, not by their world records, so neither
  // collider has to be in the world at this moment.
  W().SetIgnored(a.get(), b.get(), ignore);
}

// A null collider answers false without a log entry, unlike the setter.
bool Physics::GetIgnoreCollision(const Ref<Collider>& a, const Ref<Collider>& b) {
  return a && b && W().IsIgnored(a->GetInstanceID(), b->GetInstanceID());
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // Both layers are checked before the matrix is touched, so a bad second layer cannot leave half
  // a change. Only the first bad one is logged.
  if (!ValidLayer(layer1, "Physics.IgnoreLayerCollision") || !ValidLayer(layer2, "Physics.IgnoreLayerCollision"))
    return;
  // The world stores which layers do collide, hence the inversion here and in the getter below.
  W().SetLayersCollide(layer1, layer2, !ignore);
}

// An invalid layer is logged and answered with false, which reads as "not ignored".
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  if (!ValidLayer(layer1, "Physics.GetIgnoreLayerCollision") || !ValidLayer(layer2, "Physics.GetIgnoreLayerCollision"))
    return false;
  return !W().LayersCollide(layer1, layer2);
}

// ---- query plumbing ----

namespace {

QueryFilter Filter(const PhysicsWorld& w, int mask, QueryTriggerInteraction mode) {
  QueryFilter f;
  f.layerMask = mask;
  // Collide wins over the world's setting and UseGlobal follows it, so with queriesHitTriggers
  // off, UseGlobal gives false while Collide still gives true. Other modes leave triggers out.
  f.hitTriggers = mode == QueryTriggerInteraction::Collide ||
                  (mode == QueryTriggerInteraction::UseGlobal && w.queriesHitTriggers);
  return f;
}

// Refuses input that cannot be normalized: the squared limit 1e-12 means a direction shorter than
// about 1e-6. NaN fails the comparisons. An infinite maxDistance is allowed, since ClampLength
// cuts it down later.
bool Usable(Vector3 direction, float maxDistance) {
  return maxDistance > 0 && direction.sqrMagnitude() > 1e-12f && std::isfinite(direction.x) &&
         std::isfinite(direction.y) && std::isfinite(direction.z);
}

// Queries of a cast batch on a job thread and those of the main thread take turns.
std::mutex& QueryMutex() {
  // One mutex for the process, created on first use. It is not recursive, so a helper that holds
  // it must not call another helper that locks.
  static std::mutex m;
  return m;
}

// Keeps its capacity between queries, which spares an allocation per call. Callers read it after
// the helper has released the mutex, so it serves main thread queries; the batch job has its own
// vector.
std::vector<RawHit>& Scratch() {
  static std::vector<RawHit> hits;
  return hits;
}
// Receives the overlap queries' results, and inside a sweep the colliders touched at the start. It
// holds bare record pointers, so it is to be read before colliders are removed.
std::vector<ColliderRecord*>& ScratchRecords() {
  static std::vector<ColliderRecord*> records;
  return records;
}

// Nearest first. Equal fractions are ordered by collider id, so the result does not depend on the
// order in which Bullet reports: two hits at 0 with ids 7 and 3 come out as 3, 7.
void SortHits(std::vector<RawHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const RawHit& a, const RawHit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.record->id < b.record->id;
  });
}

// Rays: every accepted hit (sorted), or only the nearest.
int CastRay(Vector3 origin, Vector3 direction, float maxDistance, int mask, QueryTriggerInteraction mode, bool closest,
        std::vector<RawHit>& hits, float& length) {
  // Both outputs are reset before the first early return, because callers pass an uninitialized
  // length and read the vector whatever the return value is.
  hits.clear();
  length = 0;
  if (!Usable(direction, maxDistance)) return 0;
  PhysicsWorld& w = W();
  // Taken before PrepareForQuery, which may rebuild shapes and bodies that a running batch job is
  // reading.
  std::lock_guard<std::mutex> lock(QueryMutex());
  w.PrepareForQuery();
  btVector3 from = ToBt(origin), dir = ToBt(direction.normalized());
  // A very long or infinite distance has no usable end point, so it is cut to the scene's bounds.
  // A length of 0 means the ray cannot reach the scene, and the query ends as a miss.
  length = w.ClampLength(from, dir, maxDistance, 0);
  if (!(length > 0)) return 0;
  w.RayAll(from, from + dir * length, Filter(w, mask, mode), closest, hits);
  // In closest mode the list holds one hit at most, so there is nothing to sort.
  if (!closest) SortHits(hits);
  return static_cast<int>(hits.size());
}

// Sweeps. Colliders the shape overlaps where it starts are skipped by the
// single casts and reported at distance 0 by the others.
int Sweep(const btConvexShape& shape, const btTransform& start, Vector3 direction, float maxDistance, int mask,
          QueryTriggerInteraction mode, bool closest, std::vector<RawHit>& hits, float& length) {
  hits.clear();
  length = 0;
  if (!Usable(direction, maxDistance)) return 0;
  PhysicsWorld& w = W();
  std::lock_guard<std::mutex> lock(QueryMutex());
  // Under the lock for the same reason as in CastRay.
  w.PrepareForQuery();
  btVector3 dir = ToBt(direction.normalized());
  btVector3 center;
  btScalar radius = 0;
  shape.getBoundingSphere(center, radius);
  // The bounding radius widens the scene's box, so a shape whose centre line passes beside the box
  // but whose side reaches into it is not cut off as a miss.
  length = w.ClampLength(start.getOrigin(), dir, maxDistance, radius);
  if (!(length > 0)) return 0;
  QueryFilter f = Filter(w, mask, mode);
  std::vector<ColliderRecord*>& overlapping = ScratchRecords();
  // Start overlaps are gathered apart from the sweep because the two modes treat them in opposite
  // ways: one drops them, the other lists them at distance 0.
  w.Overlap(shape, start, f, overlapping);
  btTransform end = start;
  end.setOrigin(start.getOrigin() + dir * length);
  // All hits are requested even for a closest cast. If Bullet kept only the nearest, a collider
  // overlapped at the start could take that place and hide the first real obstacle behind it.
  w.SweepAll(shape, start, end, f, false, hits);
  auto inside = [&](const RawHit& h) {
    return std::find(overlapping.begin(), overlapping.end(), h.record) != overlapping.end();
  };
  // Removes swept hits on the start overlaps in both modes, so that the list form below does not
  // report such a collider twice.
  hits.erase(std::remove_if(hits.begin(), hits.end(), inside), hits.end());
  if (closest) {
    if (hits.size() > 1) {
      SortHits(hits);
      hits.resize(1);
    }
    return static_cast<int>(hits.size());
  }
  // A start overlap has no point of impact: it gets fraction 0, a zero point, a normal facing back
  // along the cast and no triangle.
  for (ColliderRecord* r : overlapping) hits.push_back({r, 0.0f, btVector3(0, 0, 0), -dir, -1});
  SortHits(hits);
  return static_cast<int>(hits.size());
}

// The hits are already sorted, so a short span receives the nearest ones: five hits into a span of
// three write three and return 3. Entries beyond the returned count keep their old contents.
int CopyHits(const std::vector<RawHit>& hits, float length, std::span<RaycastHit> out) {
  int n = static_cast<int>(std::min(hits.size(), out.size()));
  for (int i = 0; i < n; ++i) out[i] = W().ToHit(hits[i], length);
  return n;
}

// The length must come from the same cast as the hits, since the distance is fraction times
// length.
std::vector<RaycastHit> AllHits(const std::vector<RawHit>& hits, float length) {
  std::vector<RaycastHit> out;
  out.reserve(hits.size());
  for (const RawHit& h : hits) out.push_back(W().ToHit(h, length));
  return out;
}

// On a miss the caller's hit is left as it was, so it may be read only when this returns true.
bool FirstHit(const std::vector<RawHit>& hits, float length, RaycastHit& hit) {
  if (hits.empty()) return false;
  hit = W().ToHit(hits.front(), length);
  return true;
}

// Shapes of the queries.
btBoxShape BoxShape(Vector3 halfExtents) {
  // Signs are dropped and each half extent is at least 0.002, twice the margin set below. Bullet
  // shrinks its core box by the margin, so a flat box would otherwise end up with a negative core.
  // Half extents (1, 0, -2) become (1, 0.002, 2).
  btBoxShape box(btVector3(std::max(std::fabs(halfExtents.x), 0.002f), std::max(std::fabs(halfExtents.y), 0.002f),
                           std::max(std::fabs(halfExtents.z), 0.002f)));
  // Bullet keeps the outer size when the margin changes, so this sharpens the corners without
  // making the box larger.
  box.setMargin(0.001f);
  return box;
}

// The floor keeps a zero radius from making an empty shape; a radius of -2 acts as 2.
btSphereShape SphereShape(float radius) { return btSphereShape(std::max(std::fabs(radius), 1e-5f)); }

/// A capsule between two sphere centres: its pose puts its axis (y) from p0 to p1.
btCapsuleShape CapsuleShape(Vector3 p0, Vector3 p1, float radius, btTransform& pose) {
  Vector3 axis = p1 - p0;
  // The length covers only the straight part between the sphere centres, as btCapsuleShape
  // expects. Points (0,0,0) and (0,2,0) give length 2 and a pose centred at (0,1,0); with radius
  // 0.5 the capsule is 3 tall.
  float length = axis.magnitude();
  // Nearly equal points have no axis to normalize, so the capsule stays upright and is in effect a
  // sphere.
  Quaternion q = length > 1e-6f ? Quaternion::FromToRotation(Vector3::up(), axis / length) : Quaternion::identity();
  pose = btTransform(ToBt(q), ToBt((p0 + p1) * 0.5f));
  return btCapsuleShape(std::max(std::fabs(radius), 1e-5f), length);
}

btTransform At(Vector3 p, Quaternion q = Quaternion::identity()) { return btTransform(ToBt(q), ToBt(p)); }

// Fills the list with the distinct colliders touching the shape. The list is the caller's, yet it
// is written under the query mutex.
int Overlaps(const btCollisionShape& shape, const btTransform& pose, int mask, QueryTriggerInteraction mode,
             std::vector<ColliderRecord*>& out) {
  PhysicsWorld& w = W();
  std::lock_guard<std::mutex> lock(QueryMutex());
  w.PrepareForQuery();
  w.Overlap(shape, pose, Filter(w, mask, mode), out);
  // Sorting by id makes the order repeatable, and makes a short result span receive the lowest
  // ids.
  std::sort(out.begin(), out.end(), [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
  return static_cast<int>(out.size());
}

// The yes-or-no form of Overlaps: it builds no list, and the world stops measuring once one
// collider is found.
bool Touches(const btCollisionShape& shape, const btTransform& pose, int mask, QueryTriggerInteraction mode) {
  PhysicsWorld& w = W();
  std::lock_guard<std::mutex> lock(QueryMutex());
  w.PrepareForQuery();
  return w.Touches(shape, pose, Filter(w, mask, mode));
}

// Surplus colliders are dropped without notice; a return value equal to the span's size may mean
// that there were more.
int CopyColliders(const std::vector<ColliderRecord*>& in, std::span<Ref<Collider>> out) {
  int n = static_cast<int>(std::min(in.size(), out.size()));
  for (int i = 0; i < n; ++i) out[i] = Ref<Collider>(in[i]->collider);
  return n;
}

// Turns record pointers, which are valid only while the collider is registered, into references
// the caller can keep.
std::vector<Ref<Collider>> AllColliders(const std::vector<ColliderRecord*>& in) {
  std::vector<Ref<Collider>> out;
  out.reserve(in.size());
  for (ColliderRecord* r : in) out.emplace_back(r->collider);
  return out;
}

}  // namespace

// ---- rays ----

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QTI mode) {
  float length;
  // Any hit will do for a yes or no, and closest mode lets Bullet trim its search as it goes.
  return CastRay(origin, direction, maxDistance, layerMask, mode, true, Scratch(), length) > 0;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QTI mode) {
  float length;
  CastRay(origin, direction, maxDistance, layerMask, mode, true, Scratch(), length);
  // After a refused or missed cast the scratch list is empty, so this returns false and leaves the
  // caller's hit alone.
  return FirstHit(Scratch(), length, hit);
}

// Runs the whole batch as one job, whatever minCommandsPerJob says. Each command yields one result
// at the same index.
JobHandle RaycastBatch::Schedule(NativeArray<RaycastCommand> commands, NativeArray<RaycastHit> results,
                                 int minCommandsPerJob, JobHandle dependsOn) {
  (void)minCommandsPerJob;
  if (!commands.IsCreated() || !results.IsCreated() || commands.Length() != results.Length()) {
    Debug::LogError("RaycastCommand.ScheduleBatch needs created command and result arrays of one length.");
    // Even on bad input the caller gets a handle that finishes after dependsOn, so a chain of jobs
    // built on it still works.
    return JobSystem::Schedule([] {}, dependsOn);
  }
  PhysicsWorld& w = W();
  {
    // The inner scope releases the mutex before the job is scheduled, because the job takes it as
    // well.
    std::lock_guard<std::mutex> lock(QueryMutex());
    w.PrepareForQuery();  // here, so the job only reads the world
  }
  // The world is fixed when scheduling, not looked up in the job, so the batch queries this world
  // even if another player becomes current. It has to outlive the job.
  PhysicsWorld* world = &w;
  return JobSystem::Schedule(
      [world, commands, results]() mutable {
        std::vector<RawHit> hits;
        // Held for the whole batch, so a main thread query made meanwhile waits until the last
        // command is done.
        std::lock_guard<std::mutex> lock(QueryMutex());
        for (int i = 0; i < commands.Length(); ++i) {
          const RaycastCommand& c = commands[i];
          // Written first, so that a skipped or missed command leaves an empty hit rather than old
          // contents of the array.
          results[i] = RaycastHit{};
          // A maxHits below 1 asks for nothing. Values above 1 still give just the nearest hit,
          // since there is one result per command.
          if (c.maxHits < 1 || !Usable(c.direction, c.distance)) continue;
          const btVector3 from = ToBt(c.from), dir = ToBt(c.direction.normalized());
          const float length = world->ClampLength(from, dir, c.distance, 0);
          if (!(length > 0)) continue;
          hits.clear();
          // The global trigger setting is read when the job runs, not when it was scheduled.
          world->RayAll(from, from + dir * length, Filter(*world, c.layerMask, QueryTriggerInteraction::UseGlobal), true, hits);
          if (!hits.empty()) results[i] = world->ToHit(hits.front(), length);
        }
      },
      dependsOn);
}

bool Physics::Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QTI mode) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, mode);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QTI mode) {
  float length;
  // The collector keeps one hit per collider, so a mesh crossed several times appears once, with
  // its nearest crossing.
  CastRay(origin, direction, maxDistance, layerMask, mode, false, Scratch(), length);
  return AllHits(Scratch(), length);
}

int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             int layerMask, QTI mode) {
  float length;
  CastRay(origin, direction, maxDistance, layerMask, mode, false, Scratch(), length);
  // Every hit is collected and sorted before copying, so a short span loses the farthest hits and
  // not arbitrary ones.
  return CopyHits(Scratch(), length, results);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, QTI mode) {
  RaycastHit hit;
  return Linecast(start, end, hit, layerMask, mode);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask, QTI mode) {
  Vector3 d = end - start;
  // The difference serves as direction and its length as range, so nothing beyond the end point is
  // hit. Coinciding points give an unusable direction and therefore false.
  return Raycast(start, d, hit, d.magnitude(), layerMask, mode);
}

// ---- sweeps ----

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QTI mode) {
  btSphereShape shape = SphereShape(radius);
  float length;
  // Colliders the sphere already overlaps at the origin are skipped, so this can return false
  // while the sphere sits inside something.
  Sweep(shape, At(origin), direction, maxDistance, layerMask, mode, true, Scratch(), length);
  return FirstHit(Scratch(), length, hit);
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, QTI mode) {
  btSphereShape shape = SphereShape(radius);
  float length;
  // Unlike SphereCast, this lists the colliders overlapped at the origin, at distance 0 and ahead
  // of the rest.
  Sweep(shape, At(origin), direction, maxDistance, layerMask, mode, false, Scratch(), length);
  return AllHits(Scratch(), length);
}

int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance, int layerMask, QTI mode) {
  btSphereShape shape = SphereShape(radius);
  float length;
  Sweep(shape, At(origin), direction, maxDistance, layerMask, mode, false, Scratch(), length);
  // Start overlaps sort first, so with a short span they can use up the room for colliders further
  // along.
  return CopyHits(Scratch(), length, results);
}

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, Quaternion orientation,
                      float maxDistance, int layerMask, QTI mode) {
  RaycastHit hit;
  return BoxCast(center, halfExtents, direction, hit, orientation, maxDistance, layerMask, mode);
}

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit, Quaternion orientation,
                      float maxDistance, int layerMask, QTI mode) {
  btBoxShape shape = BoxShape(halfExtents);
  float length;
  Sweep(shape, At(center, orientation), direction, maxDistance, layerMask, mode, true, Scratch(), length);
  return FirstHit(Scratch(), length, hit);
}

int Physics::BoxCastNonAlloc(Vector3 center, Vector3 halfExtents, Vector3 direction, std::span<RaycastHit> results,
                             Quaternion orientation, float maxDistance, int layerMask, QTI mode) {
  btBoxShape shape = BoxShape(halfExtents);
  float length;
  Sweep(shape, At(center, orientation), direction, maxDistance, layerMask, mode, false, Scratch(), length);
  return CopyHits(Scratch(), length, results);
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float maxDistance,
                          int layerMask, QTI mode) {
  RaycastHit hit;
  return CapsuleCast(point1, point2, radius, direction, hit, maxDistance, layerMask, mode);
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, int layerMask, QTI mode) {
  btTransform pose;
  // CapsuleShape also fills the pose, so it has to run before the pose is passed on.
  btCapsuleShape shape = CapsuleShape(point1, point2, radius, pose);
  float length;
  Sweep(shape, pose, direction, maxDistance, layerMask, mode, true, Scratch(), length);
  return FirstHit(Scratch(), length, hit);
}

int Physics::CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                 std::span<RaycastHit> results, float maxDistance, int layerMask, QTI mode) {
  btTransform pose;
  btCapsuleShape shape = CapsuleShape(point1, point2, radius, pose);
  float length;
  Sweep(shape, pose, direction, maxDistance, layerMask, mode, false, Scratch(), length);
  return CopyHits(Scratch(), length, results);
}

// ---- overlaps ----

std::vector<Ref<Collider>> Physics::OverlapSphere(Vector3 position, float radius, int layerMask, QTI mode) {
  // The temporary shape lives until the end of this full expression, which is long enough because
  // Overlaps keeps no pointer to it.
  Overlaps(SphereShape(radius), At(position), layerMask, mode, ScratchRecords());
  return AllColliders(ScratchRecords());
}

int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Ref<Collider>> results, int layerMask,
                                   QTI mode) {
  Overlaps(SphereShape(radius), At(position), layerMask, mode, ScratchRecords());
  return CopyColliders(ScratchRecords(), results);
}

std::vector<Ref<Collider>> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                               int layerMask, QTI mode) {
  Overlaps(BoxShape(halfExtents), At(center, orientation), layerMask, mode, ScratchRecords());
  return AllColliders(ScratchRecords());
}

int Physics::OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Ref<Collider>> results,
                                Quaternion orientation, int layerMask, QTI mode) {
  Overlaps(BoxShape(halfExtents), At(center, orientation), layerMask, mode, ScratchRecords());
  return CopyColliders(ScratchRecords(), results);
}

std::vector<Ref<Collider>> Physics::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, int layerMask,
                                                   QTI mode) {
  btTransform pose;
  btCapsuleShape shape = CapsuleShape(point0, point1, radius, pose);
  Overlaps(shape, pose, layerMask, mode, ScratchRecords());
  return AllColliders(ScratchRecords());
}

int Physics::OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<Ref<Collider>> results,
                                    int layerMask, QTI mode) {
  btTransform pose;
  btCapsuleShape shape = CapsuleShape(point0, point1, radius, pose);
  Overlaps(shape, pose, layerMask, mode, ScratchRecords());
  return CopyColliders(ScratchRecords(), results);
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QTI mode) {
  // Contact within the world's small touch tolerance counts, so a collider just grazing the sphere
  // gives true.
  return Touches(SphereShape(radius), At(position), layerMask, mode);
}

bool Physics::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask, QTI mode) {
  return Touches(BoxShape(halfExtents), At(center, orientation), layerMask, mode);
}

bool Physics::CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask, QTI mode) {
  btTransform pose;
  btCapsuleShape shape = CapsuleShape(start, end, radius, pose);
  return Touches(shape, pose, layerMask, mode);
}

}  // namespace kestrel::engine

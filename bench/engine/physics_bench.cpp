// Physics through the engine's components beside the same work done on a
// Bullet world directly: 10,000 ray casts and 10,000 capsule overlaps in a
// scene of 2,000 colliders, one character controller move beside the single
// capsule sweep it is built from, and one step of 500 falling bodies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/CountingAllocator.h"

using namespace kestrel::engine;

namespace {

// These sizes are shared by both sides of each pair, so changing one changes the engine run and
// its baseline together. kQueries and kBodies also scale SetItemsProcessed, which makes the
// reported rate one per query or per body and not one per iteration.
constexpr int kColliders = 2000;
constexpr int kQueries = 10000;
constexpr int kBodies = 500;

// A neutral description that both scenes are built from. All three components of size are drawn
// for each kind, but a sphere reads only x and a capsule only x and y.
struct Shape {
  int kind;  // 0 box, 1 sphere, 2 capsule
  Vector3 position;
  Vector3 size;
};

// The fixed seed makes every call return the same list, so EngineScene and BulletScene hold equal
// colliders. Kinds rotate with i % 3, which for 2,000 gives 667 boxes, 667 spheres and 666
// capsules. The order of the draws decides the scene, so an added or moved draw changes every
// collider after it.
std::vector<Shape> SceneShapes() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-50, 50), y(0, 20), s(0.3f, 2.0f);
  std::vector<Shape> out;
  for (int i = 0; i < kColliders; ++i) out.push_back({i % 3, {x(rng), y(rng), x(rng)}, {s(rng), s(rng), s(rng)}});
  return out;
}

struct Probe {
  Vector3 origin, direction;
};

// Seeded apart from the scene, so the probes stay the same when the scene's draws change. The
// capsule overlaps use only the origins.
std::vector<Probe> Probes() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-50, 50), y(0, 20), d(-1, 1);
  std::vector<Probe> out;
  for (int i = 0; i < kQueries; ++i) {
    Vector3 dir(d(rng), d(rng), d(rng));
    // A squared length under 1e-4 is a length under 0.01, too short to normalize reliably, so a
    // fixed direction takes its place.
    if (dir.sqrMagnitude() < 1e-4f) dir = Vector3::forward();
    out.push_back({{x(rng), y(rng), x(rng)}, dir.normalized()});
  }
  return out;
}

// Call it after the timing loop, with a count taken once the set-up was done; otherwise building
// the scene is charged to the iterations. An iteration of the query benchmarks is 10,000 queries,
// so one allocation per query shows as 10,000.
void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

struct EngineScene {
  // The player is made before the first GameObject and held for as long as the scene is used,
  // though no benchmark ticks it.
  EngineScene() : player(std::make_unique<Player>(std::make_shared<ManualClock>())) {
    for (const Shape& s : SceneShapes()) {
      Ref<GameObject> go = GameObject::Create("c");
      go->transform()->SetPosition(s.position);
      if (s.kind == 0) {
        go->AddComponent<BoxCollider>()->SetSize(s.size);
      } else if (s.kind == 1) {
        go->AddComponent<SphereCollider>()->SetRadius(s.size.x * 0.5f);
      } else {
        Ref<CapsuleCollider> c = go->AddComponent<CapsuleCollider>();
        c->SetRadius(s.size.x * 0.3f);
        // This height includes both round ends, while Bullet's capsule takes only the straight
        // part between them, hence the subtraction in BulletScene.
        c->SetHeight(s.size.y * 2);
      }
    }
    // No frame runs before the queries, so the positions set above are handed to the physics here,
    // outside the timed loop.
    Physics::SyncTransforms();
  }
  std::unique_ptr<Player> player;
};

struct BulletScene {
  BulletScene() : dispatcher(&config), world(&dispatcher, &broadphase, &config) {
    for (const Shape& s : SceneShapes()) {
      std::unique_ptr<btCollisionShape> shape;
      if (s.kind == 0) {
        // Bullet takes half extents, so the full size is halved. The smaller margin leaves the
        // outer size as it was and only thins the rounded layer inside it.
        auto box = std::make_unique<btBoxShape>(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f);
        box->setMargin(0.001f);
        shape = std::move(box);
      } else if (s.kind == 1) {
        shape = std::make_unique<btSphereShape>(s.size.x * 0.5f);
      } else {
        float r = s.size.x * 0.3f;
        // For size x = 1 and y = 1 the radius is 0.3 and the straight part 2 - 0.6 = 1.4. For x =
        // 2 and y = 0.3 it would be 0.6 - 1.2 = -0.6, so it is clamped to 0 and the capsule
        // becomes a sphere.
        shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, s.size.y * 2 - 2 * r));
      }
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape.get());
      // Set before the object is added, because adding it computes its broadphase box from the
      // current transform.
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.position.x, s.position.y, s.position.z)));
      world.addCollisionObject(o.get());
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(o));
    }
    world.updateAabbs();
  }
  // The order of these members matters: the dispatcher's constructor reads config, and the world
  // is built on all three above it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btCollisionWorld world;
  // Bullet keeps raw pointers to shapes and objects, so these two vectors are what owns them.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

void Raycasts_Baseline(benchmark::State& state) {
  BulletScene scene;
  std::vector<Probe> probes = Probes();
  long before = kestrel::testing::AllocationCount();
  int hits = 0;
  for (auto _ : state) {
    for (const Probe& p : probes) {
      btVector3 from(p.origin.x, p.origin.y, p.origin.z);
      // The direction has unit length, so the ray is 50 long, the same reach as the maximum
      // distance passed to Physics::Raycast.
      btVector3 to = from + btVector3(p.direction.x, p.direction.y, p.direction.z) * 50;
      // A new callback for each ray, since it keeps the closest fraction found so far and an old
      // one would cut the next ray short.
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      // Selects the GJK convex cast in place of Bullet's default ray test against convex shapes.
      cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      scene.world.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
  }
  benchmark::DoNotOptimize(hits);
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void Raycasts(benchmark::State& state) {
  EngineScene scene;
  std::vector<Probe> probes = Probes();
  long before = kestrel::testing::AllocationCount();
  int hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    for (const Probe& p : probes) hits += Physics::Raycast(p.origin, p.direction, hit, 50);
  }
  benchmark::DoNotOptimize(hits);
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * kQueries);
}

// Counts contact points, not colliders: one collider can add several, so this total need not equal
// the one from the engine's overlap.
struct CountContacts final : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    ++count;
    return 0;
  }
  int count = 0;
};

void CapsuleOverlaps_Baseline(benchmark::State& state) {
  BulletScene scene;
  std::vector<Probe> probes = Probes();
  // Radius 0.5 and a straight part of 1 make a capsule 2 high, the same volume as the engine
  // query's segment from 0.5 below to 0.5 above the origin.
  btCapsuleShape capsule(0.5f, 1.0f);
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  long before = kestrel::testing::AllocationCount();
  int found = 0;
  for (auto _ : state) {
    for (const Probe& p : probes) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.origin.x, p.origin.y, p.origin.z)));
      CountContacts cb;
      scene.world.contactTest(&probe, cb);
      found += cb.count;
    }
  }
  benchmark::DoNotOptimize(found);
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void CapsuleOverlaps(benchmark::State& state) {
  EngineScene scene;
  std::vector<Probe> probes = Probes();
  // Sized before the allocation count is taken, so its own storage is not reported.
  std::vector<Ref<Collider>> buffer(16);
  long before = kestrel::testing::AllocationCount();
  int found = 0;
  for (auto _ : state) {
    for (const Probe& p : probes) {
      found += Physics::OverlapCapsuleNonAlloc(p.origin - Vector3(0, 0.5f, 0), p.origin + Vector3(0, 0.5f, 0), 0.5f,
                                               buffer);
    }
  }
  benchmark::DoNotOptimize(found);
  ReportAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * kQueries);
}

// A controller walking to and fro across a floor, turning just short of a
// wall (free moves, the common case), and one pushing against the wall (every
// side sweep hits it and the hit is delivered). The baselines make the raw
// queries of the same moves (the overlap test before it, then the step-up,
// the side and the step-down sweeps of the capsule) against the same floor
// and wall, along the same path, and move the capsule by hand.
constexpr float kTurnAt = 2.0f, kTurnBack = -5.0f;
// Where the controller comes to rest against the wall: the wall's face, less
// the radius and the skin.
constexpr float kAtWall = 2.75f - 0.5f - 0.08f;

// The floor's top is at y = -60 and the scene's colliders lie around 0 to 20, so they fill the
// broadphase without touching the capsule. The blocked flag only picks the start and whether x
// moves.
void ControllerMoveRaw(benchmark::State& state, bool blocked) {
  BulletScene scene;
  btBoxShape floor(btVector3(100, 0.5f, 100));
  btCollisionObject floorObject;
  floorObject.setCollisionShape(&floor);
  floorObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -60.5f, 0)));
  scene.world.addCollisionObject(&floorObject);
  btBoxShape wall(btVector3(0.25f, 1.5f, 1.5f));
  btCollisionObject wallObject;
  wallObject.setCollisionShape(&wall);
  wallObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(3, -59, 0)));
  scene.world.addCollisionObject(&wallObject);
  btCapsuleShape capsule(0.5f, 1.0f);
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  struct Touches : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      // Penetration is a negative distance, so starting from 0 this stays 0 unless something
      // overlaps.
      deepest = std::min(deepest, p.getDistance());
      return 0;
    }
    btScalar deepest = 0;
  };
  constexpr float kStep = 0.3f, kSkin = 0.08f;
  float x = blocked ? kAtWall : 0, dir = 1;
  // Returns how far the capsule gets, as a fraction of the path, or 1 when nothing is in the way.
  auto sweep = [&](const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    scene.world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), cb);
    return cb.m_closestHitFraction;
  };
  for (auto _ : state) {
    // Where the controller stands: a skin above the floor's top at -60, the
    // capsule's centre one half-height (1) above its foot.
    const btVector3 at(x, -60.0f + kSkin + 1.0f, 0);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    Touches touches;
    scene.world.contactTest(&probe, touches);
    const btVector3 up = at + btVector3(0, kStep, 0);
    float f = sweep(at, up + btVector3(0, kSkin, 0));
    const btVector3 side = up + btVector3(0.1f * dir, 0, 0);
    // Blocked, the capsule's side is at 2.17 + 0.5 = 2.67, so the wall's face at 2.75 is met after
    // 0.08 of the 0.18 swept, a fraction of about 0.44. The fractions are summed only to keep the
    // results in use; they do not shorten the path.
    f += sweep(up, side + btVector3(kSkin * dir, 0, 0));
    f += sweep(side, side - btVector3(0, kStep + 0.02f + kSkin, 0));
    if (!blocked) {
      x += 0.1f * dir;
      // Tested after the move, so x can pass a bound by about one step: near 2.1 at most, still
      // short of kAtWall at 2.17.
      if (x > kTurnAt || x < kTurnBack) dir = -dir;
    }
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(touches.deepest);
  }
}

void ControllerMoveEngine(benchmark::State& state, bool blocked) {
  EngineScene scene;
  Ref<GameObject> floor = GameObject::Create("floor");
  floor->transform()->SetPosition({0, -60.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
  Ref<GameObject> wall = GameObject::Create("wall");
  wall->transform()->SetPosition({3, -59, 0});
  wall->AddComponent<BoxCollider>()->SetSize({0.5f, 3, 3});
  Ref<GameObject> walker = GameObject::Create("walker");
  // The first move's -0.02 takes the foot from -59.9 to -59.92, the height the baseline stands at
  // (-60 plus the 0.08 skin).
  walker->transform()->SetPosition({blocked ? kAtWall : 0, -59.9f, 0});
  // Radius, height, skin and step height stay at the engine's defaults, while the baseline spells
  // out its own values. The two are comparable only while those agree.
  Ref<CharacterController> cc = walker->AddComponent<CharacterController>();
  cc->SetCenter({0, 1, 0});
  float dir = 1;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    cc->Move({0.1f * dir, -0.02f, 0});
    float x = walker->transform()->position().x;
    if (!blocked && (x > kTurnAt || x < kTurnBack)) dir = -dir;
  }
  ReportAllocations(state, before);
  const float x = walker->transform()->position().x;
  // Both checks use 2.12 as the limit. They turn a run that did not follow its intended path into
  // an error, so its time is not taken for a valid result.
  if (blocked && x < kAtWall - 0.05f) state.SkipWithError("the controller left the wall");
  if (!blocked && x > kAtWall - 0.05f) state.SkipWithError("the controller reached the wall");
}

void ControllerMove_Baseline(benchmark::State& state) { ControllerMoveRaw(state, false); }
void ControllerMove(benchmark::State& state) { ControllerMoveEngine(state, false); }
void ControllerMoveBlocked_Baseline(benchmark::State& state) { ControllerMoveRaw(state, true); }
void ControllerMoveBlocked(benchmark::State& state) { ControllerMoveEngine(state, true); }

// Bodies dropped in a grid over a floor; each iteration is one step.
void Step500_Baseline(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape floor(btVector3(50, 0.5f, 50));
  btCollisionObject floorObject;
  floorObject.setCollisionShape(&floor);
  floorObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addCollisionObject(&floorObject);
  btSphereShape ball(0.25f);
  btVector3 inertia;
  // All balls share one shape and a mass of 1, so the inertia is worked out once.
  ball.calculateLocalInertia(1, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < kBodies; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ball, inertia);
    // Two layers of 25 by 10, spaced 1 apart, so balls 0.5 across start clear of each other. Body
    // 260 lands at x = 10 - 12 = -2, y = 1 + 1 = 2, z = 0 - 5 = -5.
    info.m_startWorldTransform.setOrigin(btVector3(float(i % 25) - 12, 1 + float(i / 250), float(i / 25 % 10) - 5));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(bodies.back().get());
  }
  // Zero substeps makes Bullet take exactly one step of the given 0.02. The bodies are not reset
  // between iterations: the lower layer starts 0.75 above the floor and needs about 20 steps to
  // land, so longer runs mostly measure contact.
  for (auto _ : state) world.stepSimulation(0.02f, 0, 0.02f);
  // The bodies and the floor are declared after the world and so destroyed before it; removing
  // them first leaves it no dangling pointers.
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&floorObject);
  state.SetItemsProcessed(state.iterations() * kBodies);
}

void Step500(benchmark::State& state) {
  Player player(std::make_shared<ManualClock>());
  Physics::SetAutoSimulation(false);
  Ref<GameObject> floor = GameObject::Create("floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
  for (int i = 0; i < kBodies; ++i) {
    Ref<GameObject> go = GameObject::Create("ball");
    go->transform()->SetPosition({float(i % 25) - 12, 1 + float(i / 250), float(i / 25 % 10) - 5});
    go->AddComponent<SphereCollider>()->SetRadius(0.25f);
    go->AddComponent<Rigidbody>()->SetSleepThreshold(0);  // keep them all awake, as the baseline does
  }
  // Steps are made by hand, one per iteration, with the baseline's step length.
  for (auto _ : state) Physics::Simulate(0.02f);
  state.SetItemsProcessed(state.iterations() * kBodies);
}

}  // namespace

// An iteration here is a whole batch of queries or a step of all bodies, hence milliseconds; the
// controller benchmarks time a single move, hence microseconds.
BENCHMARK(Raycasts_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Raycasts)->Unit(benchmark::kMillisecond);
BENCHMARK(CapsuleOverlaps_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(CapsuleOverlaps)->Unit(benchmark::kMillisecond);
BENCHMARK(ControllerMove_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(ControllerMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(ControllerMoveBlocked_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(ControllerMoveBlocked)->Unit(benchmark::kMicrosecond);
BENCHMARK(Step500_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Step500)->Unit(benchmark::kMillisecond);

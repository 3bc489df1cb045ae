#pragma once
// Physics of the current player's scene: queries, settings, layers and manual
// stepping, on top of Bullet (whose headers stay inside the physics sources).
//
// Queries see every enabled collider of active objects. A layer mask selects
// colliders by their game object's layer; triggers are seen as the trigger
// mode says (UseGlobal follows `queriesHitTriggers`). Rays and casts that start
// inside a convex collider do not report it; the "All" and "NonAlloc" casts
// report colliders the swept shape already overlaps at its start with
// distance 0, point zero and the normal against the direction, which the
// single casts skip. Mesh colliders are one-sided for rays unless
// `queriesHitBackfaces` is set.
//
// Results of the "All" and "NonAlloc" casts come nearest first (ties by
// collider instance id); overlaps come by collider instance id. A NonAlloc
// query writes at most `results.size()` entries, keeps the nearest (or
// lowest-id) ones and returns how many it wrote.
//
// Simulation: with `autoSimulation` on (the default) the player simulates one
// step after each fixed update; with it off, `Simulate(step)` does. Every step
// first syncs transforms into the scene, then moves the bodies and writes their
// poses back, then delivers the step's trigger and collision messages (see
// Behaviour.h). With `autoSyncTransforms` on, queries also see transform
// changes made since the last step; with it off they see the poses of the last
// step or SyncTransforms.
//
// Settings and the layer collision matrix belong to the current player's
// physics scene, so a new player starts from the defaults. Main thread only.

#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/LayerMask.h"

namespace kestrel::engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

/// What a character controller's move touched.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags bit) { return (flags & bit) != CollisionFlags::None; }

/// One hit of a ray or a cast.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Ref<Collider> collider;
  /// The triangle of a mesh collider that was hit, else -1.
  int triangleIndex = -1;

  Ref<Transform> transform() const;
  Ref<GameObject> gameObject() const;
  Ref<Rigidbody> rigidbody() const;
};

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = ~0;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  using QTI = QueryTriggerInteraction;

  // Settings of the current scene.
  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);
  static bool queriesHitBackfaces();
  static void SetQueriesHitBackfaces(bool on);
  static bool autoSimulation();
  static void SetAutoSimulation(bool on);
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool on);
  /// Contacts slower than this (m/s) do not bounce.
  static float bounceThreshold();
  static void SetBounceThreshold(float speed);

  /// One step of `step` seconds. Refused with an error while autoSimulation
  /// is on, and for a step that is not positive and finite.
  static void Simulate(float step);
  /// Applies transform changes to the scene now.
  static void SyncTransforms();
  /// Steps run so far in the current scene (automatic and manual).
  static int64_t stepCount();
  /// What the current scene's simulation holds now: the enabled colliders of active objects (solid, trigger
  /// and character controllers apart) and the rigid bodies (the non-kinematic ones, which the steps move).
  struct Membership {
    int colliders = 0;
    int triggers = 0;
    int controllers = 0;
    int bodies = 0;
    int dynamicBodies = 0;
  };
  static Membership membership();

  /// The two colliders stop (or start again) colliding with each other.
  static void IgnoreCollision(const Ref<Collider>& a, const Ref<Collider>& b, bool ignore = true);
  static bool GetIgnoreCollision(const Ref<Collider>& a, const Ref<Collider>& b);
  /// Layers 0..31; others are refused with an error.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // Rays. The direction need not be normalised; a zero direction hits nothing.
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                            int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                             float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                             QTI mode = QTI::UseGlobal);
  /// A ray from start to end over their distance.
  static bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
                       QTI mode = QTI::UseGlobal);

  // Sweeps of a sphere, box or capsule along a direction.
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                         QTI mode = QTI::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                               QTI mode = QTI::UseGlobal);
  static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                QTI mode = QTI::UseGlobal);
  static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, Quaternion orientation = {},
                      float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                      Quaternion orientation = {}, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                      QTI mode = QTI::UseGlobal);
  static int BoxCastNonAlloc(Vector3 center, Vector3 halfExtents, Vector3 direction, std::span<RaycastHit> results,
                             Quaternion orientation = {}, float maxDistance = kInfinity,
                             int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  /// A capsule between the centres of its two end spheres.
  static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                          float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                          QTI mode = QTI::UseGlobal);
  static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                          QTI mode = QTI::UseGlobal);
  static int CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                 std::span<RaycastHit> results, float maxDistance = kInfinity,
                                 int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);

  // Overlaps (touching counts) and checks.
  static std::vector<Ref<Collider>> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                                  QTI mode = QTI::UseGlobal);
  static int OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Ref<Collider>> results,
                                   int layerMask = AllLayers, QTI mode = QTI::UseGlobal);
  static std::vector<Ref<Collider>> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = {},
                                               int layerMask = AllLayers, QTI mode = QTI::UseGlobal);
  static int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Ref<Collider>> results,
                                Quaternion orientation = {}, int layerMask = AllLayers, QTI mode = QTI::UseGlobal);
  static std::vector<Ref<Collider>> OverlapCapsule(Vector3 point0, Vector3 point1, float radius,
                                                   int layerMask = AllLayers, QTI mode = QTI::UseGlobal);
  static int OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<Ref<Collider>> results,
                                    int layerMask = AllLayers, QTI mode = QTI::UseGlobal);
  static bool CheckSphere(Vector3 position, float radius, int layerMask = DefaultRaycastLayers,
                          QTI mode = QTI::UseGlobal);
  static bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = {},
                       int layerMask = DefaultRaycastLayers, QTI mode = QTI::UseGlobal);
  static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask = DefaultRaycastLayers,
                           QTI mode = QTI::UseGlobal);
};

/// Registers the collider, rigid body and character controller types (with
/// their serialized fields) for scene and prefab files.
void RegisterPhysicsComponents();

}  // namespace kestrel::engine

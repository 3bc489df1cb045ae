#pragma once
// Internal: the Bullet scene behind one player's physics components. Only the
// physics sources include this header (it brings Bullet's).
//
// Every collider has a record owning its Bullet shape (baked with the
// transform's world scale). A collider of a simulated body is a child of the
// body's compound shape; every other collider (static, kinematic, trigger,
// character controller, mesh) has a collision object of its own that follows
// its transform. Shapes point back at their records (user pointer); objects
// point at a collider or a body record (user pointer, kind in the user index).
//
// Structure (which collider belongs to which body) is settled lazily before a
// query or a step; poses follow transforms by their pose versions, looked at
// only on the transforms that moved since the last sync.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace kestrel::engine::detail {

class PhysicsWorld;
struct BodyRecord;

enum class OwnerKind : int { Collider = 1, Body = 2 };

struct ColliderRecord {
  PhysicsWorld* world = nullptr;
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  Transform* transform = nullptr;
  int id = 0;
  bool isController = false;
  bool isMesh = false;  // a triangle mesh (not convex)
  /// The collider's class, for the shape centre its pose is moved to.
  enum class CenterKind : uint8_t { None, Box, Sphere, Capsule, Controller };
  CenterKind centerKind = CenterKind::None;

  std::unique_ptr<btCollisionShape> shape;  // null when there is nothing to collide with
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  Vector3 builtScale{1, 1, 1};
  bool shapeDirty = true;

  std::unique_ptr<btCollisionObject> own;  // own collision object (in the world while `inWorld`)
  bool inWorld = false;
  BodyRecord* body = nullptr;  // the attached body, as of the last structure pass
  bool inCompound = false;
  int childIndex = -1;
  uint32_t poseVersion = 0;
  bool queued = false;  // in the pose sync's list of this pass
  bool meshOnBodyReported = false;
  size_t slot = 0;  // index in the world's list

  bool trigger() const;
  /// Counts as a body for trigger messages.
  bool hasBodyOrController() const { return body != nullptr || isController; }
  int layer() const;
  /// World pose of the shape (transform pose moved to the centre).
  btTransform WorldPose() const;
  /// The transform's world scale (as lossyScale) and the shape's world pose, together.
  struct WorldState {
    Vector3 scale;
    btTransform pose;
  };
  WorldState CurrentWorld() const;
};

struct BodyRecord {
  PhysicsWorld* world = nullptr;
  Rigidbody* body = nullptr;
  GameObject* object = nullptr;
  Transform* transform = nullptr;
  int id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;  // null while kinematic
  bool inWorld = false;
  std::vector<ColliderRecord*> children;  // by compound child index
  // One child at the body's origin: the body uses that child's own (convex)
  // shape rather than the compound, which Bullet's continuous detection needs.
  bool single = false;
  uint32_t poseVersion = 0;
  bool queued = false;  // in the pose sync's list of this pass
  btVector3 velocityBefore{0, 0, 0};  // at the start of the last step
  bool dirty = true;  // the compound needs a rebuild
  size_t slot = 0;

  bool simulated() const { return rigid != nullptr; }
};

/// The colliders and bodies on one transform.
struct RecordsOnTransform {
  std::vector<ColliderRecord*> colliders;
  std::vector<BodyRecord*> bodies;
};

/// A hit before it becomes a RaycastHit.
struct RawHit {
  ColliderRecord* record = nullptr;
  float fraction = 0;  // of the swept length
  btVector3 point;
  btVector3 normal;
  int triangle = -1;
};

/// What a query accepts.
struct QueryFilter {
  int layerMask = -1;
  bool hitTriggers = true;
  const ColliderRecord* exclude = nullptr;
  /// Set: pairs must be allowed with this collider (layer matrix, ignored pairs); triggers never pass.
  const ColliderRecord* collidesWith = nullptr;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Player& owner);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The scene of the current player (made on first use).
  static PhysicsWorld& Current();

  // Settings.
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  bool autoSimulation = true;
  bool autoSyncTransforms = true;
  float bounceThreshold = 2.0f;
  int64_t steps = 0;
  Physics::Membership Count() const;

  // Membership (components call these from OnEnable / OnDisable).
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  void ShapeChanged(ColliderRecord* r);
  void TriggerChanged(ColliderRecord* r);
  void BodyChanged(BodyRecord* b);  // kinematic switch, mass, constraints
  void StructureChanged() { structureDirty_ = true; }

  // Layers and pairs.
  bool LayersCollide(int a, int b) const { return (layerMatrix_[a & 31] >> (b & 31)) & 1u; }
  void SetLayersCollide(int a, int b, bool collide);
  void SetIgnored(const Collider* a, const Collider* b, bool ignore);
  bool IsIgnored(int idA, int idB) const;
  bool PairAllowed(const ColliderRecord* a, const ColliderRecord* b) const;
  void ForgetPairsOf(int id);

  /// Settles structure, and poses when `autoSyncTransforms` (queries call this).
  void PrepareForQuery();
  /// Settles structure and every pose.
  void SyncAll();
  /// Moves one collider's own object to its transform now (a controller after Move).
  void SyncOne(ColliderRecord* r);
  /// Whether every pose was synced since the last transform change.
  bool PosesInSync() const;
  /// SyncOne after the collider's own transform was set once, `epochBefore`
  /// being the pose epoch just before. When the poses were in sync before and
  /// that transform (without children) holds no other collider or body, the
  /// world stays in sync: the next query need not look at every pose again.
  void SyncOwnMove(ColliderRecord* r, uint64_t epochBefore, bool wasInSync);

  // Query primitives. Lengths are finite (callers clamp). Results go to `out`.
  void RayAll(const btVector3& from, const btVector3& to, const QueryFilter& f, bool closestOnly,
              std::vector<RawHit>& out);
  /// A ray against one collider alone (no filter).
  void RayAgainst(ColliderRecord* r, const btVector3& from, const btVector3& to, std::vector<RawHit>& out);
  void SweepAll(const btConvexShape& shape, const btTransform& from, const btTransform& to, const QueryFilter& f,
                bool closestOnly, std::vector<RawHit>& out);
  /// Colliders touching the shape at the pose; each once.
  void Overlap(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
               std::vector<ColliderRecord*>& out);
  /// Whether the shape touches any collider at the pose (what Overlap would find some of).
  bool Touches(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f);
  /// Penetrations of the shape at the pose: (record, normal toward the shape, depth > 0).
  struct Penetration {
    ColliderRecord* record;
    btVector3 normal;
    float depth;
    btVector3 point;
  };
  void Penetrations(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                    std::vector<Penetration>& out);
  /// Ray length that reaches the far side of the scene's bounds (grown by `margin`).
  float ClampLength(const btVector3& origin, const btVector3& dir, float maxDistance, float margin) const;
  RaycastHit ToHit(const RawHit& h, float length) const;

  /// A collider's shape and world pose (false when it has no shape in the scene).
  bool ShapeOf(const ColliderRecord* r, const btCollisionShape*& shape, btTransform& pose,
               const btCollisionObject*& object) const;

  /// One simulation step with its messages.
  void Simulate(float step);

  /// Sends the hit to the controller's behaviours; the two lists are the
  /// caller's scratch storage, overwritten.
  void DeliverControllerHit(const ControllerColliderHit& hit, std::vector<Component*>& components,
                            std::vector<Ref<Behaviour>>& behaviours);

  ColliderRecord* RecordOf(const btCollisionObject* o, int childIndex) const;
  ColliderRecord* RecordOf(const btCollisionObjectWrapper* w) const;
  BodyRecord* FindBodyFor(const Collider* c) const;

  btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }

 private:
  struct PairState {
    Ref<Collider> a, b;
    int64_t seen = 0;   // step of the last contact
    int64_t since = 0;  // step of the first contact
    bool trigger = false;
    ContactPoint contact;  // seen from a
    Vector3 relativeVelocity;
  };

  unsigned RayFlags() const;
  void SettleStructure();
  void SyncPoses();
  void BuildShape(ColliderRecord* r);
  void AttachOwn(ColliderRecord* r);
  void DetachOwn(ColliderRecord* r);
  void RebuildBody(BodyRecord* b);
  void RemoveBodyFromWorld(BodyRecord* b);
  void WriteBack();
  void CollectContacts();
  void DeliverEvents();

  Player* owner_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  bool structureDirty_ = true;
  uint64_t seenHierarchy_ = 0;
  uint64_t seenPoses_ = 0;
  std::unordered_map<const Transform*, RecordsOnTransform> recordsOn_;  // colliders and bodies on each transform
  // Transforms with records whose pose changed since the last sync (each
  // transform lists itself once); the sync's own lists of what to look at.
  std::vector<Transform*> moved_, movedScratch_;
  std::vector<BodyRecord*> syncBodies_;
  std::vector<ColliderRecord*> syncColliders_;

  uint32_t layerMatrix_[32];
  std::unordered_set<uint64_t> ignored_;
  std::unordered_map<uint64_t, PairState> pairs_;
  std::vector<uint64_t> scratchKeys_;
};

inline uint64_t PairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace kestrel::engine::detail

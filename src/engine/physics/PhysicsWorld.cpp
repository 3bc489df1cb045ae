/*
 * Mirrors the scene's colliders and rigidbodies in a Bullet world and keeps both sides in step.
 * Component changes only mark records; SettleStructure later builds shapes and decides whether a
 * collider becomes a child of a simulated body or gets a collision object of its own, and
 * SyncPoses carries moved transforms over. Queries settle first and then turn Bullet's callbacks
 * into collider records. A step runs in a fixed order: sync, integrate, write poses back, sync
 * again, collect contacts, deliver events. Records are owned by the world, and components hold
 * bare pointers to them that are cleared on removal.
 */
#include "engine/physics/detail/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "engine/Behaviour.h"
#include "engine/KindOf.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Renderer.h"
#include "engine/detail/Guard.h"

namespace kestrel::engine::detail {

namespace {

// Convex shapes keep a thin margin so that box corners stay sharp in queries.
constexpr btScalar kMargin = 0.001f;
// Shapes this close count as touching.
constexpr btScalar kTouch = 1e-4f;

// The user index says what the untyped user pointer refers to, so it is checked before the cast.
// Query probes and objects of other Bullet users yield null.
ColliderRecord* AsCollider(const btCollisionObject* o) {
  return o && o->getUserIndex() == static_cast<int>(OwnerKind::Collider)
             ? static_cast<ColliderRecord*>(o->getUserPointer())
             : nullptr;
}
BodyRecord* AsBody(const btCollisionObject* o) {
  return o && o->getUserIndex() == static_cast<int>(OwnerKind::Body) ? static_cast<BodyRecord*>(o->getUserPointer())
                                                                     : nullptr;
}
// Tells this engine's objects from others sharing the process-wide Bullet hooks.
bool Ours(const btCollisionObject* o) { return AsCollider(o) || AsBody(o); }

// The one collider an object stands for: its own, or a single-shape body's child.
ColliderRecord* Direct(const btCollisionObject* o) {
  if (ColliderRecord* c = AsCollider(o)) return c;
  if (BodyRecord* b = AsBody(o); b && b->single && !b->children.empty()) return b->children.front();
  return nullptr;
}

// For a collider's own object this is the body it rides on, which is null for static scenery and
// controllers.
BodyRecord* BodyBehind(const btCollisionObject* o) {
  if (BodyRecord* b = AsBody(o)) return b;
  if (ColliderRecord* c = AsCollider(o)) return c->body;
  return nullptr;
}

// Pair rules for the children of compound shapes (the simulated bodies);
// shapes without a record (query shapes, other Bullet users) always pass.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  // BuildShape stores the record in the shape's user pointer, which is how a compound's child is
  // traced back to its collider.
  auto* a = static_cast<const ColliderRecord*>(s0->getUserPointer());
  auto* b = static_cast<const ColliderRecord*>(s1->getUserPointer());
  if (!a || !b || a->world != b->world) return true;
  return a->world->PairAllowed(a, b);
}

// Bullet's combine hooks receive only whole objects, so a body with several colliders uses the
// material of its first child, the one with the lowest id, for all its contacts.
const PhysicMaterial& MaterialOf(const btCollisionObject* o) {
  static const PhysicMaterial kDefault;
  const ColliderRecord* r = AsCollider(o);
  if (!r) {
    if (BodyRecord* b = AsBody(o); b && !b->children.empty()) r = b->children.front();
  }
  if (r && r->collider->sharedMaterial()) return *r->collider->sharedMaterial();
  return kDefault;
}

float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  // The higher enum value of the two modes decides, so swapping the objects changes nothing. For
  // 0.2 and 0.6, Minimum gives 0.2, Multiply 0.12, Maximum 0.6 and Average 0.4.
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Average: break;
  }
  return (a + b) * 0.5f;
}

btScalar CombinedRestitution(const btCollisionObject* o0, const btCollisionObject* o1) {
  // Pairs with a foreign object keep Bullet's usual product, as the hook is shared by the whole
  // process.
  if (!Ours(o0) || !Ours(o1)) return o0->getRestitution() * o1->getRestitution();
  const PhysicMaterial& a = MaterialOf(o0);
  const PhysicMaterial& b = MaterialOf(o1);
  return Combine(a.bounciness, b.bounciness, a.bounceCombine, b.bounceCombine);
}

btScalar CombinedFriction(const btCollisionObject* o0, const btCollisionObject* o1) {
  if (!Ours(o0) || !Ours(o1)) return std::clamp(o0->getFriction() * o1->getFriction(), -10.0f, 10.0f);
  const PhysicMaterial& a = MaterialOf(o0);
  const PhysicMaterial& b = MaterialOf(o1);
  // Only dynamicFriction takes part; the solver gets one friction value per contact.
  return Combine(a.dynamicFriction, b.dynamicFriction, a.frictionCombine, b.frictionCombine);
}

// The dispatcher of the simulation: triggers never collide (their overlaps
// are found after each step), nor do bodies that do not detect collisions.
class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Pairs that include a foreign object skip these rules and go straight to Bullet's own test.
    if (Ours(a) && Ours(b)) {
      ColliderRecord* ca = AsCollider(a);
      ColliderRecord* cb = AsCollider(b);
      if ((ca && ca->trigger()) || (cb && cb->trigger())) return false;
      if (ca && cb) return false;  // neither side is simulated
      for (BodyRecord* body : {BodyBehind(a), BodyBehind(b)}) {
        // One side with detection off is enough to drop the pair.
        if (body && !body->body->detectCollisions()) return false;
      }
      // Compound children are filtered pair by pair (ChildPairAllowed).
      ColliderRecord* da = Direct(a);
      ColliderRecord* db = Direct(b);
      // A pair where each side stands for one collider can be refused here, before any narrow
      // phase work.
      if (da && db && !da->world->PairAllowed(da, db)) return false;
    }
    // Bullet's own conditions still apply to what passed, so this override can only remove pairs.
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// The one test that decides whether a query may report a collider. The collectors apply it to each
// hit, and ProxyMayPass uses it earlier to save work.
bool Accepts(const PhysicsWorld& w, const QueryFilter& f, const ColliderRecord* r) {
  if (!r || r == f.exclude) return false;
  // The mask becomes unsigned before the shift, so -1 means all layers. Mask 5 (binary 101)
  // accepts layers 0 and 2 and refuses 1.
  if (!((static_cast<uint32_t>(f.layerMask) >> r->layer()) & 1u)) return false;
  if (r->trigger() && !f.hitTriggers) return false;
  // Set when the query stands in for a real collider: it then follows the simulation's pair rules,
  // and triggers are out even if hitTriggers is on.
  if (f.collidesWith) {
    if (r->trigger() || !w.PairAllowed(f.collidesWith, r)) return false;
    if (r->body && !r->body->body->detectCollisions()) return false;
  }
  return true;
}

// A cheap refusal before shapes are measured. It may let too much through but must not refuse an
// object that could still give an accepted hit.
bool ProxyMayPass(const PhysicsWorld& w, const QueryFilter& f, const btBroadphaseProxy* p) {
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  if (AsBody(o)) return true;  // its children are tested one by one
  return Accepts(w, f, AsCollider(o));
}

// Holds one entry per collider. A mesh can report many triangles: hits at 0.6 and then 0.4 on the
// same collider leave just the one at 0.4.
void KeepHit(std::vector<RawHit>& out, const RawHit& h) {
  for (RawHit& e : out) {
    if (e.record == h.record) {
      if (h.fraction < e.fraction) e = h;
      return;
    }
  }
  out.push_back(h);
}

// A hit's normal in world space, of unit length.
btVector3 WorldNormal(const btVector3& n, bool inWorldSpace, const btCollisionObject* o) {
  // Only the rotation is applied, as a normal has no position. A zero vector is returned
  // unchanged, since normalizing it would divide by zero.
  btVector3 w = inWorldSpace ? n : o->getWorldTransform().getBasis() * n;
  return w.length2() > 0 ? w.normalized() : w;
}

// Files a hit: either the nearest so far only (which trims Bullet's search) or
// the nearest of each collider. Returns the fraction to report back to Bullet.
btScalar FileHit(std::vector<RawHit>& hits, bool closestOnly, const RawHit& h, btScalar& closestFraction) {
  // Replacing the list is right because Bullet's search is limited to closestFraction, so a later
  // report is not farther than the one held.
  if (closestOnly) {
    hits.clear();
    hits.push_back(h);
    closestFraction = h.fraction;
    return h.fraction;
  }
  KeepHit(hits, h);
  // Returning the unchanged fraction keeps the search at full length, so colliders behind this one
  // are still found.
  return closestFraction;
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
  RayCollector(const PhysicsWorld& w, const QueryFilter& f, bool closest, std::vector<RawHit>& out,
               const btVector3& from, const btVector3& to)
      : world(w), filter(f), closestOnly(closest), hits(out), rayFrom(from), rayTo(to) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyMayPass(world, filter, p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // The index is a triangle for a mesh but a child number for a compound, and -1 when Bullet
    // gives none.
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    // A forced record skips both lookup and filter: the caller has already chosen the collider to
    // test.
    ColliderRecord* rec = forced ? forced : world.RecordOf(r.m_collisionObject, part);
    // Returning the current limit makes Bullet go on as if the refused collider were not there.
    if (!forced && !Accepts(world, filter, rec)) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    // The index is passed on only for meshes, so a compound's child number cannot be mistaken for
    // a triangle.
    RawHit h{rec, r.m_hitFraction, rayFrom.lerp(rayTo, r.m_hitFraction),
             WorldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_collisionObject), rec->isMesh ? part : -1};
    return FileHit(hits, closestOnly, h, m_closestHitFraction);
  }
  const PhysicsWorld& world;
  // Held by reference, so the filter has to outlive the cast; the same goes for the hit list.
  const QueryFilter& filter;
  bool closestOnly;
  std::vector<RawHit>& hits;
  btVector3 rayFrom, rayTo;
  // Set by RayAgainst after construction; it stays null for rays through the scene.
  ColliderRecord* forced = nullptr;
};

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
  SweepCollector(const PhysicsWorld& w, const QueryFilter& f, bool closest, std::vector<RawHit>& out)
      : world(w), filter(f), closestOnly(closest), hits(out) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyMayPass(world, filter, p); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* rec = world.RecordOf(r.m_hitCollisionObject, part);
    if (!Accepts(world, filter, rec)) return m_closestHitFraction;
    // Despite its name in Bullet, the hit point is already in world space here and is taken as it
    // is; only the normal may need rotating.
    RawHit h{rec, r.m_hitFraction, r.m_hitPointLocal,
             WorldNormal(r.m_hitNormalLocal, normalInWorldSpace, r.m_hitCollisionObject), rec->isMesh ? part : -1};
    return FileHit(hits, closestOnly, h, m_closestHitFraction);
  }
  const PhysicsWorld& world;
  const QueryFilter& filter;
  bool closestOnly;
  std::vector<RawHit>& hits;
};

bool AnyObject(const btCollisionObject*) { return true; }

// Contacts of one object (not in the world, or in it and skipped) against the
// scene. `mayTouch` refuses objects before the narrow phase measures them.
template <class F, class P>
struct ContactCollector final : btCollisionWorld::ContactResultCallback {
  ContactCollector(const PhysicsWorld& w, const QueryFilter& f, const btCollisionObject* s, F fn, P may)
      : world(w), filter(f), self(s), visit(std::move(fn)), mayTouch(std::move(may)) {
    // Makes Bullet report pairs that are still up to 1e-4 apart, so shapes that merely touch are
    // found too.
    m_closestDistanceThreshold = kTouch;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    // Skips the tested object itself, which matters for a trigger that is in the world while its
    // contacts are collected.
    return p->m_clientObject != self && ProxyMayPass(world, filter, p) &&
           mayTouch(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet may hand over the pair in either order, so the probe's side is worked out for each
    // contact and the normal and point are chosen to match.
    bool selfIsA = w0->getCollisionObject() == self;
    ColliderRecord* rec = world.RecordOf(selfIsA ? w1 : w0);
    if (!Accepts(world, filter, rec)) return 0;
    // The normal on B points toward A.
    btVector3 n = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    // Bullet's distance is negative for overlap, so depth is its negation: distance -0.02 gives
    // depth 0.02, a gap of 0.00005 gives -0.00005. The normal points from the found collider to
    // the probe, and the point lies on the found collider.
    visit(rec, n, -cp.getDistance(), selfIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
    return 0;
  }
  const PhysicsWorld& world;
  const QueryFilter& filter;
  const btCollisionObject* self;
  F visit;
  P mayTouch;
};

// The probe needs its shape and transform set beforehand. The visitor may be called several times
// for one collider, so callers remove duplicates themselves.
template <class F, class P = bool (*)(const btCollisionObject*)>
void ContactTest(btDiscreteDynamicsWorld& dyn, const PhysicsWorld& w, btCollisionObject& probe,
                 const QueryFilter& f, F fn, P mayTouch = &AnyObject) {
  ContactCollector<F, P> cb(w, f, &probe, std::move(fn), std::move(mayTouch));
  dyn.contactTest(&probe, cb);
}

// Scale is left out because Bullet poses are rigid; it is baked into the shapes by BuildShape.
btTransform PoseOf(const Transform* t) {
  return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The tolerance keeps rounding in the hierarchy's matrices from triggering a shape rebuild on
// every move.
bool SameScale(Vector3 a, Vector3 b) {
  return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
}

// Runs the casts once, when the collider is added. A mesh collider gets None and thus a centre at
// its transform's origin.
ColliderRecord::CenterKind CenterKindOf(const Collider* c) {
  if (dynamic_cast<const BoxCollider*>(c)) return ColliderRecord::CenterKind::Box;
  if (dynamic_cast<const SphereCollider*>(c)) return ColliderRecord::CenterKind::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(c)) return ColliderRecord::CenterKind::Capsule;
  if (dynamic_cast<const CharacterController*>(c)) return ColliderRecord::CenterKind::Controller;
  return ColliderRecord::CenterKind::None;
}

// The kind is the collider's class, known when it was added: poses are synced
// every frame, and a cast per moved collider showed in the frame's profile.
Vector3 CenterOf(const ColliderRecord& r) {
  using Kind = ColliderRecord::CenterKind;
  switch (r.centerKind) {
    case Kind::Box: return static_cast<const BoxCollider*>(r.collider)->center();
    case Kind::Sphere: return static_cast<const SphereCollider*>(r.collider)->center();
    case Kind::Capsule: return static_cast<const CapsuleCollider*>(r.collider)->center();
    case Kind::Controller: return static_cast<const CharacterController*>(r.collider)->center();
    case Kind::None: break;
  }
  return {};
}

bool IsIdentity(const btTransform& t) {
  // Lengths are compared squared, so the offset limit is 1e-6. The absolute value of w is used
  // because q and -q are the same rotation.
  return t.getOrigin().length2() < 1e-12f && std::fabs(std::fabs(t.getRotation().w()) - 1) < 1e-6f;
}

// Bullet's hooks are globals, so the first world installs them and later worlds find them in
// place.
bool gCallbacksInstalled = false;

}  // namespace

// ---- records ----

bool ColliderRecord::trigger() const { return collider->isTrigger() && !isController; }
// Read from the object each time, so a layer change needs no notice to the world and no rebuild.
int ColliderRecord::layer() const { return object->layer(); }

// A controller's capsule stays upright: its centre follows the full transform, but the rotation is
// dropped.
btTransform ColliderRecord::WorldPose() const {
  Vector3 c = transform->TransformPoint(CenterOf(*this));
  Quaternion q = isController ? Quaternion::identity() : transform->rotation();
  return btTransform(ToBt(q), ToBt(c));
}

ColliderRecord::WorldState ColliderRecord::CurrentWorld() const {
  // The same sums as lossyScale() and WorldPose(), from one walk up the
  // hierarchy for each of the matrix and the rotation rather than two.
  const Matrix4x4 world = transform->localToWorldMatrix();
  const Quaternion rotation = transform->rotation();
  // Undoing the rotation leaves the scale on the diagonal, sign included. A transform turned by 90
  // degrees with scale (2, 1, 1) still gives 2 in m00.
  const Matrix4x4 unrotated = Matrix4x4::Rotate(Quaternion::Inverse(rotation)) * world;
  const Vector3 c = world.MultiplyPoint3x4(CenterOf(*this));
  const Quaternion q = isController ? Quaternion::identity() : rotation;
  return {Vector3{unrotated.m00, unrotated.m11, unrotated.m22}, btTransform(ToBt(q), ToBt(c))};
}

// ---- life ----

PhysicsWorld::PhysicsWorld(Player& owner) : owner_(&owner) {
  if (!gCallbacksInstalled) {
    // Process-wide hooks of Bullet; they leave other Bullet users' objects alone.
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    // Bodies at rest fall asleep after 0.4 s rather than Bullet's 2 s.
    gDeactivationTime = 0.4f;
    gCallbacksInstalled = true;
  }
  // The dynamics world keeps raw pointers to the four parts made before it, so they have to exist
  // first and be destroyed after it.
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<Dispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        config_.get());
  dynamics_->setForceUpdateAllAabbs(false);  // static objects are updated when they move
  // All bits set: at the start every layer collides with every other.
  for (uint32_t& row : layerMatrix_) row = ~0u;
}

// Objects leave Bullet while it still exists, and the components' back pointers are cleared
// because the components may outlive this world.
PhysicsWorld::~PhysicsWorld() {
  for (auto& b : bodies_) {
    RemoveBodyFromWorld(b.get());
    b->body->record_ = nullptr;
  }
  for (auto& r : colliders_) {
    if (r->inWorld) DetachOwn(r.get());
    r->collider->record_ = nullptr;
  }
}

PhysicsWorld& PhysicsWorld::Current() { return Player::Current().physicsWorld(); }

Physics::Membership PhysicsWorld::Count() const {
  Physics::Membership m;
  // Each collider falls in one group only. Controllers are tested first, as trigger() is false for
  // them.
  for (const auto& r : colliders_) {
    if (r->isController) ++m.controllers;
    else if (r->trigger()) ++m.triggers;
    else ++m.colliders;
  }
  m.bodies = static_cast<int>(bodies_.size());
  // The bool counts as 0 or 1, so this adds one for each body that is not kinematic.
  for (const auto& b : bodies_) m.dynamicBodies += !b->body->isKinematic();
  return m;
}

// ---- membership ----

namespace {
// The transform itself may be gone already (its object is being destroyed):
// it is only a key here.
template <class Record>
void Unlist(std::unordered_map<const Transform*, RecordsOnTransform>& on, const Transform* t, Record* r) {
  auto it = on.find(t);
  if (it == on.end()) return;
  if constexpr (std::is_same_v<Record, BodyRecord>) {
    std::erase(it->second.bodies, r);
  } else {
    std::erase(it->second.colliders, r);
  }
  // Drops the entry once no record is left, so a later transform at the same address does not
  // inherit old ones.
  if (it->second.bodies.empty() && it->second.colliders.empty()) on.erase(it);
}
}  // namespace

void PhysicsWorld::AddCollider(Collider* c) {
  // A collider that already has a record is left alone, so adding twice does no harm.
  if (c->record_) return;
  auto r = std::make_unique<ColliderRecord>();
  r->world = this;
  r->collider = c;
  r->object = c->gameObject().get();
  r->transform = r->object->transform().get();
  r->id = c->GetInstanceID();
  r->isController = dynamic_cast<CharacterController*>(c) != nullptr;
  r->centerKind = CenterKindOf(c);
  // The slot is the record's index in colliders_. It allows removal without a search and gives the
  // sync a stable order.
  r->slot = colliders_.size();
  // The record is owned through a unique_ptr, so this pointer stays valid when the vector grows or
  // its entries change places.
  c->record_ = r.get();
  recordsOn_[r->transform].colliders.push_back(r.get());
  // Gives the transform the list that SyncPoses drains, so moves can be found without walking over
  // every record.
  r->transform->movedList_ = &moved_;
  colliders_.push_back(std::move(r));
  // Nothing is given to Bullet yet; shape, body and collision object come with the next
  // SettleStructure.
  structureDirty_ = true;
}

// Every use of the shape by Bullet has to end before the record is dropped, because the record
// owns the shape.
void PhysicsWorld::RemoveCollider(Collider* c) {
  ColliderRecord* r = c->record_;
  if (!r) return;
  if (r->inCompound) {
    BodyRecord* b = r->body;
    RemoveBodyFromWorld(b);  // the compound still holds the shape; rebuilt without it
    auto& kids = b->children;
    kids.erase(std::remove(kids.begin(), kids.end(), r), kids.end());
    b->compound.reset();
    r->inCompound = false;
    b->dirty = true;
  }
  if (r->inWorld) DetachOwn(r);
  // The collider's contacts vanish without an exit event: DeliverEvents works from pairs_, and
  // these entries are gone.
  ForgetPairsOf(r->id);
  c->record_ = nullptr;
  Unlist(recordsOn_, r->transform, r);
  // The last record fills the gap and takes over its slot: removing slot 1 of four moves the
  // record from slot 3 to 1. pop_back then ends the record's life, so r must not be used after it.
  size_t slot = r->slot;
  colliders_[slot] = std::move(colliders_.back());
  colliders_[slot]->slot = slot;
  colliders_.pop_back();
  structureDirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
  // As with colliders, a second call changes nothing and the Bullet body is made later, by
  // RebuildBody.
  if (b->record_) return;
  auto r = std::make_unique<BodyRecord>();
  r->world = this;
  r->body = b;
  r->object = b->gameObject().get();
  r->transform = r->object->transform().get();
  r->id = b->GetInstanceID();
  r->slot = bodies_.size();
  b->record_ = r.get();
  recordsOn_[r->transform].bodies.push_back(r.get());
  r->transform->movedList_ = &moved_;
  bodies_.push_back(std::move(r));
  structureDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
  BodyRecord* r = b->record_;
  if (!r) return;
  if (r->rigid) {
    // Kept for when the body comes back.
    b->velocity_ = FromBt(r->rigid->getLinearVelocity());
    b->angularVelocity_ = FromBt(r->rigid->getAngularVelocity());
    b->sleeping_ = r->rigid->getActivationState() == ISLAND_SLEEPING;
  }
  RemoveBodyFromWorld(r);
  // The colliders outlive the body. Their own objects are taken out as well, since they were
  // entered as kinematic on the body's account; the next structure pass finds them a new body or
  // makes them static.
  for (auto& c : colliders_) {
    if (c->body != r) continue;
    if (c->inWorld) DetachOwn(c.get());
    c->body = nullptr;
    c->inCompound = false;
    c->childIndex = -1;
  }
  b->record_ = nullptr;
  Unlist(recordsOn_, r->transform, r);
  size_t slot = r->slot;
  bodies_[slot] = std::move(bodies_.back());
  bodies_[slot]->slot = slot;
  bodies_.pop_back();
  // Freed colliders have no place in Bullet until that pass runs.
  structureDirty_ = true;
}

void PhysicsWorld::ShapeChanged(ColliderRecord* r) {
  // Only marks the shape, so several changes in a row cost a single rebuild.
  r->shapeDirty = true;
  structureDirty_ = true;
}

void PhysicsWorld::TriggerChanged(ColliderRecord* r) {
  // Flags and compound membership follow; re-enter through the structure pass.
  if (r->inWorld) DetachOwn(r);
  if (r->inCompound) {
    RemoveBodyFromWorld(r->body);
    r->body->compound.reset();
    r->body->dirty = true;
    auto& kids = r->body->children;
    kids.erase(std::remove(kids.begin(), kids.end(), r), kids.end());
    r->inCompound = false;
  }
  // With no body and no place in the world or a compound, the record looks new to SettleStructure,
  // which sorts it in again with the current trigger state.
  r->body = nullptr;
  structureDirty_ = true;
}

void PhysicsWorld::BodyChanged(BodyRecord* b) {
  // The Bullet body stays as it is until the next settle, where RebuildBody takes over the new
  // mass, shape or kinematic state.
  b->dirty = true;
  structureDirty_ = true;
}

// ---- layers and pairs ----

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  // Each row holds the other layer's bit, and both rows are written so that the lookup gives the
  // same answer in either order. For layers 2 and 5, row 2 gets bit 5 and row 5 gets bit 2.
  uint32_t ba = 1u << b, bb = 1u << a;
  if (collide) {
    layerMatrix_[a] |= ba;
    layerMatrix_[b] |= bb;
  } else {
    layerMatrix_[a] &= ~ba;
    layerMatrix_[b] &= ~bb;
  }
}

void PhysicsWorld::SetIgnored(const Collider* a, const Collider* b, bool ignore) {
  uint64_t key = PairKey(a->GetInstanceID(), b->GetInstanceID());
  if (ignore) {
    ignored_.insert(key);
  } else {
    ignored_.erase(key);
  }
}

bool PhysicsWorld::IsIgnored(int idA, int idB) const {
  // The empty check spares the usual case, with no ignored pairs, from building and hashing a key.
  return !ignored_.empty() && ignored_.count(PairKey(idA, idB)) != 0;
}

bool PhysicsWorld::PairAllowed(const ColliderRecord* a, const ColliderRecord* b) const {
  // The single rule for whether two colliders may meet; the dispatcher, the compound children,
  // filtered queries and triggers all use it.
  return LayersCollide(a->layer(), b->layer()) && !IsIgnored(a->id, b->id);
}

void PhysicsWorld::ForgetPairsOf(int id) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    // A pair key holds one id in the upper 32 bits and the other in the lower 32. Going through
    // uint32_t brings negative ids back unchanged.
    int lo = static_cast<int>(static_cast<uint32_t>(it->first >> 32));
    int hi = static_cast<int>(static_cast<uint32_t>(it->first));
    it = (lo == id || hi == id) ? pairs_.erase(it) : std::next(it);
  }
}

// ---- structure ----

namespace {
// The body class is final, so its exact type is the whole test: a cast per
// component of every level above every collider showed in the frame's
// profile, run again whenever the scene's hierarchy changed anywhere.
static_assert(std::is_final_v<Rigidbody>);
bool IsBody(const Component* c) { return c && typeid(*c) == typeid(Rigidbody); }
}  // namespace

BodyRecord* PhysicsWorld::FindBodyFor(const Collider* c) const {
  // Controllers move by themselves and do not belong to a body, even below one in the hierarchy.
  if (IsKind<CharacterController>(c)) return nullptr;
  for (Transform* t = c->transform().get(); t; t = t->parent().get()) {
    // The nearest Rigidbody upwards wins, starting at the collider's own object. The walk ends
    // there even if that body has no record at present, and the result is then null.
    if (Component* rb = t->gameObject()->FindComponent(&IsBody)) return static_cast<Rigidbody*>(rb)->record_;
  }
  return nullptr;
}

void PhysicsWorld::BuildShape(ColliderRecord* r) {
  Vector3 scale = r->transform->lossyScale();
  Vector3 s = Abs(scale);
  // Kept with its signs, so that SyncPoses also notices a change to a mirrored scale.
  r->builtScale = scale;
  r->shapeDirty = false;
  r->isMesh = false;
  r->meshArray.reset();
  std::unique_ptr<btCollisionShape> shape;
  const Collider* c = r->collider;
  if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
    Vector3 half = Abs(Vector3::Scale(box->size(), s)) * 0.5f;
    // Half extents are at least twice the margin, because Bullet takes the margin off the core
    // box. A size of (2, 1, 0) at scale 1 gives (1, 0.5, 0.002).
    btVector3 h(std::max(half.x, 2 * kMargin), std::max(half.y, 2 * kMargin), std::max(half.z, 2 * kMargin));
    auto b = std::make_unique<btBoxShape>(h);
    b->setMargin(kMargin);
    shape = std::move(b);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
    // gives 1.5.
    float radius = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
    shape = std::make_unique<btSphereShape>(std::max(radius, 1e-5f));
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
    int axis = cap->direction();
    // The radius grows with the larger of the two scales across the axis.
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float radius = std::max(std::fabs(cap->radius()) * across, 1e-5f);
    // Bullet wants the straight part without the caps. Along y with scale (2, 3, 1), radius 0.5
    // and height 2, the radius is 1 and half is 2 * 3 * 0.5 - 1 = 2, a straight part of 4. A
    // height below two radii gives 0 and so a sphere.
    float half = std::max(0.0f, std::fabs(cap->height()) * s[axis] * 0.5f - radius);
    if (axis == 0) {
      shape = std::make_unique<btCapsuleShapeX>(radius, 2 * half);
    } else if (axis == 2) {
      shape = std::make_unique<btCapsuleShapeZ>(radius, 2 * half);
    } else {
      shape = std::make_unique<btCapsuleShape>(radius, 2 * half);
    }
  } else if (auto* cc = dynamic_cast<const CharacterController*>(c)) {
    // A controller's capsule runs along y, so x and z scale its radius and y its height.
    float radius = std::max(std::fabs(cc->radius()) * std::max(s.x, s.z), 1e-5f);
    float half = std::max(0.0f, std::fabs(cc->height()) * s.y * 0.5f - radius);
    shape = std::make_unique<btCapsuleShape>(radius, 2 * half);
  } else if (auto* mc = dynamic_cast<const MeshCollider*>(c)) {
    const Mesh* mesh = mc->sharedMesh().get();
    const std::vector<int> tris = mesh ? mesh->triangles() : std::vector<int>{};
    // A missing or empty mesh quietly yields no shape, and the collider then stays out of the
    // world.
    if (mesh && tris.size() >= 3 && !mesh->vertices().empty()) {
      const int count = mesh->vertexCount();
      // Bullet reads vertices by index without checking, so a bad index would read outside the
      // vertex array.
      bool valid = tris.size() % 3 == 0 &&
                   std::all_of(tris.begin(), tris.end(), [count](int i) { return i >= 0 && i < count; });
      if (!valid) {
        Debug::LogError("MeshCollider on '" + c->name() + "': the mesh '" + mesh->name() +
                            "' has a triangle list that is not index triples within its vertices; no shape.",
                        c);
      } else if (mc->convex()) {
        auto hull = std::make_unique<btConvexHullShape>();
        // The signed scale keeps mirrored hulls mirrored. Passing false puts off the bounds, which
        // are computed once after the last point instead of once per point.
        for (const Vector3& v : mesh->vertices()) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        hull->recalcLocalAabb();
        hull->setMargin(kMargin);
        shape = std::move(hull);
      } else {
        // The vertices and indices are copied into the record because Bullet's array keeps only
        // pointers to them. They must stay unchanged as long as the shape is in use.
        r->meshVertices.clear();
        r->meshVertices.reserve(mesh->vertices().size() * 3);
        for (const Vector3& v : mesh->vertices()) {
          Vector3 p = Vector3::Scale(v, scale);
          r->meshVertices.insert(r->meshVertices.end(), {p.x, p.y, p.z});
        }
        r->meshIndices = tris;
        // A mirroring scale turns the faces around; keep the front faces in front.
        if (scale.x * scale.y * scale.z < 0) {
          // Swapping two corners turns (0, 1, 2) into (0, 2, 1). The sign of the product says
          // whether this is needed: one or three negative axes mirror, two amount to a rotation.
          for (size_t i = 0; i + 2 < r->meshIndices.size(); i += 3) std::swap(r->meshIndices[i + 1], r->meshIndices[i + 2]);
        }
        r->meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(r->meshIndices.size() / 3), r->meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            count, r->meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        // The search tree is built over the scaled vertices, so a new scale means building the
        // shape again.
        shape = std::make_unique<btBvhTriangleMeshShape>(r->meshArray.get(), true);
        r->isMesh = true;
      }
    }
  }
  // Lets a contact on a compound's child be traced back to this collider.
  if (shape) shape->setUserPointer(r);
  // This frees the previous shape, so the collider must be out of Bullet before BuildShape is
  // called. Without a usable shape the pointer becomes null.
  r->shape = std::move(shape);
}

// Enters the collider as an object of its own. The caller makes sure that it has a shape and is
// neither in the world nor part of a compound.
void PhysicsWorld::AttachOwn(ColliderRecord* r) {
  if (!r->own) r->own = std::make_unique<btCollisionObject>();
  btCollisionObject* o = r->own.get();
  o->setCollisionShape(r->shape.get());
  o->setUserPointer(r);
  o->setUserIndex(static_cast<int>(OwnerKind::Collider));
  // Colliders carried by a body and controllers are expected to move, so Bullet is told they are
  // kinematic; all others are static.
  bool kinematic = r->body != nullptr || r->isController;
  // The object is reused when a collider comes back, so the flags of its last role are cleared
  // first.
  int flags = o->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (r->trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  // Static objects sleep so that steps skip their bounds; they move only when synced.
  o->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  o->setWorldTransform(r->WorldPose());
  // Notes that this pose is already in Bullet, so the next SyncPoses passes over the collider
  // unless it moves again.
  r->poseVersion = r->transform->poseVersion();
  int group = kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter;
  // The mask leaves out static and kinematic objects, so own objects form broadphase pairs only
  // with simulated bodies and not with each other. Trigger overlaps are therefore found by
  // explicit tests.
  int mask = btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter);
  dynamics_->addCollisionObject(o, group, mask);
  r->inWorld = true;
}

void PhysicsWorld::DetachOwn(ColliderRecord* r) {
  if (!r->inWorld) return;
  // Only membership ends; the object itself is kept for AttachOwn to use again.
  dynamics_->removeCollisionObject(r->own.get());
  r->inWorld = false;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyRecord* b) {
  // A null body or one already out is accepted. The Bullet body is kept, and with it its
  // velocities, so it can be added again after a rebuild.
  if (b && b->inWorld) {
    dynamics_->removeRigidBody(b->rigid.get());
    b->inWorld = false;
  }
}

// Brings the Bullet body in line with the component and the colliders that SettleStructure
// assigned to it. The body leaves the world first, since its shape and mass must not change while
// Bullet has it listed.
void PhysicsWorld::RebuildBody(BodyRecord* b) {
  b->dirty = false;
  RemoveBodyFromWorld(b);
  Rigidbody* rb = b->body;
  // A kinematic body has no Bullet body at all; its colliders take part as kinematic objects of
  // their own. Old velocities are cleared only if it was simulated until now.
  if (rb->isKinematic()) {
    if (b->rigid) {
      rb->velocity_ = {};
      rb->angularVelocity_ = {};
    }
    b->rigid.reset();
    b->compound.reset();
    b->children.clear();
    return;
  }
  std::vector<ColliderRecord*> kids;
  for (auto& c : colliders_) {
    if (c->body == b && c->inCompound) kids.push_back(c.get());
  }
  // Child order follows the ids, so child indices, and the choice of the first child's material,
  // do not depend on the slots.
  std::sort(kids.begin(), kids.end(), [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
  btTransform bodyPose = PoseOf(b->transform);
  btTransform inverse = bodyPose.inverse();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
  for (size_t i = 0; i < kids.size(); ++i) {
    kids[i]->childIndex = static_cast<int>(i);
    kids[i]->poseVersion = kids[i]->transform->poseVersion();
    // Child poses are stored relative to the body, hence the multiplication with its inverse pose.
    compound->addChildShape(inverse * kids[i]->WorldPose(), kids[i]->shape.get());
  }
  btVector3 inertia(0, 0, 0);
  if (kids.size() == 1) {
    // A lone collider supplies its own inertia, while Bullet's compound works from its bounding
    // box. Without children the inertia stays zero, and torque does not turn the body.
    kids[0]->shape->calculateLocalInertia(rb->mass(), inertia);
  } else if (!kids.empty()) {
    compound->calculateLocalInertia(rb->mass(), inertia);
  }
  // A lone collider sitting exactly at the body's origin is used directly, without the compound
  // around it. The compound is built all the same, for pose lookups through ShapeOf.
  b->single = kids.size() == 1 && IsIdentity(compound->getChildTransform(0));
  btCollisionShape* bodyShape = b->single ? kids[0]->shape.get() : compound.get();
  bool fresh = !b->rigid;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, bodyShape, inertia);
    // Bullet's damping stays off because Simulate applies drag itself.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    b->rigid = std::make_unique<btRigidBody>(info);
    b->rigid->setUserPointer(b);
    b->rigid->setUserIndex(static_cast<int>(OwnerKind::Body));
    // Keeps Bullet from giving the body the world's gravity when it is added; Simulate sets
    // gravity for each body from useGravity.
    b->rigid->setFlags(b->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  } else {
    // The body is pointed at its new shape before the old compound is released below, so it does
    // not keep a pointer to freed memory.
    b->rigid->setCollisionShape(bodyShape);
    b->rigid->setMassProps(rb->mass(), inertia);
    b->rigid->updateInertiaTensor();
  }
  b->compound = std::move(compound);
  b->children = std::move(kids);
  b->rigid->setWorldTransform(bodyPose);
  b->rigid->setInterpolationWorldTransform(bodyPose);
  b->poseVersion = b->transform->poseVersion();
  dynamics_->addRigidBody(b->rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b->inWorld = true;
  // Only a newly made body takes the velocities saved in the component; an existing one still
  // carries its current motion.
  if (fresh) {
    b->rigid->setLinearVelocity(ToBt(rb->velocity_));
    b->rigid->setAngularVelocity(ToBt(rb->angularVelocity_));
  }
  rb->Apply();  // after the velocities: frozen axes drop theirs
  // A body that was asleep when it was removed comes back asleep.
  if (fresh && rb->sleeping_) b->rigid->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::SettleStructure() {
  // Most calls end here. Besides the dirty flag, the epoch catches hierarchy changes, as a new
  // parent can give a collider another body.
  if (!structureDirty_ && seenHierarchy_ == Transform::HierarchyEpoch()) return;
  // Cleared before the work, so that a change made during the pass asks for another one.
  structureDirty_ = false;
  seenHierarchy_ = Transform::HierarchyEpoch();
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRecord* r = colliders_[i].get();
    BodyRecord* want = FindBodyFor(r->collider);
    if (r->shapeDirty) {
      // The old shape has to leave Bullet before BuildShape frees it, whether it is used by an own
      // object or by a compound.
      if (r->inWorld) DetachOwn(r);
      if (r->inCompound) {
        // This makes the comparison further down see a difference, which puts the collider back
        // into the compound with its new shape.
        r->inCompound = false;
        RemoveBodyFromWorld(r->body);
        r->body->compound.reset();
        r->body->dirty = true;
      }
      BuildShape(r);
    }
    bool simulated = want && !want->body->isKinematic();
    if (simulated && r->isMesh && !r->meshOnBodyReported) {
      // Reported once per record, since the pass runs again with each change of structure.
      r->meshOnBodyReported = true;
      Debug::LogError("MeshCollider on '" + r->collider->name() +
                          "' is not convex and cannot belong to a simulated Rigidbody; it moves with its "
                          "transform instead.",
                      r->collider);
    }
    // Only solid, shaped colliders join a simulated body. Triggers and non-convex meshes on it
    // remain separate objects that follow its transform.
    bool wantCompound = simulated && !r->trigger() && !r->isMesh && r->shape != nullptr;
    if (r->body != want || r->inCompound != wantCompound) {
      if (r->inCompound && r->body) {
        // The old body loses a child and the new one gains it, so both are marked for a rebuild;
        // they may be the same body.
        RemoveBodyFromWorld(r->body);
        r->body->compound.reset();
        r->body->dirty = true;
      }
      if (r->inWorld) DetachOwn(r);
      r->body = want;
      r->inCompound = wantCompound;
      r->childIndex = -1;
      if (wantCompound) want->dirty = true;
    }
    // Whatever is not part of a compound gets its own object; a collider without a shape stays
    // out.
    if (!r->inCompound && !r->inWorld && r->shape) AttachOwn(r);
  }
  for (auto& b : bodies_) {
    // Bodies come after all colliders, because RebuildBody gathers its children from the flags set
    // above. Besides dirty bodies it takes those that lost their compound and simulated ones
    // without a Bullet body yet.
    if (b->dirty || (b->rigid && !b->compound) || (!b->body->isKinematic() && !b->rigid)) RebuildBody(b.get());
  }
}

void PhysicsWorld::SyncPoses() {
  if (seenPoses_ == Transform::PoseEpoch()) return;
  // Only records on the transforms that moved can be behind their poses: a
  // body whose own transform or a child's moved, and the moved colliders. They
  // are visited in the order of the full lists, so that Bullet sees the same
  // updates in the same order as from a walk over every record.
  movedScratch_.swap(moved_);  // what moves during the sync waits for the next one
  syncBodies_.clear();
  syncColliders_.clear();
  // The flag keeps a record from being queued twice, for instance a body whose own transform and
  // two children have moved.
  auto queue = [](auto& list, auto* record) {
    if (record->queued) return;
    record->queued = true;
    list.push_back(record);
  };
  for (Transform* t : movedScratch_) {
    // Lets the transform enter the list again on its next move.
    t->listedMoved_ = false;
    auto it = recordsOn_.find(t);
    if (it == recordsOn_.end()) continue;
    for (BodyRecord* b : it->second.bodies) queue(syncBodies_, b);
    for (ColliderRecord* c : it->second.colliders) {
      // A moved collider also queues its body, because its place within the compound may have
      // changed.
      if (c->body) queue(syncBodies_, c->body);
      queue(syncColliders_, c);
    }
  }
  movedScratch_.clear();
  auto bySlot = [](const auto* x, const auto* y) { return x->slot < y->slot; };
  std::sort(syncBodies_.begin(), syncBodies_.end(), bySlot);
  std::sort(syncColliders_.begin(), syncColliders_.end(), bySlot);
  for (BodyRecord* b : syncBodies_) {
    b->queued = false;
    if (!b->inWorld) continue;
    bool moved = false;
    // Differs only when the transform was moved from outside, as WriteBack notes the version it
    // wrote. Such a move overrides the simulated pose and wakes the body.
    if (b->transform->poseVersion() != b->poseVersion) {
      btTransform pose = PoseOf(b->transform);
      b->rigid->setWorldTransform(pose);
      b->rigid->setInterpolationWorldTransform(pose);
      b->rigid->activate(true);
      b->poseVersion = b->transform->poseVersion();
      moved = true;
    }
    // Taken after the pose update above, so that children are measured against the body's new
    // place.
    btTransform inverse = b->rigid->getWorldTransform().inverse();
    bool childMoved = false;
    for (ColliderRecord* c : b->children) {
      uint32_t v = c->transform->poseVersion();
      if (v == c->poseVersion) continue;
      c->poseVersion = v;
      const ColliderRecord::WorldState now = c->CurrentWorld();
      if (!SameScale(now.scale, c->builtScale)) {
        // Scale is baked into the shape, so a move with a new scale needs a rebuild, done by the
        // settle at the end.
        ShapeChanged(c);
        continue;
      }
      btTransform local = inverse * now.pose;
      if (b->single && !IsIdentity(local)) {
        BodyChanged(b);  // off the body's origin: back to the compound
        continue;
      }
      // Passing false puts off the compound's bounds, which are computed once after the last
      // child.
      b->compound->updateChildTransform(c->childIndex, local, false);
      childMoved = true;
    }
    if (childMoved) b->compound->recalculateLocalAabb();
    if (moved || childMoved) dynamics_->updateSingleAabb(b->rigid.get());
  }
  for (ColliderRecord* r : syncColliders_) {
    r->queued = false;
    // Colliders inside a compound have no own object in the world; the loop over the bodies has
    // dealt with them.
    if (!r->inWorld) continue;
    uint32_t v = r->transform->poseVersion();
    if (v == r->poseVersion) continue;
    r->poseVersion = v;
    const ColliderRecord::WorldState now = r->CurrentWorld();
    if (!SameScale(now.scale, r->builtScale)) {
      ShapeChanged(r);
      continue;
    }
    r->own->setWorldTransform(now.pose);
    dynamics_->updateSingleAabb(r->own.get());
  }
  seenPoses_ = Transform::PoseEpoch();
  // Rebuilds what the loops marked, so that a query made right after sees the new shapes.
  if (structureDirty_) SettleStructure();
}

void PhysicsWorld::PrepareForQuery() {
  // Structure always comes first, so that new colliders have objects before poses are compared.
  // Queries on shared state call this while holding the query mutex.
  SettleStructure();
  if (autoSyncTransforms) SyncPoses();
}

void PhysicsWorld::SyncAll() {
  SettleStructure();
  SyncPoses();
}

void PhysicsWorld::SyncOne(ColliderRecord* r) {
  // Does nothing for a collider inside a compound, which has no own object in the world.
  if (!r->inWorld) return;
  r->own->setWorldTransform(r->WorldPose());
  r->poseVersion = r->transform->poseVersion();
  dynamics_->updateSingleAabb(r->own.get());
}

bool PhysicsWorld::PosesInSync() const { return seenPoses_ == Transform::PoseEpoch(); }

void PhysicsWorld::SyncOwnMove(ColliderRecord* r, uint64_t epochBefore, bool wasInSync) {
  // The collider's new pose goes to Bullet in any case; the checks below only decide whether the
  // next full sync may be skipped.
  SyncOne(r);
  // One change to the epoch is this transform alone (children add one each).
  if (!wasInSync || !r->inWorld || r->inCompound || structureDirty_) return;
  // From epoch 40, a value of 41 means that one transform changed. With two children it would be
  // 43, and the children's records still have to be synced.
  if (Transform::PoseEpoch() != epochBefore + 1) return;
  auto it = recordsOn_.find(r->transform);
  // A second collider or a body on the same transform has moved too and is not yet updated, so the
  // full sync must run.
  if (it == recordsOn_.end() || it->second.colliders.size() + it->second.bodies.size() != 1) return;
  seenPoses_ = Transform::PoseEpoch();
}

// ---- lookups ----

ColliderRecord* PhysicsWorld::RecordOf(const btCollisionObject* o, int childIndex) const {
  if (ColliderRecord* c = AsCollider(o)) return c;
  if (BodyRecord* b = AsBody(o)) {
    if (b->single && !b->children.empty()) return b->children.front();
    // The index is checked because it comes from Bullet and may be -1 or a triangle number; no
    // match gives null.
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size()) return b->children[childIndex];
  }
  return nullptr;
}

ColliderRecord* PhysicsWorld::RecordOf(const btCollisionObjectWrapper* w) const {
  const btCollisionObject* o = w->getCollisionObject();
  if (ColliderRecord* c = AsCollider(o)) return c;
  // In the narrow phase the wrapper holds the child shape under test, and its user pointer names
  // the collider without an index.
  if (AsBody(o)) return static_cast<ColliderRecord*>(w->getCollisionShape()->getUserPointer());
  return nullptr;
}

// The outputs may be read only when this returns true; shape can be set even when the result is
// false.
bool PhysicsWorld::ShapeOf(const ColliderRecord* r, const btCollisionShape*& shape, btTransform& pose,
                           const btCollisionObject*& object) const {
  if (!r || !r->shape) return false;
  shape = r->shape.get();
  if (r->inCompound && r->body && r->body->rigid && r->childIndex >= 0) {
    object = r->body->rigid.get();
    // A child's world pose is put together from the body's pose in Bullet and its offset, not read
    // from the transform.
    pose = r->body->rigid->getWorldTransform() * r->body->compound->getChildTransform(r->childIndex);
    return true;
  }
  // A collider that has a shape but has not been attached yet has no pose in Bullet to report.
  if (!r->inWorld) return false;
  object = r->own.get();
  pose = r->own->getWorldTransform();
  return true;
}

// ---- queries ----

void PhysicsWorld::RayAll(const btVector3& from, const btVector3& to, const QueryFilter& f, bool closestOnly,
                          std::vector<RawHit>& out) {
  out.clear();
  // The collector writes straight into out and keeps references to it and to the filter for the
  // length of this call.
  RayCollector cb(*this, f, closestOnly, out, from, to);
  cb.m_flags = RayFlags();
  dynamics_->rayTest(from, to, cb);
}

unsigned PhysicsWorld::RayFlags() const {
  // GJK's ray cast is exact on capsules, where the default one is millimetres off.
  unsigned flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  // The flag concerns triangles only, so convex shapes answer the same either way.
  if (!queriesHitBackfaces) flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  return flags;
}

void PhysicsWorld::RayAgainst(ColliderRecord* r, const btVector3& from, const btVector3& to,
                              std::vector<RawHit>& out) {
  out.clear();
  const btCollisionShape* shape = nullptr;
  const btCollisionObject* object = nullptr;
  btTransform pose;
  // Without a shape in the world the list stays empty, which callers read as a miss.
  if (!ShapeOf(r, shape, pose, object)) return;
  QueryFilter none;
  RayCollector cb(*this, none, true, out, from, to);
  // Makes the collector accept this collider whatever its layer or trigger state; the filter above
  // is only there to satisfy the constructor.
  cb.forced = r;
  cb.m_flags = RayFlags();
  // Bullet takes the ends of a single ray as transforms, of which only the origins matter here.
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose, cb);
}

void PhysicsWorld::SweepAll(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                            const QueryFilter& f, bool closestOnly, std::vector<RawHit>& out) {
  out.clear();
  SweepCollector cb(*this, f, closestOnly, out);
  // Only the two poses define the path. The last argument allows no penetration at the point of
  // impact.
  dynamics_->convexSweepTest(&shape, from, to, cb, 0.0f);
}

void PhysicsWorld::Overlap(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                           std::vector<ColliderRecord*>& out) {
  out.clear();
  // The probe is never added to the world; it exists for this one contact test. It has no owner
  // tag, so it is not taken for a collider.
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(pose);
  ContactTest(*dynamics_, *this, probe, f, [&out](ColliderRecord* r, const btVector3&, float, const btVector3&) {
    // A collider with several contact points or triangles is visited repeatedly but listed once,
    // in the order found.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  });
}

bool PhysicsWorld::Touches(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f) {
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(pose);
  // Once one collider is found the rest of the scene need not be measured.
  bool found = false;
  ContactTest(
      *dynamics_, *this, probe, f, [&found](ColliderRecord*, const btVector3&, float, const btVector3&) { found = true; },
      [&found](const btCollisionObject*) { return !found; });
  return found;
}

void PhysicsWorld::Penetrations(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                                std::vector<Penetration>& out) {
  out.clear();
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(pose);
  ContactTest(*dynamics_, *this, probe, f,
              [&out](ColliderRecord* r, const btVector3& n, float depth, const btVector3& p) {
                // Shapes that only touch, with a gap inside the tolerance, are no penetration and
                // are left out.
                if (depth <= 0) return;
                for (Penetration& e : out) {
                  if (e.record == r) {
                    // One entry per collider, the deepest: depths 0.01 and 0.03 on the same mesh
                    // leave the contact with 0.03.
                    if (depth > e.depth) e = {r, n, depth, p};
                    return;
                  }
                }
                out.push_back({r, n, depth, p});
              });
}

float PhysicsWorld::ClampLength(const btVector3& origin, const btVector3& dir, float maxDistance, float margin) const {
  // Distances up to 10000 are used as given, without a look at the scene.
  if (maxDistance <= 1e4f) return maxDistance;
  // An empty scene gives 0, which the query helpers treat as a miss.
  if (colliders_.empty()) return 0;
  btVector3 mn, mx;
  broadphase_->getBroadphaseAabb(mn, mx);
  // One extra unit keeps colliders on the edge of the box away from the very end of the cast.
  btVector3 grow(margin + 1, margin + 1, margin + 1);
  mn -= grow;
  mx += grow;
  // Slab test: the far exit of the ray from the scene's box.
  float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: division would fail, and the ray either stays between them
    // or misses the box.
    if (std::fabs(dir[i]) < 1e-12f) {
      if (origin[i] < mn[i] || origin[i] > mx[i]) return 0;
      continue;
    }
    float t0 = (mn[i] - origin[i]) / dir[i], t1 = (mx[i] - origin[i]) / dir[i];
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
  }
  // The ray passes the box by, or the box lies wholly behind the origin.
  if (tFar < std::max(tNear, 0.0f)) return 0;
  // For a box from -50 to 50 in x, a ray from -100 along +x with infinite range and margin 0
  // leaves the grown box at 151 and is cut to 152.
  return std::min(maxDistance, tFar + 1.0f);
}

RaycastHit PhysicsWorld::ToHit(const RawHit& h, float length) const {
  RaycastHit hit;
  hit.point = FromBt(h.point);
  hit.normal = FromBt(h.normal);
  // The length has to be the clamped one the cast used, not the caller's maxDistance: fraction
  // 0.25 of a cast cut to 152 is a distance of 38.
  hit.distance = h.fraction * length;
  hit.collider = Ref<Collider>(h.record->collider);
  hit.triangleIndex = h.triangle;
  return hit;
}

// ---- simulation ----

void PhysicsWorld::Simulate(float step) {
  // Moves and changes made by scripts since the last step enter Bullet before it integrates.
  SyncAll();
  btVector3 g = ToBt(gravity);
  dynamics_->getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold;
  for (auto& b : bodies_) {
    if (!b->inWorld) continue;
    btRigidBody* rigid = b->rigid.get();
    const Rigidbody* rb = b->body;
    rigid->setGravity(rb->useGravity() ? g : btVector3(0, 0, 0));
    // Kept because the solver overwrites it; the collision events report the speed of approach
    // from it.
    b->velocityBefore = rigid->getLinearVelocity();
    if (rigid->isActive()) {
      // Drag 2 at a step of 0.02 scales the velocity by 0.96. The floor at 0 stops strong drag
      // from reversing the motion: drag 60 would give -0.2.
      rigid->setLinearVelocity(rigid->getLinearVelocity() * std::max(0.0f, 1.0f - rb->drag() * step));
      rigid->setAngularVelocity(rigid->getAngularVelocity() * std::max(0.0f, 1.0f - rb->angularDrag() * step));
    }
  }
  // Zero substeps make Bullet advance by exactly this step, without splitting it or carrying time
  // over.
  dynamics_->stepSimulation(step, 0, step);
  // Counted before contacts are collected, because they are stamped with this number as the
  // current step.
  ++steps;
  WriteBack();
  SyncPoses();  // colliders that ride on the moved bodies (triggers) follow
  CollectContacts();
  // Comes last: callbacks may add, move or remove colliders, and everything read from this step
  // has been gathered by then.
  DeliverEvents();
}

void PhysicsWorld::WriteBack() {
  for (auto& b : bodies_) {
    // A sleeping body has not moved, and writing its pose would mark its transform as changed for
    // nothing.
    if (!b->inWorld || !b->rigid->isActive()) continue;
    const btTransform& t = b->rigid->getWorldTransform();
    b->transform->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
    // The pose came from Bullet, so it is marked as known. Otherwise the sync that follows would
    // send it back and wake the body.
    b->poseVersion = b->transform->poseVersion();
    // The children moved along rigidly and their offsets still hold, so they count as synced too.
    for (ColliderRecord* c : b->children) c->poseVersion = c->transform->poseVersion();
  }
}

void PhysicsWorld::CollectContacts() {
  const int64_t now = steps;
  auto touch = [&](ColliderRecord* a, ColliderRecord* b, bool trigger) -> PairState* {
    // Ordering by id gives a pair the same key whichever side reports it.
    if (a->id > b->id) std::swap(a, b);
    auto [it, added] = pairs_.try_emplace(PairKey(a->id, b->id));
    PairState& st = it->second;
    // A pair last seen before the previous step starts afresh. With now at 11, seen 10 goes on and
    // seen 9 is a new contact.
    if (added || st.seen < now - 1) {
      st = {};
      st.since = now;
    }
    // Null tells the caller that the pair already has its data for this step, so the first contact
    // found is the one kept.
    if (st.seen == now) return nullptr;  // found already this step
    st.seen = now;
    st.a = Ref<Collider>(a->collider);
    st.b = Ref<Collider>(b->collider);
    st.trigger = trigger;
    return &st;
  };

  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderRecord* r0 = RecordOf(o0, pt.m_index0);
      ColliderRecord* r1 = RecordOf(o1, pt.m_index1);
      // Foreign objects have no record; the rest of the manifold is skipped as well.
      if (!r0 || !r1) break;
      // In contact: within the contact offset, or stopped by the solver from
      // a little further away (Bullet resolves approaching points early).
      float offset = std::max(r0->collider->contactOffset(), r1->collider->contactOffset());
      if (pt.getDistance() > offset && !(pt.getAppliedImpulse() > 0)) continue;
      PairState* st = touch(r0, r1, false);
      if (st) {
        // The pair is ordered by id and not as in the manifold, so the normal and velocities have
        // to be turned to match.
        bool aIs0 = st->a.get() == r0->collider;
        // Seen from a: the normal points from b toward a.
        btVector3 n = aIs0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
        st->contact.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        st->contact.normal = FromBt(n);
        st->contact.separation = pt.getDistance();
        // The speed of approach, from before the step resolved the contact.
        auto velocity = [](const btCollisionObject* o) {
          const BodyRecord* b = AsBody(o);
          return b ? b->velocityBefore : btVector3(0, 0, 0);
        };
        // Objects without a Bullet body count as standing still, which includes colliders carried
        // by kinematic bodies.
        btVector3 va = velocity(aIs0 ? o0 : o1), vb = velocity(aIs0 ? o1 : o0);
        st->relativeVelocity = FromBt(vb - va);
      }
      // One accepted contact is enough for the pair, so the manifold's other points are not read.
      break;
    }
  }

  QueryFilter all;
  for (auto& rp : colliders_) {
    ColliderRecord* t = rp.get();
    if (!t->inWorld || !t->trigger()) continue;
    if (t->body && !t->body->body->detectCollisions()) continue;  // it touches nothing
    auto mayTouch = [&](ColliderRecord* other) {
      // Two colliders without body or controller cannot start or stop touching by simulation, so
      // they raise no trigger events.
      if (!t->hasBodyOrController() && !other->hasBodyOrController()) return false;
      if (!PairAllowed(t, other)) return false;
      return !other->body || other->body->body->detectCollisions();
    };
    // The same refusals before the narrow phase, for objects that stand for
    // one collider: a static trigger over the level's meshes otherwise
    // measured every triangle in reach each step only to refuse them all.
    ContactTest(
        *dynamics_, *this, *t->own, all,
        [&](ColliderRecord* other, const btVector3&, float depth, const btVector3&) {
          // The objects' thresholds can let slightly separated pairs through, so the depth is
          // tested again here.
          if (depth < -kTouch || !mayTouch(other)) return;
          // Two overlapping triggers find each other in turn; touch ignores the second report.
          touch(t, other, true);
        },
        [&](const btCollisionObject* o) {
          ColliderRecord* other = AsCollider(o);
          return !other || mayTouch(other);  // a body's children are judged one by one
        });
  }
}

void PhysicsWorld::DeliverEvents() {
  enum Kind { kEnter, kStay, kExit };
  struct Event {
    uint64_t key;
    bool trigger;
    Kind kind;
    PairState state;
  };
  const int64_t now = steps;
  // Events are copied out before the first callback runs, since callbacks can change pairs_ by
  // removing colliders.
  std::vector<Event> events;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairState& st = it->second;
    // Not seen this step means exit, first seen this step means enter, otherwise stay. At step 8,
    // a pair with since 8 enters, since 5 and seen 8 stays, and seen 7 exits.
    Kind kind = st.seen < now ? kExit : (st.since == now ? kEnter : kStay);
    events.push_back({it->first, st.trigger, kind, st});
    // Exited pairs are dropped, so the next touch begins with an enter again.
    it = kind == kExit ? pairs_.erase(it) : std::next(it);
  }
  if (events.empty()) return;
  // Triggers before collisions; enter, stay, exit; then by the pair's instance ids.
  std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
    if (x.trigger != y.trigger) return x.trigger;
    if (x.kind != y.kind) return x.kind < y.kind;
    return x.key < y.key;
  });

  // Collects the behaviours on the collider's own object, then those on its body's object if that
  // is another one. References are kept instead of pointers, so one destroyed by an earlier
  // callback reads as null.
  auto targets = [](Collider* c) {
    std::vector<Ref<Behaviour>> out;
    GameObject* go = c->gameObject().get();
    if (!go) return out;
    for (Component* b : go->CollectComponents(&GameObject::IsA<Behaviour>)) out.emplace_back(static_cast<Behaviour*>(b));
    Ref<Rigidbody> rb = c->attachedRigidbody();
    if (rb && rb->gameObject().get() != go) {
      for (Component* b : rb->gameObject()->CollectComponents(&GameObject::IsA<Behaviour>))
        out.emplace_back(static_cast<Behaviour*>(b));
    }
    return out;
  };
  // Describes the collision from one side: the pair's data is stored as seen from a, so for b the
  // velocity and normal change sign.
  auto collisionFor = [](const PairState& st, bool forA, Kind kind) {
    Collider* other = forA ? st.b.get() : st.a.get();
    Collider* self = forA ? st.a.get() : st.b.get();
    Collision c;
    c.collider = Ref<Collider>(other);
    c.rigidbody = other->attachedRigidbody();
    c.gameObject = other->gameObject();
    c.transform = other->transform();
    c.relativeVelocity = forA ? st.relativeVelocity : -st.relativeVelocity;
    // On exit the shapes no longer touch, so the contact list stays empty.
    if (kind != kExit) {
      ContactPoint p = st.contact;
      if (!forA) p.normal = -p.normal;
      p.thisCollider = Ref<Collider>(self);
      p.otherCollider = Ref<Collider>(other);
      c.contacts.push_back(p);
    }
    return c;
  };

  for (const Event& e : events) {
    for (bool forA : {true, false}) {
      Collider* self = (forA ? e.state.a : e.state.b).get();
      Collider* other = (forA ? e.state.b : e.state.a).get();
      // If either collider has been destroyed by an earlier callback, neither side is told.
      if (!self || !other) break;
      if (e.trigger) {
        for (const Ref<Behaviour>& b : targets(self)) {
          Behaviour* beh = b.get();
          // Read again for each behaviour, because the one before it may have destroyed the other
          // collider.
          Collider* o = (forA ? e.state.b : e.state.a).get();
          if (!beh || !o) continue;
          Guarded(beh, [&] {
            if (e.kind == kEnter) beh->OnTriggerEnter(*o);
            else if (e.kind == kStay) beh->OnTriggerStay(*o);
            else beh->OnTriggerExit(*o);
          });
        }
      } else {
        // Built once per side and shared by all behaviours there.
        Collision c = collisionFor(e.state, forA, e.kind);
        for (const Ref<Behaviour>& b : targets(self)) {
          Behaviour* beh = b.get();
          if (!beh) continue;
          Guarded(beh, [&] {
            if (e.kind == kEnter) beh->OnCollisionEnter(c);
            else if (e.kind == kStay) beh->OnCollisionStay(c);
            else beh->OnCollisionExit(c);
          });
        }
      }
    }
  }
}

// The caller lends both vectors, so repeated hits can reuse their memory; their earlier contents
// are replaced.
void PhysicsWorld::DeliverControllerHit(const ControllerColliderHit& hit, std::vector<Component*>& components,
                                        std::vector<Ref<Behaviour>>& list) {
  CharacterController* cc = hit.controller.get();
  if (!cc) return;
  components = cc->gameObject()->CollectComponents(&GameObject::IsA<Behaviour>);
  list.clear();
  // All references are taken before the first callback, which might destroy behaviours further
  // down the list.
  for (Component* b : components) list.emplace_back(static_cast<Behaviour*>(b));
  for (const Ref<Behaviour>& b : list) {
    if (Behaviour* beh = b.get()) Guarded(beh, [&] { beh->OnControllerColliderHit(hit); });
  }
}

// ---- hooks for the player ----

void PhysicsWorldDeleter::operator()(PhysicsWorld* world) const { delete world; }

// The caller takes ownership; PhysicsWorldDeleter is the matching way to free the world.
PhysicsWorld* NewPhysicsWorld(Player& owner) { return new PhysicsWorld(owner); }

void RunFixedPhysicsStep(PhysicsWorld& world, float step) {
  // With automatic stepping off this does nothing, and time advances only through
  // Physics::Simulate.
  if (world.autoSimulation) world.Simulate(step);
}

}  // namespace kestrel::engine::detail

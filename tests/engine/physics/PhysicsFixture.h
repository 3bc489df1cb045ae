/*
 * Builds small collision scenes in code and writes down the physics messages they cause. The shape
 * helpers all go through Object, which places and layers a game object before a collider is added
 * to it. Shapes carry no Rigidbody unless Ball adds one. A test steps the world itself or moves a
 * controller, and reads the result from the lists of a PhysicsRecorder attached to an object.
 */
#pragma once
// Hand-built physics scenes: static shapes placed by centre, bodies, and a
// behaviour that records the physics messages it gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/EngineFixture.h"

namespace kestrel::engine::testing {

// Both vectors are copied first, so an argument with side effects, such as a move, runs once and
// not three times. The do-while makes the macro one statement that also fits an if without braces.
// The text of a labels each failing component.
#define EXPECT_VEC_NEAR(a, b, tol)        \
  do {                                    \
    Vector3 va_ = (a), vb_ = (b);         \
    EXPECT_NEAR(va_.x, vb_.x, tol) << #a; \
    EXPECT_NEAR(va_.y, vb_.y, tol) << #a; \
    EXPECT_NEAR(va_.z, vb_.z, tol) << #a; \
  } while (0)

class PhysicsTest : public EngineTest {
 protected:
  static Ref<GameObject> Object(const std::string& name, Vector3 position, int layer = 0) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->SetLayer(layer);
    return go;
  }
  // The centre goes into the object's transform and not into the collider's own offset, so moving
  // the transform later moves the box with it.
  static Ref<BoxCollider> Box(const std::string& name, Vector3 center, Vector3 size, int layer = 0,
                              bool trigger = false) {
    Ref<BoxCollider> c = Object(name, center, layer)->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
  }
  static Ref<SphereCollider> Sphere(const std::string& name, Vector3 center, float radius, int layer = 0) {
    Ref<SphereCollider> c = Object(name, center, layer)->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    return c;
  }
  static Ref<CapsuleCollider> Capsule(const std::string& name, Vector3 center, float radius, float height,
                                      int direction = 1) {
    Ref<CapsuleCollider> c = Object(name, center)->AddComponent<CapsuleCollider>();
    c->SetRadius(radius);
    c->SetHeight(height);
    c->SetDirection(direction);
    return c;
  }
  /// A 2 x 2 square in its object's xy plane whose front faces -z.
  static Ref<MeshCollider> Quad(const std::string& name, Vector3 center) {
    Ref<Mesh> mesh = Mesh::Create("quad");
    // Vertices come before triangles because the index list is checked against them. The corners
    // run so that (0,2,0) and (2,2,0) cross to -z.
    mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    Ref<MeshCollider> c = Object(name, center)->AddComponent<MeshCollider>();
    c->SetSharedMesh(mesh);
    return c;
  }
  /// A dynamic sphere body.
  static Ref<Rigidbody> Ball(const std::string& name, Vector3 center, float radius) {
    Ref<SphereCollider> s = Sphere(name, center, radius);
    // The body joins the object that already has the collider; a test reaches the sphere through
    // the body's gameObject.
    return s->gameObject()->AddComponent<Rigidbody>();
  }
  // Advances the world by n times step seconds: 50 steps of the default length make one second.
  static void Steps(int n, float step = 0.02f) {
    for (int i = 0; i < n; ++i) Physics::Simulate(step);
  }
  // Turns automatic simulation off, for tests that advance the world through Steps.
  void ManualStepping() { Physics::SetAutoSimulation(false); }
};

/// Writes "<label>.<Message>(<other object>)" for each physics message.
class PhysicsRecorder : public Behaviour {
 public:
  std::string label = "r";
  // By default recorders write into the shared event list, so messages to several objects stay in
  // the order they came and label tells them apart. A test may point log at its own vector, which
  // has to outlive the recorder.
  std::vector<std::string>* log = &Events();
  // Filled on enter only; stay and exit leave just a line in the log.
  std::vector<Collision> collisions;
  std::vector<ControllerColliderHit> hits;

 protected:
  void OnTriggerEnter(Collider& o) override { Note("TriggerEnter", o.name()); }
  void OnTriggerStay(Collider& o) override { Note("TriggerStay", o.name()); }
  void OnTriggerExit(Collider& o) override { Note("TriggerExit", o.name()); }
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    Note("CollisionEnter", c.collider->name());
  }
  void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c.collider->name()); }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.collider->name()); }
  void OnControllerColliderHit(const ControllerColliderHit& h) override {
    // The whole hit is copied, so a test can look at its normal and point after the move has
    // returned.
    hits.push_back(h);
    Note("ControllerHit", h.collider->name());
  }

 private:
  // A recorder labelled walker that starts touching floor writes walker.CollisionEnter(floor).
  void Note(const char* what, const std::string& other) { log->push_back(label + "." + what + "(" + other + ")"); }
};

}  // namespace kestrel::engine::testing

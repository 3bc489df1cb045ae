// Thrown bodies: contacts switch to the real colliders and bounce at most once
// per five frames, slow ones not at all; a grounded body falls only when its
// ground goes, for its fall time at a time; stopping reports the frozen pose.

#include <gtest/gtest.h>

#include <map>
#include <typeindex>

#include "engine/Resources.h"
#include "engine/SkinnedMesh.h"
#include "render/models/ModelAsset.h"
#include "support/LogCapture.h"
#include "engine/Time.h"
#include "session/AssetProvider.h"
#include "engine/physics/Collision.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

// The start state is a body at height 1 that has not been launched, with one small sphere as its
// real shape. Tests reach the three parts through the refs kept here, so a change to the
// constructor shifts the numbers they expect, such as the world centre in the bounds test.
class ThrownBodies : public SceneObjectTest {
 protected:
  ThrownBodies() {
    engine::Ref<engine::GameObject> go = Object("Body", {0, 1, 0});
    rigid = go->AddComponent<engine::Rigidbody>();
    own = go->AddComponent<engine::SphereCollider>();
    own->SetRadius(0.1f);
    body = go->AddComponent<PhysicsObjectBody>();
    // The collider switch works on this list, so the sphere has to be in it: the first test
    // watches own go off at the launch and come back on at a contact.
    body->ownColliders = {own};
  }
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::SphereCollider> own;
  engine::Ref<PhysicsObjectBody> body;
};

// Contacts are fed in by calling OnCollisionEnter with an empty Collision, so what is under test
// is the body's own bookkeeping and not the physics step. Frames still matter, because the gap
// between counted contacts is measured in them.
TEST_F(ThrownBodies, ALaunchFliesOnTheSphereAndAContactSwitchesToTheRealColliders) {
  body->bounceSpeedScale = 0.5f;
  body->StartSimulation();
  EXPECT_TRUE(body->GetFlightCollider()->enabled());
  EXPECT_FALSE(own->enabled()) << "the first use switches the own colliders off";
  EXPECT_FLOAT_EQ(body->GetFlightCollider()->radius(), PhysicsObjectBody::kFlightRadius);
  EXPECT_FALSE(rigid->isKinematic());

  for (int i = 0; i < 5; ++i) Frame();  // contacts count once more than four frames passed
  rigid->SetVelocity({0, -4, 0});
  body->OnCollisionEnter(engine::Collision{});
  EXPECT_TRUE(own->enabled());
  EXPECT_FALSE(body->GetFlightCollider()->enabled());
  EXPECT_FLOAT_EQ(rigid->velocity().y, -2.0f) << "a counted contact scales the velocity";

  // This puts the flight sphere back so that the next contact has something to switch. One frame
  // has passed since the counted contact, too few for another, so the switch must happen while the
  // velocity stays at -4.
  body->UseFlightCollider(true);
  Frame();
  rigid->SetVelocity({0, -4, 0});
  body->OnCollisionEnter(engine::Collision{});
  EXPECT_TRUE(own->enabled()) << "a contact right after a counted one still switches colliders";
  EXPECT_FLOAT_EQ(rigid->velocity().y, -4.0f) << "but changes nothing else";

  // Five more frames clear the gap again, which leaves the speed of 0.5 as the reason the velocity
  // is not halved to -0.25.
  for (int i = 0; i < 5; ++i) Frame();
  rigid->SetVelocity({0, -0.5f, 0});
  body->OnCollisionEnter(engine::Collision{});
  EXPECT_FLOAT_EQ(rigid->velocity().y, -0.5f) << "slower than the bounce minimum";

  body->UseFlightCollider(false);
  // The own collider is turned off behind the body's back. A second request for the state already
  // in force must return early; if it applied the state again, the collider would come back on.
  own->SetEnabled(false);
  body->UseFlightCollider(false);
  EXPECT_FALSE(own->enabled()) << "the current state leaves the own colliders alone";
}

TEST_F(ThrownBodies, AGroundedBodyFallsOnlyWhileNothingIsUnderItForItsFallTime) {
  // The box is 1 high and centred at -0.5, so its top lies at y = 0. The sphere of radius 0.1 at
  // height 0.1 just rests on it, and x = 3 is well within the half width of 5.
  engine::Ref<engine::BoxCollider> floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  engine::Ref<engine::GameObject> go = Object("Grounded", {3, 0.1f, 0}, 1);  // its own shape is not ground
  engine::Ref<engine::Rigidbody> r = go->AddComponent<engine::Rigidbody>();
  r->SetIsKinematic(true);
  go->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
  engine::Ref<GroundedPhysicsBody> grounded = go->AddComponent<GroundedPhysicsBody>();
  grounded->fallTime = 1.0f;
  // Twelve frames of 0.25 s make 3 s, three times the fall time, so a fall that started without
  // cause would have had ample time to show.
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_FALSE(grounded->IsFalling()) << "a resting body never falls";

  floor->gameObject()->SetActive(false);
  int frames = 0;
  // The ground is probed at intervals and not on each frame, so the test waits for the start of
  // the fall. The limit of three frames keeps a body that never falls from hanging the loop.
  while (!grounded->IsFalling() && frames < 3) {
    Frame();
    ++frames;
  }
  ASSERT_TRUE(grounded->IsFalling()) << "the next probe starts a fall";
  EXPECT_FALSE(r->isKinematic());
  // The height is read once the fall has begun, so the later comparison shows movement made during
  // the fall itself.
  const float start = go->transform()->position().y;
  for (int i = 0; i < 4; ++i) Frame();  // 4 x 0.25 s
  EXPECT_FALSE(grounded->IsFalling()) << "the fall ends after its time";
  EXPECT_TRUE(r->isKinematic()) << "frozen in mid-air";
  EXPECT_LT(go->transform()->position().y, start);
  frames = 0;
  while (!grounded->IsFalling() && frames < 3) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(grounded->IsFalling()) << "and the next probe within three frames starts another";
}

// The stop first makes the body kinematic, then reads position and velocity and hands them to the
// callback, and it also writes the pose to the model. The speed of 5 is therefore gone by the time
// it is sent, and a reordering of those steps would send it.
TEST_F(ThrownBodies, StopAndReportSendsThePoseWithTheFrozenBodysVelocity) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  body->StartSimulation();
  rigid->SetPosition({1, 2, 3});
  rigid->SetVelocity({5, 0, 0});
  ecs::PackedId sentId;
  // The velocity starts at 9 on each axis so that the zero expected below can only have been
  // written by the callback.
  engine::Vector3 sentPosition, sentVelocity{9, 9, 9};
  int sends = 0;
  PhysicsObjectUtil::StopAndReport(body.get(), &model, [&](ecs::PackedId id, engine::Vector3 p, engine::Vector3,
                                                            engine::Vector3 v) {
    sentId = id;
    sentPosition = p;
    sentVelocity = v;
    ++sends;
  });
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(sentId, model.GetId());
  EXPECT_EQ(sentPosition, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(sentVelocity, engine::Vector3()) << "read after the body was made kinematic";
  EXPECT_TRUE(rigid->isKinematic());
  EXPECT_EQ(model.GetPosition(), (engine::Vector3{1, 2, 3})) << "outside a battle the pose is written at once";
}

// The body stands at y = 1 with scale 2, so the local centre 0.5 becomes 1 + 0.5 x 2 = 2, and the
// unit box grows to 2 on each side.
TEST_F(ThrownBodies, WorldBoundsScaleTheLocalBoxWithTheTransform) {
  body->localBounds = engine::Bounds({0, 0.5f, 0}, {1, 1, 1});
  body->transform()->SetLocalScale({2, 2, 2});
  const engine::Bounds world = body->GetWorldBounds();
  EXPECT_EQ(world.center, (engine::Vector3{0, 2, 0}));
  EXPECT_EQ(world.size(), (engine::Vector3{2, 2, 2}));
}

}  // namespace
}  // namespace kestrel::world::testing

namespace kestrel::world::testing {
namespace {

/// Assets by (path, type).
class TypedSource final : public session::IAssetSource {
 public:
  // The type is part of the key because one path may hold several assets, as Parts/A does with a
  // holder and a text. An unknown pair gives null and not an error.
  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type) override {
    auto it = assets.find({name, std::type_index(type)});
    return it == assets.end() ? nullptr : it->second;
  }
  bool IsLoaded(const std::string& name, const std::type_info& type) override { return Load(name, type) != nullptr; }
  engine::Ref<engine::Object> LoadResource(const std::string& p, const std::type_info& t) override { return Load(p, t); }
  // Recording is ignored, so the map holds just what a test put there.
  void Record(const std::string&, const std::type_info&, engine::Ref<engine::Object>) override {}
  std::map<std::pair<std::string, std::type_index>, engine::Ref<engine::Object>> assets;
};

TEST(PhysicsObjectAssets, AHolderAtThePathGivesWhatItKeepsElseThePlainAsset) {
  auto source = std::make_shared<TypedSource>();
  // The provider is one instance for the whole process. The source set here must be taken out
  // again at the end, or later tests would load from this map.
  session::AssetProvider::GetInstance().SetSource(source);
  engine::TextAsset held("held", "a"), plain("plain", "b");
  ObjectHolderAsset holder;
  holder.SetHeld(engine::Ref<engine::Object>(&held));
  source->assets[{"Parts/A", typeid(ObjectHolderAsset)}] = engine::Ref<engine::Object>(&holder);
  source->assets[{"Parts/A", typeid(engine::TextAsset)}] = engine::Ref<engine::Object>(&plain);
  source->assets[{"Parts/B", typeid(engine::TextAsset)}] = engine::Ref<engine::Object>(&plain);

  EXPECT_EQ(PhysicsObjectUtil::LoadAsset<engine::TextAsset>("Parts/A").get(), &held) << "the holder first";
  EXPECT_EQ(PhysicsObjectUtil::LoadAsset<engine::TextAsset>("Parts/B").get(), &plain);
  EXPECT_EQ(PhysicsObjectUtil::LoadAsset<engine::TextAsset>("Parts/C"), nullptr);
  // The path has a holder, but what it keeps is a text, and no game object is registered under the
  // same path, so neither way gives a result.
  EXPECT_EQ(PhysicsObjectUtil::LoadAsset<engine::GameObject>("Parts/A"), nullptr) << "a held object of another type";
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

using PooledModels = SceneObjectTest;

TEST_F(PooledModels, EachBodyTakenFromThePoolGetsTheMeshesOfItsModelAndAPlainPrefabIsLeftAlone) {
  auto source = std::make_shared<TypedSource>();
  session::AssetProvider::GetInstance().SetSource(source);
  engine::Ref<engine::GameObject> shell = engine::GameObject::Create("Shell");
  // The child is added to the registered prefab before the first spawn, so that the bodies made
  // from it have a Shell to receive the mesh.
  shell->transform()->SetParent(bodyPrefab_->transform(), false);
  auto prefabRenderer = shell->AddComponent<engine::SkinnedMeshRenderer>();
  const std::string path = std::string(PhysicsObjectUtil::kPrefabFolder) + kBodyPath;
  engine::Ref<render::ModelAsset> model = render::ModelAsset::Create("Ball", bodyPrefab_, {"Shell"});
  engine::Ref<engine::Mesh> mesh = engine::Mesh::Create("Shell");
  source->assets[{path, typeid(render::ModelAsset)}] = model;
  source->assets[{"Prefabs/SceneObjects/Bodies/meshes/Shell", typeid(engine::Mesh)}] = mesh;

  kestrel::testing::LogCapture log;
  // Two spawns show that the meshes are set for each body taken and not just for the first one.
  for (int i = 0; i < 2; ++i) {
    engine::Ref<PhysicsObjectBody> spawned = PhysicsObjectUtil::SpawnBody(kBodyPath, {}, engine::Quaternion::identity());
    ASSERT_TRUE(spawned);
    auto renderer = spawned->transform()->Find("Shell")->GetComponent<engine::SkinnedMeshRenderer>();
    EXPECT_EQ(renderer->sharedMesh, mesh) << "spawn " << i;
  }
  // Had the mesh been written to the prefab, the later spawn without a model would carry it too.
  EXPECT_FALSE(prefabRenderer->sharedMesh) << "the registered prefab stays without meshes";

  // With the source emptied, the same path has no model asset. The spawn must still succeed, leave
  // the renderer without a mesh and log no loader error.
  source->assets.clear();
  engine::Ref<PhysicsObjectBody> plain = PhysicsObjectUtil::SpawnBody(kBodyPath, {}, engine::Quaternion::identity());
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->transform()->Find("Shell")->GetComponent<engine::SkinnedMeshRenderer>()->sharedMesh);
  EXPECT_EQ(log.Count(engine::LogType::Error, "model loader"), 0u) << log.Dump();
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

}  // namespace
}  // namespace kestrel::world::testing

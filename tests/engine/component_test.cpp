#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/ComponentRegistry.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

class Weapon : public Behaviour {
 public:
  int ammo = 30;
};
class Rifle : public Weapon {};
class Health : public Behaviour {
 public:
  int hp = 100;
  Ref<Transform> muzzle;  // points into the same tree
  Ref<GameObject> outside;
  void RemapReferences(const CloneMap& map) override {
    muzzle = map.Remap(muzzle);
    outside = map.Remap(outside);
  }
};
class Unregistered : public Behaviour {};

class ComponentTest : public EngineTest {
 protected:
  ComponentTest() {
    Events().clear();
    ComponentRegistry::Register<Weapon>("Weapon");
    ComponentRegistry::Register<Rifle>("Rifle");
    ComponentRegistry::Register<Health>("Health");
    ComponentRegistry::Register<Recorder>("Recorder");
  }
};

TEST_F(ComponentTest, LookupsByTypeIncludeDerivedTypes) {
  Ref<GameObject> go = GameObject::Create("soldier");
  Ref<Rifle> rifle = go->AddComponent<Rifle>();
  Ref<Weapon> weapon = go->AddComponent<Weapon>();
  EXPECT_EQ(go->GetComponent<Weapon>(), rifle) << "first in order, derived types count";
  EXPECT_EQ(go->GetComponents<Weapon>().size(), 2u);
  EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
  EXPECT_FALSE(go->GetComponent<Health>());
  EXPECT_EQ(rifle->GetComponent<Weapon>(), rifle);
  EXPECT_EQ(weapon->gameObject(), go);
  EXPECT_EQ(weapon->name(), "soldier");
  EXPECT_EQ(go->GetAllComponents().size(), 3u);
  Ref<Weapon> out;
  EXPECT_TRUE(go->TryGetComponent(out));
}

TEST_F(ComponentTest, LookupsByRegisteredTypeName) {
  kestrel::testing::LogCapture log;
  Ref<GameObject> go = GameObject::Create("soldier");
  Ref<Component> added = go->AddComponent("Rifle");
  ASSERT_TRUE(added);
  EXPECT_TRUE(added.As<Rifle>());
  EXPECT_EQ(go->GetComponent("Weapon"), added) << "a registered base name matches derived types";
  EXPECT_EQ(go->GetComponent("Transform"), go->transform()) << "unregistered names match the class name";
  EXPECT_FALSE(go->GetComponent("Health"));
  EXPECT_EQ(added->TypeName(), "Rifle");

  EXPECT_FALSE(go->AddComponent("NoSuchType"));
  EXPECT_FALSE(go->AddComponent<Transform>());
  EXPECT_EQ(log.Count(LogType::Error, "NoSuchType"), 1u);
  EXPECT_EQ(log.Count(LogType::Error, "one Transform"), 1u);
  EXPECT_EQ(go->GetComponents<Transform>().size(), 1u);
}

TEST_F(ComponentTest, ChildrenAndParentLookupsHonourInactive) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<GameObject> a = GameObject::Create("a");
  Ref<GameObject> b = GameObject::Create("b");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(a->transform());
  Ref<Weapon> wa = a->AddComponent<Weapon>();
  Ref<Weapon> wb = b->AddComponent<Weapon>();
  Ref<Health> hr = root->AddComponent<Health>();

  EXPECT_EQ(root->GetComponentInChildren<Weapon>(), wa);
  EXPECT_EQ(root->GetComponentsInChildren<Weapon>().size(), 2u);
  EXPECT_EQ(b->GetComponentInParent<Health>(), hr);
  EXPECT_EQ(b->GetComponentsInParent<Weapon>().size(), 2u);
  EXPECT_EQ(root->GetComponentInChildren("Weapon"), wa);

  a->SetActive(false);
  EXPECT_FALSE(root->GetComponentInChildren<Weapon>());
  EXPECT_EQ(root->GetComponentInChildren<Weapon>(true), wa);
  EXPECT_EQ(root->GetComponentsInChildren<Weapon>(true).size(), 2u);
  EXPECT_FALSE(b->GetComponentInParent<Weapon>()) << "b is inactive through a";
  EXPECT_EQ(b->GetComponentInParent<Weapon>(true), wb);
  EXPECT_EQ(b->GetComponentInParent<Health>(), hr) << "active parents are still searched";

  EXPECT_EQ(player->FindObjectsOfType<Weapon>().size(), 0u);
  EXPECT_EQ(player->FindObjectsOfType<Weapon>(true).size(), 2u);
  EXPECT_EQ(player->FindObjectOfType<Health>(), hr);
}

TEST_F(ComponentTest, InstantiateClonesTreeWakesItAndRemapsReferences) {
  Ref<GameObject> original = GameObject::Create("unit");
  original->SetLayer(5);
  original->SetTag("Enemy");
  original->transform()->SetPosition({1, 2, 3});
  Ref<GameObject> gun = GameObject::Create("gun");
  gun->transform()->SetParent(original->transform(), false);
  gun->transform()->SetLocalPosition({0, 0, 1});
  Ref<GameObject> elsewhere = GameObject::Create("elsewhere");
  Ref<Health> h = original->AddComponent<Health>();
  h->hp = 42;
  h->muzzle = gun->transform();
  h->outside = elsewhere;
  Ref<Recorder> rec = gun->AddComponent<Recorder>();
  rec->label = "gun";
  Events().clear();

  Ref<GameObject> clone = Object::Instantiate(original);
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->name(), "unit(Clone)");
  EXPECT_EQ(clone->layer(), 5);
  EXPECT_TRUE(clone->CompareTag("Enemy"));
  EXPECT_EQ(clone->transform()->position(), Vector3(1, 2, 3));
  Ref<Health> ch = clone->GetComponent<Health>();
  ASSERT_TRUE(ch);
  EXPECT_NE(ch, h);
  EXPECT_EQ(ch->hp, 42);
  Ref<Transform> clonedGun = clone->transform()->Find("gun");
  ASSERT_TRUE(clonedGun);
  EXPECT_EQ(ch->muzzle, clonedGun) << "references into the tree point at the clone";
  EXPECT_EQ(ch->outside, elsewhere) << "references outside stay";
  EXPECT_EQ(clonedGun->position(), Vector3(1, 2, 4));
  EXPECT_EQ(Events(), (std::vector<std::string>{"gun.Awake", "gun.OnEnable"})) << "copied fields are set before Awake";

  Ref<GameObject> parent = GameObject::Create("parent");
  parent->transform()->SetPosition({10, 0, 0});
  Ref<GameObject> local = Object::Instantiate(original, parent->transform());
  EXPECT_EQ(local->transform()->localPosition(), Vector3(1, 2, 3));
  Ref<GameObject> placed = Object::Instantiate(original, Vector3(5, 5, 5), Quaternion::identity(), parent->transform());
  EXPECT_EQ(placed->transform()->position(), Vector3(5, 5, 5));
  Ref<Health> fromComponent = Object::Instantiate(h);
  ASSERT_TRUE(fromComponent);
  EXPECT_NE(fromComponent->gameObject(), original);
}

TEST_F(ComponentTest, InstantiateEdgeCases) {
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(Object::Instantiate(Ref<GameObject>()));
  Ref<GameObject> inactive = GameObject::Create("sleeping");
  inactive->SetActive(false);
  inactive->AddComponent<Recorder>();
  inactive->AddComponent<Unregistered>();
  Events().clear();
  Ref<GameObject> clone = Object::Instantiate(inactive);
  EXPECT_FALSE(clone->activeSelf());
  EXPECT_TRUE(Events().empty()) << "an inactive clone does not wake";
  EXPECT_FALSE(clone->GetComponent<Unregistered>());
  EXPECT_EQ(log.Count(LogType::Error, "cannot be cloned"), 1u);
  EXPECT_EQ(log.Count(LogType::Error, "null"), 1u);
}

TEST_F(ComponentTest, LayerTagAndPersistence) {
  kestrel::testing::LogCapture log;
  Ref<GameObject> go = GameObject::Create("g");
  EXPECT_EQ(go->tag(), "Untagged");
  go->SetLayer(32);
  go->SetLayer(-1);
  EXPECT_EQ(go->layer(), 0);
  EXPECT_EQ(log.Count(LogType::Error, "layer"), 2u);
  Object::DontDestroyOnLoad(go);
  EXPECT_TRUE(go->persistent());
  Ref<GameObject> child = GameObject::Create("c");
  child->transform()->SetParent(go->transform());
  Object::DontDestroyOnLoad(child);
  EXPECT_FALSE(child->persistent());
  EXPECT_EQ(log.Count(LogType::Warning, "root"), 1u);
  EXPECT_NE(go->GetInstanceID(), child->GetInstanceID());
}

}  // namespace
}  // namespace kestrel::engine::testing

// Device zones by key and the zone screen effect's modes.

#include <gtest/gtest.h>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/CameraRig.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "battle/features/BattleFeatures.h"
#include "battle/features/Zones.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

struct Zone final : IBattleZone {
  int32_t key, owner;
  engine::Vector3 centre;
  engine::Ref<engine::GameObject> shape = engine::GameObject::Create("zone");
  Zone(int32_t k, int32_t o, engine::Vector3 c) : key(k), owner(o), centre(c) {}
  int32_t GetKey() const override { return key; }
  int32_t GetOwnerId() const override { return owner; }
  bool Contains(const engine::Vector3& p) const override { return engine::Vector3::Distance(p, centre) < 1; }
  engine::Ref<engine::Object> GetShapeObject() const override { return engine::Ref<engine::Object>(shape.get()); }
};

// Begins a battle for each test and ends it again. The player is built before Begin and outlives
// End, because the constructor and destructor bodies run while the members exist.
class Zones : public ::testing::Test {
 protected:
  Zones() { battle::BattleManager::Begin(); }
  ~Zones() override { battle::BattleManager::End(); }
  engine::Player player_;
};

TEST_F(Zones, TheRegistryKeepsTheFirstZoneOfAKeyAndSkipsTheAskersOwn) {
  BattleZoneRegistry* registry = BattleZoneRegistry::Ensure();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(BattleZoneRegistry::Ensure(), registry) << "one per battle";
  // twin has the key of theirs but lies on mine at the origin with a third owner. Were it
  // accepted, the query for owner 7 at the origin would find a foreign zone there and turn true.
  Zone mine(1, 7, {0, 0, 0}), theirs(2, 8, {5, 0, 0}), twin(2, 9, {0, 0, 0});
  registry->Register(&mine);
  registry->Register(&theirs);
  {
    kestrel::testing::LogCapture log;
    registry->Register(&twin);
    registry->Register(nullptr);
    // One error for the key already taken and one for the null zone; neither ends up in the
    // registry.
    EXPECT_EQ(log.Errors(), 2u);
  }
  EXPECT_EQ(registry->Find(2), &theirs) << "the first zone of a key stays";
  EXPECT_FALSE(ZoneQuery::IsInTeamZone(7, {0, 0, 0})) << "the asker's own zone";
  EXPECT_TRUE(ZoneQuery::IsInTeamZone(8, {0, 0, 0}));
  // The point is 0.5 away from the centre of theirs and so within its radius of 1. The point in
  // the next check is 4 away from it and lies in no zone.
  EXPECT_TRUE(ZoneQuery::IsInTeamZone(7, {5, 0, 0.5f}));
  EXPECT_FALSE(ZoneQuery::IsInTeamZone(7, {9, 0, 0}));
  EXPECT_TRUE(ZoneQuery::IsInOwnTeamZone(7, {0, 0, 0})) << "a zone of the asker's own team";
  EXPECT_FALSE(ZoneQuery::IsInOwnTeamZone(7, {5, 0, 0.5f})) << "another team's zone";
  EXPECT_FALSE(ZoneQuery::IsInOwnTeamZone(8, {9, 0, 0}));

  EXPECT_TRUE(registry->Remove(1));
  // The first removal has freed the key, so the second finds nothing and says so without harm.
  EXPECT_FALSE(registry->Remove(1));
  player_.Tick();  // destroys land at the end of the frame
  EXPECT_FALSE(engine::IsAlive(mine.shape.get())) << "its shape goes with it";
  // Also empties the registry of its pointers to the zones, which are locals of this test and are
  // gone before the fixture ends the battle.
  registry->DestroyAll();
  EXPECT_EQ(registry->Count(), 0u);
  player_.Tick();
  EXPECT_FALSE(engine::IsAlive(theirs.shape.get()));
  EXPECT_TRUE(engine::IsAlive(twin.shape.get())) << "a refused zone is not the registry's";
}

TEST_F(Zones, WithoutABattleNoPointIsInAZone) {
  battle::BattleManager::End();
  EXPECT_EQ(BattleZoneRegistry::Ensure(), nullptr);
  EXPECT_FALSE(ZoneQuery::IsInTeamZone(1, {}));
  EXPECT_FALSE(ZoneQuery::IsInOwnTeamZone(1, {}));
  // Begins a battle again so that the fixture's destructor has one to end.
  battle::BattleManager::Begin();
}

TEST_F(Zones, AShapeHoldsThePointsOfItsCollider) {
  engine::Ref<engine::GameObject> box = engine::GameObject::Create("box");
  box->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
  // Puts the new collider's pose into the physics world before points are tested against it.
  engine::Physics::SyncTransforms();
  ZoneShape shape{engine::Ref<engine::Object>(box.get())};
  // A box of size 2 reaches 1 to each side of its centre, so 0.5 is inside and 1.5 is outside.
  EXPECT_TRUE(shape.Contains({0.5f, 0, 0}));
  EXPECT_FALSE(shape.Contains({1.5f, 0, 0}));
  shape.Destroy();
  // Checked without a player tick in between: the shape stops holding points as soon as it is
  // destroyed, not at the end of the frame.
  EXPECT_FALSE(shape.Contains({0, 0, 0})) << "no shape holds nothing";
}

struct EffectBehaviour final : engine::Behaviour {};

// The two flags without a zone around them, enough for Apply(), which decides by the flags alone
// here.
struct Flags final : IZoneEffectFlags {
  bool a = false, b = false;
  bool GetFlagA() const override { return a; }
  bool GetFlagB() const override { return b; }
};

TEST_F(Zones, TheScreenEffectModesByTheZonesFlags) {
  ZoneScreenEffect& effect = *battle::BattleManager::GetInstance()->gameObject()->AddComponent<ZoneScreenEffect>();
  effect.effect = battle::BattleManager::GetInstance()->gameObject()->AddComponent<EffectBehaviour>();
  ASSERT_TRUE(effect.effect->enabled());
  effect.SetMode(0);
  EXPECT_FALSE(effect.effect->enabled()) << "a behaviour that starts enabled is switched off by mode 0";
  EXPECT_FALSE(effect.IsEnabled());
  Flags zone;
  // Flag A wins when both are set: the effect is on with amount 1. Flag B alone turns it on with
  // amount 0, and with neither it is off.
  struct Case {
    bool a, b;
    bool enabled;
    float amount;
  } cases[] = {{true, false, true, 1}, {true, true, true, 1}, {false, true, true, 0}, {false, false, false, 0}};
  for (const Case& c : cases) {
    zone.a = c.a;
    zone.b = c.b;
    // Neither 0 nor 1, so an amount of 0 or 1 afterwards must have been written by Apply() and is
    // not left over from the previous case.
    effect.SetAmount(0.5f);
    ZoneScreenEffect::Apply(&zone);
    EXPECT_EQ(effect.IsEnabled(), c.enabled) << c.a << c.b;
    EXPECT_EQ(effect.effect->enabled(), c.enabled);
    // With the effect switched off the amount is left open, so it is compared just for the enabled
    // cases.
    if (c.enabled) EXPECT_EQ(effect.GetAmount(), c.amount);
  }
  // The amount is held between 0 and 1: 1.7 becomes 1 and -0.2 becomes 0.
  effect.SetAmount(1.7f);
  EXPECT_EQ(effect.GetAmount(), 1.0f);
  effect.SetAmount(-0.2f);
  EXPECT_EQ(effect.GetAmount(), 0.0f);
  // The effect is off and its amount is 0 at this point, so being on with amount 1 below comes
  // from mode 2.
  effect.SetMode(2);
  effect.SetMode(3);
  EXPECT_TRUE(effect.IsEnabled()) << "mode 3 changes nothing";
  EXPECT_EQ(effect.GetAmount(), 1.0f);
  ZoneScreenEffect::Apply(nullptr);
  EXPECT_FALSE(effect.IsEnabled()) << "no zone and nothing followed";
}

/// A device zone that also gives the screen effect its flags.
struct FlaggedZone final : IBattleZone, IZoneEffectFlags {
  // Held as a member because Zone is final and cannot be derived from; the zone calls are passed
  // on to it. Key 1, owner 2, centred on the origin.
  Zone zone{1, 2, {}};
  bool a = false, b = false;
  int32_t GetKey() const override { return zone.GetKey(); }
  int32_t GetOwnerId() const override { return zone.GetOwnerId(); }
  bool Contains(const engine::Vector3& p) const override { return zone.Contains(p); }
  engine::Ref<engine::Object> GetShapeObject() const override { return zone.GetShapeObject(); }
  bool GetFlagA() const override { return a; }
  bool GetFlagB() const override { return b; }
};

// Follows the whole way from a registered zone to the material: the manager's setup sees the rig,
// the features connect the effect to the rig's part, and each tick checks the zone at the view's
// position.
TEST_F(Zones, TheZoneAtTheViewSwitchesTheEffectAndItsAmountReachesTheRigPartsMaterial) {
  battle::BattleManager& manager = *battle::BattleManager::GetInstance();
  engine::Ref<engine::GameObject> rig = engine::GameObject::Create("CameraRig");
  manager.cameraRoot = rig->AddComponent<battle::CameraRoot>();
  engine::Ref<engine::GameObject> child = engine::GameObject::Create(ZoneScreenEffect::kPartName);
  child->transform()->SetParent(rig->transform(), false);
  engine::Ref<battle::ScreenEffectPart> part = child->AddComponent<battle::ScreenEffectPart>();
  // The game object and the part both carry the name the effect goes by.
  part->partName = ZoneScreenEffect::kPartName;
  engine::Ref<engine::GameObject> view = engine::GameObject::Create("MainCamera");
  manager.mainCamera = view->AddComponent<engine::Camera>();
  {
    kestrel::testing::LogCapture quiet;  // the rig's other parts are not here
    // Root and camera have to be set on the manager before this, since the setup works with what
    // it finds there.
    manager.Setup();
  }
  BattleFeatures::Begin();
  ZoneScreenEffect& effect = *ZoneScreenEffect::GetInstance();
  ASSERT_EQ(effect.GetTarget().get(), part.get()) << "given by the battle";
  ASSERT_TRUE(part->material) << "a part without a material gets one of its own";
  const engine::Material& material = *part->material;
  // Reads the material anew at each call, so the same lambda shows the state after each tick.
  const auto amount = [&] { return material.GetFloat(ZoneScreenEffect::kAmountProperty); };

  FlaggedZone zone;
  zone.a = true;
  BattleZoneRegistry::Ensure()->Register(&zone);
  // The view has not been moved from the origin, so it is inside the zone, whose radius is 1.
  BattleFeatures::Tick();
  EXPECT_TRUE(part->enabled()) << "the part is the behaviour switched";
  EXPECT_EQ(amount(), 1.0f) << "flag A of the zone the view is in";
  zone.a = false;
  zone.b = true;
  BattleFeatures::Tick();
  EXPECT_EQ(amount(), 0.0f);
  EXPECT_TRUE(part->enabled());
  // Five units from the centre is outside the radius of 1. The zone still has flag B set, so
  // leaving it is what turns the part off.
  view->transform()->SetPosition({5, 0, 0});
  BattleFeatures::Tick();
  EXPECT_FALSE(part->enabled()) << "the view left the zone";

  effect.SetAmount(0.25f);
  // The part is switched off at this point, yet a new amount still reaches its material.
  EXPECT_EQ(amount(), 0.25f);
  effect.SetAmount(1.7f);
  EXPECT_EQ(amount(), 1.0f) << "clamped on the material too";
  // The registry holds a plain pointer to the local zone, so it is emptied before that goes. The
  // features end before the view and the rig they worked with are destroyed.
  BattleZoneRegistry::GetInstance()->DestroyAll();
  BattleFeatures::End();
  engine::Object::DestroyImmediate(view.get());
  engine::Object::DestroyImmediate(rig.get());
}

// A local agent whose two effects can be switched by hand.
struct Followed final : character::LocalCharacterAgent {
  bool disabled = false, slowed = false;
  bool HasDisablingEffect() const override { return disabled; }
  bool HasSlowingEffect() const override { return slowed; }
};

TEST_F(Zones, TheFollowedLocalAgentsEffectsSwitchTheScreenEffectOutsideAnyZone) {
  ZoneScreenEffect& effect = *battle::BattleManager::GetInstance()->gameObject()->AddComponent<ZoneScreenEffect>();
  // The context comes first because the session is built on it.
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
  Followed agent;
  battle::ActiveBattle::GetSession()->SetFocus(&agent);
  // The same pattern as with the zone flags: a disabling effect wins and gives amount 1, a slowing
  // one alone gives 0, and with neither the screen effect is off.
  struct Case {
    bool disabled, slowed;
    bool enabled;
    float amount;
  } cases[] = {{true, true, true, 1}, {false, true, true, 0}, {false, false, false, 0}};
  for (const Case& c : cases) {
    agent.disabled = c.disabled;
    agent.slowed = c.slowed;
    effect.SetAmount(0.5f);
    // With no zone given, the decision falls to the agent the session follows.
    ZoneScreenEffect::Apply(nullptr);
    EXPECT_EQ(effect.IsEnabled(), c.enabled) << c.disabled << c.slowed;
    if (c.enabled) EXPECT_EQ(effect.GetAmount(), c.amount) << c.disabled << c.slowed;
  }
  // The session points to a local of this test, so the focus is taken back before the battle is
  // cleared and the agent goes out of scope.
  battle::ActiveBattle::GetSession()->SetFocus(nullptr);
  battle::ActiveBattle::Clear();
}


}  // namespace
}  // namespace kestrel::settings

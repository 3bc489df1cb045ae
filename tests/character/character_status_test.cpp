// A character's counters, status values and rope link; the battle mode
// service's scene-item queries and requests.

#include <cmath>
#include <limits>

#include "CharacterFixture.h"
#include "battle/context/BattleObjects.h"
#include "battle/BattleManager.h"
#include "battle/session/InputState.h"
#include "net/lobby/ConnectionHolder.h"
#include "character/core/BattleModeService.h"
#include "character/core/CharacterAgent.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

using testing::CharacterWorld;
using Kind = battle::CharacterHooks::AgentKind;

class Status : public CharacterWorld {
 protected:
  void SetUp() override {
    spawn_ = Spawn(4);
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    // The rope lookup is static and outlives the character. A test's lookup refers to a rope on
    // its own stack, so it must be cleared here or a later test could call into a dead object.
    Character::SetRopeLookup({});
    if (c_) c_->Destroy();
  }
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> c_;
};

TEST_F(Status, CountersMoveLinearlyStayWithinTheGaugesRangeAndReadZeroWhileBlocked) {
  struct Case {
    const char* what;
    uint32_t base;
    float rate;
    bool (*check)(uint32_t);
  } cases[] = {
      {"rate 0 keeps the base", 70, 0, [](uint32_t v) { return v == 70; }},
      {"a negative rate falls below the base", 1000, -1000, [](uint32_t v) { return v > 0 && v < 1000; }},
      {"below 0 is an empty gauge, not a wrapped one", 0, -1e6f, [](uint32_t v) { return v == 0; }},
      {"NaN reads 0", 5, std::numeric_limits<float>::quiet_NaN(), [](uint32_t v) { return v == 0; }},
      {"far below the range is empty", 0, -1e30f, [](uint32_t v) { return v == 0; }},
      {"far above the range stays at the signed maximum", 0, 1e30f, [](uint32_t v) { return v == 2147483647u; }},
      {"past 2^32 does not wrap to a small value", 0, 1e10f, [](uint32_t v) { return v == 2147483647u; }},
  };
  for (const Case& k : cases) {
    // The arguments are the bases of A and B, then their rates. B gets rate 0, so it has to read
    // its base exactly, while A is base + rate * elapsed time, worked out when it is read.
    c_->SetCounters(k.base, k.base, k.rate, 0);
    EXPECT_EQ(c_->GetCounterB(), k.base) << k.what;
    // With rate -1000 half a second takes about 500 from 1000. With rate 1e10 it adds 5e9, which
    // is more than 2^32 and would wrap to 705032704 in 32 bits; the clamp gives 2147483647
    // instead.
    AdvanceEngineTime(0.5);
    EXPECT_TRUE(k.check(c_->GetCounterA())) << k.what << ": " << c_->GetCounterA();
  }
  c_->SetCounters(0, 0, -1, 0);
  EXPECT_EQ(c_->GetCounterA(), 0u);
  c_->SetCounterRates(0, 0);
  // As a signed 32-bit number 4000000000 would be -294967296 and read as empty, so the limit has
  // to be applied before the value is narrowed.
  c_->SetCounters(4000000000u, 9, 0, 0);
  EXPECT_EQ(c_->GetCounterA(), 2147483647u) << "a base above the signed range is a full gauge, not a negative one";

  c_->SetBlockedState(1);
  // The block hides the value only while it is being read; the base of 9 is kept, and Revive makes
  // it visible again.
  EXPECT_EQ(c_->GetCounterB(), 0u);
  c_->Revive({}, 1, nullptr, {});
  EXPECT_EQ(c_->GetCounterB(), 9u) << "resumed from the stored base";
}

TEST_F(Status, StatusValuesForwardToTheBoard) {
  int heard = 0;
  // The callback is held in a named object because the same one must be passed again to remove it.
  const Callback<float> source([&](float) { ++heard; });
  c_->AddStatusSource(41, source);
  c_->SetAttribute(41, 2);
  EXPECT_EQ(c_->GetAttribute(41, 0), 2);
  // The second argument is the answer for a status that was never set, so 42 reads 7. Status 41
  // has a value and ignores it.
  EXPECT_EQ(c_->GetAttribute(42, 7), 7);
  EXPECT_EQ(heard, 1);
  c_->RemoveStatusSource(41, source);
  c_->SetAttribute(41, 3);
  EXPECT_EQ(heard, 1);
  // A status that never changed has the change time 0.
  EXPECT_EQ(c_->GetAttributeChangeTime(99), 0);
  EXPECT_FALSE(c_->IsFocused()) << "no view is focused";
}

TEST_F(Status, TheRopeIsLookedUpByIdAndItsPlaneAndRotationsFollowItsFacing) {
  struct Rope final : IRopeObject {
    engine::Vector3 GetEndA() const override { return {0, 5, 3}; }
    engine::Vector3 GetEndB() const override { return {0, 0, 3}; }
    float GetPointHeight(const engine::Vector3& p) const override { return p.y + 1; }
  } rope;
  // SetRope stores the id without checking it. The rope is looked up each time it is asked for, so
  // an id can be set before a lookup exists.
  c_->SetRope(8);
  EXPECT_EQ(c_->GetRopeId(), 8);
  EXPECT_EQ(c_->GetRopeObject(), nullptr) << "no lookup: no rope";
  Character::SetRopeLookup([&](int32_t id) -> IRopeObject* { return id == 7 ? &rope : nullptr; });
  EXPECT_EQ(c_->GetRopeObject(), nullptr) << "an id no rope has";
  // While no rope matches the id, the end points and the height read as 0 instead of failing; the
  // id is still 8 here and the lookup knows only 7.
  EXPECT_EQ(c_->GetRopeEndA().y, 0);
  EXPECT_EQ(c_->GetRopePointHeight(), 0);
  c_->SetRope(7);
  EXPECT_EQ(c_->GetRopeEndA().y, 5);
  EXPECT_EQ(c_->GetRopeEndB().z, 3);
  // The height is asked for at the character's own position, and this rope adds 1 to its y.
  EXPECT_EQ(c_->GetRopePointHeight(), c_->GetPosition().y + 1);

  c_->SetRopeRotation(engine::Quaternion::identity());
  const RopePlane& plane = c_->GetRopePlane();
  EXPECT_NEAR(plane.Normal.z, -1, 1e-5f) << "facing back along the rope's forward";
  // The plane satisfies normal . point + distance = 0. With the normal (0, 0, -1) and the first
  // end point (0, 5, 3) the dot product is -3, so the distance is 3.
  EXPECT_NEAR(plane.Distance, 3, 1e-5f) << "through the first end point";
  const engine::Quaternion a = engine::Quaternion::Euler(-90, 0, 0) * engine::Quaternion::Euler(0, 1, 0);
  // The tolerance is tight enough to notice the single degree: leaving it out would lower the dot
  // product to cos(0.5 degrees), about 0.99996, which is 4e-5 away from 1.
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(c_->GetRopeRotationA(), a)), 1, 1e-6f) << "one degree, not identity";
  const auto& settings = settings::BattleSettings::GetInstance().RopeSettings;
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(c_->GetRopeInvertedRotation(),
                                               engine::Quaternion::Euler(settings.InvertedBase))),
              1, 1e-6f);
}

// ---- the battle mode service ----

struct SceneItem final : battle::ISceneItem, ISceneItemLink, ISceneItemLink::IItemHolder {
  // One object plays the scene item, its link and its holder, so a test can change any of these
  // answers by writing a field while the item stays registered.
  SceneItem(uint64_t id, bool closed, bool marked) : id_(id), closed_(closed), marked_(marked) {}
  ecs::PackedId GetId() const override { return ecs::PackedId(id_); }
  bool IsInteractable() const override { return interactable_; }
  bool IsDestroyed() const override { return destroyed_; }
  int32_t GetOwnerCharacterId() const override { return owner_; }
  // The link id differs from the item id by 100, so a query that returned the wrong one of the two
  // would be noticed.
  ecs::PackedId GetLinkId() const override { return ecs::PackedId(id_ + 100); }
  bool IsClosed() const override { return closed_; }
  bool IsMarked() const override { return marked_; }
  // The item counts as its own holder once a holder id is set; with 0 there is none, which gives
  // the queries a missing link to stop at.
  ISceneItemLink::IItemHolder* GetHolder() const override { return holder_ ? const_cast<SceneItem*>(this) : nullptr; }
  int32_t GetHolderId() const override { return holder_; }
  uint64_t id_;
  bool closed_, marked_, interactable_ = true, destroyed_ = false;
  int32_t owner_ = 0, holder_ = 0;
};

struct PropLink : engine::Behaviour, battle::IScenePropKey {
  int32_t GetPropId() const override { return 5; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PropLink>(); }
};

TEST_F(Status, ATrackedPropIsFoundAmongTheBattlesPropsByIdAndReadsZeroOnceGone) {
  c_->TrackObjectById(5);
  EXPECT_FALSE(c_->GetTrackedObject()) << "no prop filed under the id";
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Prop");
  engine::Ref<PropLink> prop = holder->AddComponent<PropLink>();
  Context().AddSceneProp(prop.get());
  // The prop is searched for when this is called, not when the tracked object is read, so the call
  // has to be repeated after the prop has been added.
  c_->TrackObjectById(5);
  EXPECT_EQ(c_->GetTrackedObject().get(), prop.get());
  EXPECT_EQ(c_->GetTrackedObjectId(), 5);
  // The prop leaves the battle's registry before it is destroyed, so the registry is not left with
  // a pointer to it. The character's own reference is kept on purpose of the next check.
  Context().RemoveSceneProp(prop.get());
  engine::Object::DestroyImmediate(holder.get());
  // The id is read through the reference, which counts as empty once its object is destroyed, so
  // the old 5 is not returned.
  EXPECT_EQ(c_->GetTrackedObjectId(), 0) << "a destroyed prop";
  c_->TrackObjectById(6);
  EXPECT_FALSE(c_->GetTrackedObject());
}

// The service's queries start from the battle's local agent, so this fixture makes one for the
// character. The hooks are shared by the whole process; they are saved before the install and put
// back afterwards.
class ModeService : public Status {
 protected:
  void SetUp() override {
    Status::SetUp();
    before_ = battle::BattleSession::GetCharacterHooks();
    InstallCharacterHooks();
    agent_ = dynamic_cast<CharacterAgent*>(
        battle::BattleSession::GetCharacterHooks().createAgent(Kind::kLocal, c_.get(), {}, "LocalAgent"));
    // The agent is initialised before the context gets to see it. TearDown goes the other way: the
    // context lets go of the agent first, then the agent is released, and the character it was
    // made for is destroyed last.
    agent_->Initialise();
    Context().SetLocalAgent(agent_);
  }
  void TearDown() override {
    Context().SetLocalAgent(nullptr);
    agent_->Release();
    battle::BattleSession::SetCharacterHooks(before_);
    Status::TearDown();
  }
  battle::CharacterHooks before_;
  CharacterAgent* agent_ = nullptr;
};

TEST_F(ModeService, ItemQueriesWalkTheRegistryAndStopAtTheFirstMissingLink) {
  // With nothing registered, "all closed" holds because no open item contradicts it, and the
  // counts and ids read 0.
  EXPECT_TRUE(BattleModeService::AreAllItemsClosed()) << "no items";
  EXPECT_EQ(BattleModeService::CountStandingItems(), 0);
  EXPECT_FALSE(BattleModeService::HasOtherMarkedItem());
  EXPECT_EQ(BattleModeService::GetWatchedLinkId().value, 0u);
  EXPECT_EQ(BattleModeService::GetWatchedHolderId(), 0);

  SceneItem own(1, false, true), closed(2, true, true), other(3, false, false);
  for (SceneItem* item : {&own, &closed, &other}) Context().RegisterSceneItem(item);
  c_->SetLinkedObject(&own);
  // Two items are marked, but one is the character's linked item and the other is closed; the
  // third is open and not marked yet.
  EXPECT_FALSE(BattleModeService::HasOtherMarkedItem()) << "the own item and closed items do not count";
  other.marked_ = true;
  EXPECT_TRUE(BattleModeService::HasOtherMarkedItem());
  EXPECT_FALSE(BattleModeService::AreAllItemsClosed());
  other.destroyed_ = true;
  // Closed does not mean destroyed: of the three items only the third is gone, so two still stand.
  EXPECT_EQ(BattleModeService::CountStandingItems(), 2);
  EXPECT_TRUE(BattleModeService::IsItemUnavailable(other.GetId()));
  EXPECT_FALSE(BattleModeService::IsItemUnavailable(own.GetId()));
  {
    kestrel::testing::LogCapture log;
    EXPECT_TRUE(BattleModeService::IsItemUnavailable(ecs::PackedId(77))) << "unknown: unavailable, logged";
    EXPECT_TRUE(log.Contains("no scene item 77"));
  }

  // The result is the link id, 1 + 100, not the item's own id.
  EXPECT_EQ(BattleModeService::GetWatchedLinkId().value, 101u);
  // Owner and holder are separate fields with separate queries, so both have to be set before the
  // two checks can pass.
  own.owner_ = c_->GetCharacterId();
  own.holder_ = c_->GetCharacterId();
  EXPECT_TRUE(BattleModeService::OwnsLinkedItem());
  EXPECT_TRUE(BattleModeService::HoldsLinkedItem());
  EXPECT_EQ(BattleModeService::GetWatchedHolderId(), c_->GetCharacterId());
  c_->SetBlockedState(2);
  EXPECT_FALSE(BattleModeService::OwnsLinkedItem()) << "a blocked character never owns it";
  // The context keeps the pointers it was given and these items live on the stack, so they must be
  // unregistered before the test returns.
  for (SceneItem* item : {&own, &closed, &other}) Context().UnregisterSceneItem(item->GetId());
}

struct OccupiedAnchor : engine::Behaviour, IAnchorOccupancy {
  Character* GetOccupant() const override { return occupant; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OccupiedAnchor>(); }
  Character* occupant = nullptr;
};

TEST_F(ModeService, TheAnchorOccupantIsTheOccupyingCharactersIdWhileTheAnchorLives) {
  EXPECT_EQ(BattleModeService::GetAnchorOccupantId(), 0) << "no anchor";
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Anchor");
  engine::Ref<OccupiedAnchor> anchor = holder->AddComponent<OccupiedAnchor>();
  c_->SetCameraAnchor(anchor);
  EXPECT_EQ(BattleModeService::GetAnchorOccupantId(), 0) << "nobody occupies it";
  // The occupant starts as null, and the query has to give 0 for that as well as for a missing
  // anchor.
  anchor->occupant = c_.get();
  EXPECT_EQ(BattleModeService::GetAnchorOccupantId(), c_->GetCharacterId());
  engine::Object::DestroyImmediate(holder.get());
  // The component's occupant was never cleared, so the 0 can only come from testing whether the
  // anchor is alive before its occupant is used.
  EXPECT_EQ(BattleModeService::GetAnchorOccupantId(), 0) << "a destroyed anchor";
  c_->SetCameraAnchor({});
}

TEST_F(ModeService, ActionRequestsSetTheFlagAndBroadcast) {
  int heard = 0;
  const Callback<> listener([&] { ++heard; });
  EventMessenger::AddListener(EventIds::At(BattleModeService::kActionRequestEvent), listener);
  // The input state is a singleton: it is reset here so that old requests cannot satisfy the
  // checks, and again afterwards so that these two do not reach other tests.
  battle::InputState::GetInstance().ResetAll();
  BattleModeService::RequestPrimaryAction();
  EXPECT_TRUE(battle::InputState::GetInstance().PrimaryActionRequested);
  EXPECT_FALSE(battle::InputState::GetInstance().SecondaryActionRequested);
  BattleModeService::RequestSecondaryAction();
  EXPECT_TRUE(battle::InputState::GetInstance().SecondaryActionRequested);
  // Both requests broadcast the same event; listeners tell them apart by the flags.
  EXPECT_EQ(heard, 2);
  EventMessenger::RemoveListener(EventIds::At(BattleModeService::kActionRequestEvent), listener);
  battle::InputState::GetInstance().ResetAll();

  BattleModeService service;
  int a = 0;
  service.ChangedA.Add([&] { ++a; });
  service.RaiseChangedA();
  service.RaiseChangedB();
  // Raising B must not reach a subscriber of A.
  EXPECT_EQ(a, 1);
  bool initial = false;
  // Binding calls the handler at once with the current value, so the flag can be checked on the
  // next line without any change being published.
  service.GetLazyValue().Bind([&](const CharacterStatus& s) { initial = s.Initial; }, {}, {});
  EXPECT_TRUE(initial) << "the first value has its flag set";
  EXPECT_EQ(&service.GetLazyValue(), &service.GetLazyValue()) << "made once";
}

TEST_F(ModeService, ABattleStartOfTeamOneMakesTheServiceAsItsTeamList) {
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  holder.Init();
  struct Case {
    int team;
    bool service;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& k : cases) {
    holder.GetSessionInfo()->SetTeamId(k.team);
    // The first case leaves a list behind, so it is cleared before each start; otherwise team 2
    // would still find the service made for team 1.
    battle::BattleManager::GetInstance()->SetTeamOneList(nullptr);
    // The team has to be set before the start, because the start decides from it whether the
    // service is made.
    Session().Start(0);
    EXPECT_EQ(BattleModeService::GetCurrent() != nullptr, k.service) << "team " << k.team;
  }
  ASSERT_NE(battle::BattleManager::GetInstance(), nullptr);
  holder.Release();
}

}  // namespace
}  // namespace kestrel::character

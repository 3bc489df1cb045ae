// The character agent: made by the battle session's hook from a prefab or on
// an object of its own, started, ticked and released once; weight fades on
// the session clock, snapshot values, item pairs and forwards.

#include "CharacterFixture.h"
#include "StandInRows.h"
#include "config/tables/loadout_tables.gen.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "character/core/CharacterEntityComponents.h"
#include "ecs/EntityWorldHost.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/commands/CommandCenter.h"
#include "engine/Object.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {


// Makes agents for the fixture's character through the same hook the session uses. Tests move the
// session time by hand and then tick the agent, so a fade, blend or timer is checked at an exact
// moment.
class Agent : public testing::AgentWorld {
 protected:
  // Returns null, without initialising anything, when the hook gives no agent.
  CharacterAgent* Started(Kind kind = Kind::kRemote) {
    auto* agent = dynamic_cast<CharacterAgent*>(Make(kind));
    if (agent) agent->Initialise();
    return agent;
  }
  // Sets the session's state before its time.
  void Live(float t) {
    Session().SetState(battle::BattleSession::kLive);
    At(t);
  }
  // The clock and the timeline are separate and do not move each other here. Setting just one
  // would leave the code that reads the other at the old time.
  void At(float t) {
    Session().GetClock().SetTime(t);
    Session().GetTimeline().AdvanceTo(t);
  }
};

TEST_F(Agent, TheHookMakesTheKindsClassFromThePrefabOrOnAnObjectOfItsOwn) {
  // Without a prefab: the agent on a new object named after the character.
  auto* local = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal, {}, "LocalAgent"));
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->GetCharacter(), c_.get());
  EXPECT_EQ(local->gameObject()->name(), CharacterAgent::ComposeName(*c_, "LocalAgent"));
  // rfind from position 0 succeeds only at the start of the name, so this is a prefix check.
  EXPECT_EQ(CharacterAgent::ComposeName(*c_, "P").rfind("P_4-", 0), 0u) << "prefix, separator, character id";
  // The character gets another agent next, so the first one is released.
  local->Release();

  // From a prefab: an instance of it; a prefab with the other class gives none.
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("AgentPrefab");
  // The prefab's component decides which kinds it can serve.
  prefab->AddComponent<RemoteCharacterAgent>();
  auto* remote = dynamic_cast<RemoteCharacterAgent*>(Make(Kind::kRemote, prefab, "RemoteAgent"));
  ASSERT_NE(remote, nullptr);
  // The agent sits on a copy, and the prefab itself stays untouched.
  EXPECT_NE(remote->gameObject(), prefab);
  EXPECT_EQ(remote->GetCharacter(), c_.get());
  // The proxy kind accepts the remote class as well.
  EXPECT_NE(dynamic_cast<RemoteCharacterAgent*>(Make(Kind::kLocalProxy, prefab)), nullptr);
  {
    kestrel::testing::LogCapture log;
    // The local kind needs its own class. On a mismatch the hook returns null and logs the class
    // it expected.
    EXPECT_EQ(Make(Kind::kLocal, prefab), nullptr);
    EXPECT_TRUE(log.Contains("LocalCharacterAgent"));
    // A prefab with no agent on it also gives null, with a message of its own.
    engine::Ref<engine::GameObject> bare = engine::GameObject::Create("Bare");
    EXPECT_EQ(Make(Kind::kRemote, bare), nullptr);
    EXPECT_TRUE(log.Contains("carries no character agent"));
    engine::Object::DestroyImmediate(bare.get());
  }
  remote->Release();
  engine::Object::DestroyImmediate(prefab.get());
}

TEST_F(Agent, StartUpAttachesAndReleaseUndoesItOnce) {
  // Taken before the agent exists, so the checks compare with whatever else listens to the
  // character's event.
  const size_t handlers = c_->RotationChanged.Count();
  CharacterAgent* agent = Started();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(c_->GetAgent(), agent);
  EXPECT_EQ(c_->GetLink(), static_cast<void*>(agent));
  ASSERT_NE(agent->GetCommander(), nullptr);
  // One handler is added: the one that turns the scene object with the character.
  EXPECT_EQ(c_->RotationChanged.Count(), handlers + 1);

  // The scene object turns with the character.
  c_->SetRotationKeepViewPoint(engine::Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(agent->GetCachedTransform()->rotation(), c_->GetRotation())), 1, 1e-5f);

  // This reference is held past the release, to see when the object really goes.
  engine::Ref<engine::GameObject> object = agent->gameObject();
  agent->Release();
  EXPECT_TRUE(agent->IsReleased());
  EXPECT_FALSE(agent->IsLive());
  EXPECT_EQ(c_->RotationChanged.Count(), handlers);
  EXPECT_EQ(c_->GetAgent(), nullptr);
  // A repeated release must change nothing. The count would move if the handler were taken off a
  // second time.
  agent->Release();
  EXPECT_EQ(c_->RotationChanged.Count(), handlers);
  player_.Tick();  // the object goes at the end of the frame, its agent with it
  EXPECT_FALSE(engine::IsAlive(object.get()));
}

TEST_F(Agent, FadeWeightOutAtCountsTheStartTimeOnTheSessionClock) {
  CharacterAgent* agent = Started();
  Live(10);
  c_->SetWeight(1);
  // The start time lies in the past and the fade is shortened by it: 9.7 + 0.5 = 10.2, which
  // leaves 0.2 s at time 10.
  agent->FadeWeightOutAt(9.7f, 0.5f);
  EXPECT_NEAR(c_->GetBlendDuration(battle::channel::Weight{}), 0.2f, 1e-5f);
  // This fade would have ended at 9.7, before now. What is left is 0 and not -0.3.
  agent->FadeWeightOutAt(9.2f, 0.5f);
  EXPECT_EQ(c_->GetBlendDuration(battle::channel::Weight{}), 0);
  // Even a fade with no time left needs a tick to reach weight 0 and stop blending.
  agent->Tick();
  EXPECT_FALSE(c_->IsBlending(battle::channel::Weight{})) << "finished at the next update";
  EXPECT_EQ(c_->GetWeight(), 0);
  agent->FadeWeightOutAt(std::nullopt, 0.5f);  // no weight left: only cancels
  agent->Release();
}

TEST_F(Agent, TickRunsBlendsTimersAndTheAuxObject) {
  // Counts how often the agent passes a frame on to its auxiliary object.
  struct Aux : ISessionObject {
    battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
    void OnFrame() override { ++frames; }
    int frames = 0;
  } aux;
  CharacterAgent* agent = Started();
  Live(10);
  agent->SetAuxObject(&aux);
  int fired = 0;
  // Due at 10 + 0.5 = 10.5, exactly the time of the next tick, so reaching the end is enough to
  // fire.
  agent->GetPresenter().StartTimer(0.5f).OnComplete([&] { ++fired; });
  // From 0 to 2 over 1 s, so half of the way, x = 1, is reached at 10.5.
  agent->GetCommander()->BlendPositionTo({2, 0, 0}, 1);
  At(10.5f);
  agent->Tick();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(aux.frames, 1);
  EXPECT_NEAR(c_->GetPosition().x, 1, 1e-4f);
  // Cleared while the agent lives on: the next tick must not reach the object.
  agent->ClearAuxObject();
  agent->Tick();
  EXPECT_EQ(aux.frames, 1);

  // Stopping the pose work finishes the blends and drops pending timers.
  agent->GetPresenter().StartTimer(1).OnComplete([&] { ++fired; });
  agent->StopPoseWork();
  At(12);
  agent->Tick();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(c_->IsBlending(battle::channel::Position{}));
  agent->Release();
}

TEST_F(Agent, DeactivateSnapshotAndPlanarValueGoThroughTheCommandFacade) {
  CharacterAgent* agent = Started();
  Live(10);
  // Starts from the opposite value, so that the change made by Deactivate can be seen.
  c_->SetFlagB(false);
  // Gives the character a running action, which Deactivate has to reset to 0.
  battle::CommandCenter::PlayAction(c_.get(), 7, {1, 1});
  agent->Deactivate();
  EXPECT_TRUE(c_->GetFlagB());
  EXPECT_EQ(c_->GetActionId(), 0);
  agent->Reactivate();
  EXPECT_FALSE(c_->GetFlagB());

  // The parts of a snapshot are optional. A part that is present overwrites its values, and one
  // that is absent leaves the character's values alone.
  StateSnapshot snapshot;
  snapshot.BodyPart = StateSnapshot::Body{90, 2.5f, 7};
  agent->ApplyStateSnapshot(snapshot);
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(c_->GetSnapshotRotation(), engine::Quaternion::Euler(0, 90, 0))), 1,
              1e-5f);
  EXPECT_EQ(c_->GetSnapshotValue(), 2.5f);
  EXPECT_EQ(c_->GetSnapshotBits(), 7u);
  EXPECT_EQ(c_->GetSnapshotInt(), 0) << "no second part";
  // Now just the second part is present: the integer becomes -3, while the bits keep the 7 of the
  // first snapshot.
  snapshot.BodyPart.reset();
  snapshot.SecondPart = -3;
  agent->ApplyStateSnapshot(snapshot);
  EXPECT_EQ(c_->GetSnapshotInt(), -3);
  EXPECT_EQ(c_->GetSnapshotBits(), 7u);

  // The two numbers become x and y of the planar vector, in that order.
  agent->SendPlanarValue(0.5f, -1);
  EXPECT_EQ(c_->GetPlanarVectorRef().x, 0.5f);
  EXPECT_EQ(c_->GetPlanarVectorRef().y, -1);
  agent->Release();
}

// A swap pair depends on three things: the item asked about, the selected item and the item in
// use. An item's loadout kind and group then decide whether a second item joins it.
TEST_F(Agent, SwapAndActivePairs) {
  testing::StandInRows rows;
  config::EquipmentRow* row = rows.Add(1002, 1090, 90, 1);  // the grenade's row as loadout kind 1
  ASSERT_NE(row, nullptr);
  row->SetClassName("Hands");  // a plain item: the class's own rows do not matter here
  // The test owns this item and no slot of the character holds it, so the character may refer to
  // it only while standIn lives.
  std::unique_ptr<Equipment> standIn = ItemClasses::Create(1090, 0, c_.get());
  ASSERT_NE(standIn, nullptr);
  CharacterAgent* agent = Started();
  Equipment* rifle = c_->GetLoadoutEquipment1();  // kind 0, group 1
  Equipment* grenade = standIn.get();             // kind 1, group 2
  Equipment* hands = c_->GetFixedEquipment3();    // kind 0, group 0
  // The columns are the character's state, the item asked about and the pair expected. Rifle,
  // grenade and hands stand for kind 0 in group 1, kind 1 in group 2 and kind 0 in group 0.
  struct Case {
    const char* what;
    Equipment* selected;
    Equipment* inUse;
    Equipment* item;
    Equipment* first;
    Equipment* second;
  } cases[] = {
      {"group 0", hands, rifle, hands, hands, nullptr},
      {"the item in use itself", hands, rifle, rifle, rifle, nullptr},
      {"in use an item that stands for it (its effective item)", hands, grenade, rifle, rifle, nullptr},
      {"the selected item", rifle, grenade, rifle, rifle, nullptr},
      {"nothing in use", hands, nullptr, rifle, rifle, nullptr},
      {"kind 1: the first loadout item first", hands, nullptr, grenade, rifle, grenade},
  };
  for (const Case& k : cases) {
    // Both are set anew for each case, so no case depends on the one before it.
    c_->SelectEquipmentById(k.selected->GetSlotId());
    c_->SetActiveEquipment(k.inUse);
    const ItemPair pair = agent->GetSwapPair(k.item);
    EXPECT_EQ(pair.First, k.first) << k.what;
    EXPECT_EQ(pair.Second, k.second) << k.what;
  }
  // Hands are still selected from the last case. Here the second item is the one in use, unless
  // the item asked about is in group 0 or is that very item.
  c_->SetActiveEquipment(grenade);
  EXPECT_EQ(agent->GetActivePair(rifle).Second, grenade);
  EXPECT_EQ(agent->GetActivePair(hands).Second, nullptr) << "group 0";
  EXPECT_EQ(agent->GetActivePair(grenade).Second, nullptr) << "the item in use itself";
  // Takes back the pointer to the item that standIn owns.
  c_->SetActiveEquipment(nullptr);
  agent->Release();

  // A kind-1 first loadout item pairs with itself: logged, returned all the same.
  std::unique_ptr<battle::CharacterSpawnInfo> spawn = Spawn(5, 1090, 1001);
  std::unique_ptr<Character> other = Character::Create(*spawn, false);
  ASSERT_NE(other, nullptr);
  // The hook is called directly because this agent belongs to other and not to the fixture's
  // character.
  auto* second = dynamic_cast<CharacterAgent*>(
      battle::BattleSession::GetCharacterHooks().createAgent(Kind::kRemote, other.get(), {}, "Agent"));
  second->Initialise();
  kestrel::testing::LogCapture log;
  const ItemPair same = second->GetSwapPair(other->GetLoadoutEquipment1());
  EXPECT_EQ(same.First, other->GetLoadoutEquipment1());
  EXPECT_EQ(same.Second, same.First);
  EXPECT_TRUE(log.Contains("swap pair of one item"));
  // The agent goes before the character it is attached to.
  second->Release();
  other->Destroy();
}

TEST_F(Agent, TheLocalAgentTakesTheDownItemInHandWhenItGoesDown) {
  CharacterAgent* agent = Started(Kind::kLocal);
  Live(1);
  // The check below would pass with two null pointers, so the item must be known to exist.
  ASSERT_NE(c_->GetFixedEquipment4(), nullptr);
  // Going down sets the blocked state and also changes the selected item.
  agent->EnterDown(0, 0, {});
  EXPECT_EQ(c_->GetBlockedState(), 1);
  EXPECT_EQ(c_->GetSelectedEquipment(), c_->GetFixedEquipment4());
  kestrel::testing::LogCapture log;
  // An id that matches no fixed item is refused with false and a log line.
  EXPECT_FALSE(dynamic_cast<LocalCharacterAgent*>(agent)->Equip(99));
  EXPECT_TRUE(log.Contains("no fixed item 99"));
  agent->Release();
}

TEST_F(Agent, TheSetUpMakesTheObjectIdsAndTheLocalTickPromotesChannelRequests) {
  CharacterAgent* remote = Started();
  ASSERT_NE(remote->GetObjectIds(), nullptr);
  // The ids are numbered under the character's own id.
  EXPECT_EQ(remote->GetObjectIds()->OwnerNumber(), remote->GetCharacterId());
  // The upper 16 bits hold the sequence. The mask drops the lower half, so the first id must leave
  // 0x00010000.
  EXPECT_EQ(remote->GetObjectIds()->NewId(9, 2).value & 0xFFFF0000u, 1u << 16) << "the first sequence is 1";
  remote->Release();

  auto* local = dynamic_cast<LocalCharacterAgent*>(Started(Kind::kLocal));
  ASSERT_NE(local, nullptr);
  // A request carries an order key, and the lower key goes first: 1 comes before 5.
  struct Requester : IChannelRequester {
    OrderKey key;
    OrderKey GetOrderKey() const override { return key; }
  } late, urgent;
  late.key = {5, 0};
  urgent.key = {1, 0};
  local->GetRequestChannels().Add(&late, 6);
  local->GetRequestChannels().Add(&urgent, 6);
  // Adding does not reorder the channel. The earlier request stays first until a tick compares the
  // keys.
  EXPECT_EQ(local->GetRequestChannels().GetFirst(6), &late);
  Live(1);
  local->Tick();
  EXPECT_EQ(local->GetRequestChannels().GetFirst(6), &urgent) << "promoted at the end of the tick";
  // Both requesters live on this stack, so the channel has to drop them before the test ends.
  local->GetRequestChannels().Remove(&late, 6);
  local->GetRequestChannels().Remove(&urgent, 6);
  local->Release();
}

// Two statuses disable the agent and one slows it. The blocked state hides both effects without
// clearing the statuses.
TEST_F(Agent, TheLocalAgentIsDisabledByEitherStatusAndSlowedByItsOwnUnlessBlocked) {
  auto* local = dynamic_cast<LocalCharacterAgent*>(Started(Kind::kLocal));
  ASSERT_NE(local, nullptr);
  battle::StatusBoard& status = c_->GetAttributes();
  EXPECT_FALSE(local->HasDisablingEffect());
  // The statuses are set at 2 and at 5, so the start reported further down shows which of the two
  // changes counts.
  Live(2);
  status.SetValue(battle::StatusBoard::kDisabling, 1);
  Live(5);
  status.SetValue(battle::StatusBoard::kDisablingB, 1);
  EXPECT_TRUE(local->HasDisablingEffect());
  EXPECT_FLOAT_EQ(local->GetDisablingEffectStart(), 5) << "the later change of the two";
  // Leaves just the second status set.
  status.SetValue(battle::StatusBoard::kDisabling, 0);
  EXPECT_TRUE(local->HasDisablingEffect()) << "either status disables";
  c_->SetBlockedState(1);
  EXPECT_FALSE(local->HasDisablingEffect()) << "not while blocked";
  // Unblocked again, so that the slowing checks start from an agent that can show the effect.
  c_->SetBlockedState(0);

  EXPECT_FALSE(local->HasSlowingEffect());
  status.SetValue(battle::StatusBoard::kSlowed, 1);
  EXPECT_TRUE(local->HasSlowingEffect());
  c_->SetBlockedState(1);
  EXPECT_FALSE(local->HasSlowingEffect()) << "not while blocked";
  c_->SetBlockedState(0);
  local->Release();
}

TEST_F(Agent, EffectiveItemsFollowTheLoadoutKind) {
  testing::StandInRows rows;
  // Gives the item a row of loadout kind 1, so that both kinds can be compared.
  config::EquipmentRow* row = rows.Add(1002, 1090, 90, 1);
  ASSERT_NE(row, nullptr);
  row->SetClassName("Hands");
  std::unique_ptr<Equipment> standIn = ItemClasses::Create(1090, 0, c_.get());
  ASSERT_NE(standIn, nullptr);
  Equipment* rifle = c_->GetLoadoutEquipment1();  // kind 0
  Equipment* grenade = standIn.get();             // kind 1
  EXPECT_EQ(rifle->GetEffectiveItem(), rifle);
  EXPECT_EQ(c_->GetLoadoutEquipment2()->GetEffectiveItem(), c_->GetLoadoutEquipment2()) << "the sample grenade: kind 0";
  EXPECT_EQ(grenade->GetEffectiveItem(), rifle) << "kind 1 stands for the first loadout item";
  // The first loadout item is looked up at the time of the call, so emptying the slot shows at
  // once.
  c_->SetLoadoutEquipment1(nullptr);
  EXPECT_EQ(grenade->GetEffectiveItem(), nullptr) << "even when that slot is empty";
  // The character gets its item back before the fixture takes it down.
  c_->SetLoadoutEquipment1(rifle);
}

TEST_F(Agent, TheFollowComponentsObjectsAreReadThroughTheCharacter) {
  EXPECT_FALSE(c_->GetEmitterObject()) << "none until the follow system makes one";
  EXPECT_FALSE(static_cast<battle::IBattleObject&>(*c_).GetTransform()) << "nothing to place buff effects at";
  EXPECT_FALSE(c_->GetSecondaryObject());
  engine::Ref<engine::GameObject> emitter = engine::GameObject::Create("Emitter");
  // Writes the object straight into the component of the character's emitter entity, where the
  // follow system would put it. The character's getter has to read it from there.
  ecs::EntityWorldHost::GetWorld().GetComponent<CharacterFollowComponent>(c_->GetEmitterEntity())->Object = emitter;
  EXPECT_EQ(c_->GetEmitterObject(), emitter);
  // The secondary object is separate and stays empty.
  EXPECT_FALSE(c_->GetSecondaryObject());
  // As a buff owner the character places its effects on that object.
  battle::IBattleObject& owner = *c_;
  // Through the buff owner's interface the same object comes back, and its transform with it.
  // Before the object was set, that transform was empty.
  EXPECT_EQ(owner.GetGameObject(), emitter);
  EXPECT_EQ(owner.GetTransform(), emitter->transform());
  engine::Object::DestroyImmediate(emitter.get());
}

TEST_F(Agent, ForwardsReachTheSlotsItemAndAMissingSlotIsLogged) {
  CharacterAgent* agent = Started();
  kestrel::testing::LogCapture log;
  // Slots 1 and 2 hold the loadout items, so these two calls find a receiver and log no error.
  agent->ForwardToItem(1, 3, {});
  agent->ForwardToItemB(2, 3, {});
  EXPECT_EQ(log.Errors(), 0u);
  agent->ForwardToItem(77, 3, {});
  agent->ForwardToItemB(77, 3, {});
  // Two lines, one from each of the two forwards: a missing slot is reported and does not stop the
  // caller.
  EXPECT_EQ(log.Count("no item in slot 77"), 2u);
  agent->Release();
}

// Called without an agent: the pose follows from the flags, the position, the rotation and the
// settings.
TEST_F(Agent, HoldPoseTurnsTheSettingsOffsetsWithTheDevice) {
  const auto& hold = settings::BattleSettings::GetInstance().CharacterCore.Hold;
  const engine::Quaternion r = engine::Quaternion::Euler(0, 90, 0);
  // The first flag is set, which selects the flagged offset for the first position.
  const HoldPose pose = CharacterAgent::GetPose(true, false, {1, 0, 0}, r);
  // The offset is turned by the device's rotation before the position is added, so it is measured
  // along the device's own axes. Adding first would swing the position itself around the origin.
  const engine::Vector3 first = engine::Vector3(1, 0, 0) + r * hold.FirstOffsetFlagged;
  const engine::Vector3 second = engine::Vector3(1, 0, 0) + r * hold.SecondOffset;
  EXPECT_NEAR((pose.FirstPosition - first).magnitude(), 0, 1e-5f);
  EXPECT_NEAR((pose.SecondPosition - second).magnitude(), 0, 1e-5f);
  // The same holds for the rotation: the settings' angles are applied within the device's frame,
  // so r stands on the left. Swapping the factors would in general give another orientation.
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(pose.FirstRotation, r * engine::Quaternion::Euler(hold.FirstRotation))),
              1, 1e-5f);
}

}  // namespace
}  // namespace kestrel::character

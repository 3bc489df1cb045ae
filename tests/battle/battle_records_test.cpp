// Battle notices, character summaries and system registration with the context.

#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/BattleContext.h"
#include "battle/BattleNotice.h"
#include "battle/ParticipantInfo.h"
#include "battle/SystemRegistrar.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/OwnObjects.h"
#include "config/SampleTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

TEST(BattleNoticeTest, MessageSubKindsMapAndReachTheFeedsHandlers) {
  // Pairs of message sub-kind and expected notice sub-kind. 84 becomes 5 and 5 becomes 3, while 1,
  // 2 and 4 keep their number; 3 and 7 fall to 0. Since 5 occurs on both sides, a value must not
  // be mapped twice.
  const std::pair<int32_t, int32_t> cases[] = {{84, 5}, {5, 3}, {7, 0}, {1, 1}, {2, 2}, {4, 4}, {3, 0}, {0, 0}};
  for (auto [message, notice] : cases) EXPECT_EQ(BattleNotice::NoticeSubKind(message), notice) << message;
  BattleContext context;
  int heard = 0;
  BattleNotice last;
  // Named so that the same handler can be passed to Remove later on.
  auto handler = ContextEvent<BattleNotice, std::any>::HandlerType([&](const BattleNotice& n, const std::any&) {
    ++heard;
    last = n;
  });
  context.FeedEntryAdded.Add(handler);
  // Message sub-kind 84 arrives as 5; the third argument ends up in byteB and the fourth in value.
  context.RaiseFeedEntry(BattleNotice::FromMessage(84, 1, 2, 99));
  EXPECT_EQ(last.kind, BattleNotice::kMessageKind);
  EXPECT_EQ(last.subKind, 5);
  EXPECT_EQ(last.byteB, 2);
  EXPECT_EQ(last.value, 99);
  context.FeedEntryAdded.Remove(handler);
  context.RaiseFeedEntry(BattleNotice{});
  EXPECT_EQ(heard, 1);
}

// A battle's own object ids never continue an earlier battle's, even when the
// new context takes the freed one's memory.
TEST(OwnObjectsTest, ANewContextStartsTheSequencesAgainWhereverItLives) {
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  // Sequences are kept per number: noting 7 under 3 leaves 4 at 0.
  OwnObjects::NoteSequence(3, 7);
  EXPECT_EQ(OwnObjects::LastSequence(3), 7);
  EXPECT_EQ(OwnObjects::LastSequence(4), 0);
  // Kept for comparing addresses; the object is freed in the next line, so it must not be read
  // through this pointer.
  const BattleContext* first = ActiveBattle::GetContext();
  // Frees the first context before the second is made, which gives the allocator the chance to
  // reuse its memory. A check that compared just addresses would then take the new context for the
  // old one.
  ActiveBattle::SetContext(nullptr);
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  EXPECT_EQ(OwnObjects::LastSequence(3), 0) << (ActiveBattle::GetContext() == first ? "same address" : "new address");
  OwnObjects::NoteSequence(3, 2);
  ActiveBattle::Clear();
  // Without a context the answer is 0 as well, though 2 had been noted.
  EXPECT_EQ(OwnObjects::LastSequence(3), 0);
}

struct Tracker : ecs::ComponentBase {
  int value = 0;
};

TEST(SystemRegistrarTest, RegistersWhileEnabled) {
  engine::Player player;
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  BattleContext& context = *ActiveBattle::GetContext();
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("systems");
  // Inactive first, so that adding the component does not enable it yet: the registrar gets its
  // tracker in the meantime and registers it when the object becomes active.
  object->SetActive(false);
  engine::Ref<SystemRegistrar<Tracker>> registrar = object->AddComponent<SystemRegistrar<Tracker>>();
  registrar->component = std::make_shared<Tracker>();
  EXPECT_EQ(context.GetSystem(typeid(Tracker)), nullptr);
  object->SetActive(true);
  EXPECT_EQ(context.GetSystem(typeid(Tracker)), registrar->component);
  kestrel::testing::LogCapture log;
  // A type holds one system, so a second Tracker is refused with an error, and so is a null system
  // under a type that is still free.
  EXPECT_FALSE(context.AddSystem(typeid(Tracker), std::make_shared<Tracker>())) << "a duplicate";
  EXPECT_FALSE(context.AddSystem(typeid(int), nullptr));
  EXPECT_EQ(log.Errors(), 2u);
  registrar->SetEnabled(false);
  EXPECT_EQ(context.GetSystem(typeid(Tracker)), nullptr);
  // Disabling the registrar has already taken the system out, so there is nothing left to remove.
  EXPECT_FALSE(context.RemoveSystem(typeid(Tracker)));
  ActiveBattle::Clear();
}

// Answers with fixed values that differ from the neutral ones, so the test can tell a forwarded
// query from a default. An equipment id of 0 stands for empty hands.
struct Character : IBattleCharacter {
  uint64_t GetPackedId() const override { return 77; }
  int GetTeamId() const override { return 2; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return 5; }
  engine::Vector3 GetPosition() const override { return {1, 2, 3}; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::Euler(0, 90, 0); }
  bool HasCurrentItem() const override { return equipment != 0; }
  int32_t GetCurrentEquipmentId() const override { return equipment; }
  bool IsBlocked() const override { return true; }
  int32_t GetStateValue() const override { return 4; }
  int32_t GetSpawnConfigId() const override { return 9; }
  ISceneItem* GetLinkedItem() const override { return linked; }
  int32_t equipment = 0;
  ISceneItem* linked = nullptr;
};

struct LinkedItem : ISceneItem {
  ecs::PackedId GetId() const override { return {}; }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  float GetViewValue() const override { return 0.25f; }
  engine::Ref<engine::GameObject> GetViewObject() const override { return object; }
  engine::Ref<engine::GameObject> object;
};

TEST(ParticipantCharacterTest, ARecordReadsItsCharactersPoseItemAndDeath) {
  // Needed for the equipment lookup further down, which goes through the config tables.
  config::testing::ScopedSampleTables tables;
  Character c;
  ParticipantInfo record(nullptr);
  EXPECT_EQ(record.GetPosition(), engine::Vector3()) << "no character";
  EXPECT_FALSE(record.HasCurrentItem());
  record.SetCharacter(&c);
  EXPECT_EQ(record.GetPosition(), engine::Vector3(1, 2, 3));
  // A yaw of 90 degrees turns the forward axis from z to x; the tolerance allows for rounding in
  // the rotation.
  const engine::Vector3 forward = record.GetForward();
  EXPECT_NEAR(forward.x, 1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
  EXPECT_FALSE(record.IsDead());
  // Empty hands are an error here and not a neutral answer, so callers have to ask HasCurrentItem
  // first.
  EXPECT_THROW(record.GetCurrentItem(), std::logic_error) << "no item in hand";
  // Takes whatever row comes first, so the test does not depend on a certain id. The record turns
  // the equipment id into that row's slot id.
  const config::EquipmentRow& first = config::ConfigTables::GetEquipmentTable()->At(0);
  c.equipment = first.GetId();
  EXPECT_EQ(record.GetCurrentItem(), first.GetSlotId());
  // The character reports team 2, but the record answers from its own data, which was never set.
  EXPECT_EQ(record.GetTeamId(), 0) << "the spawn record's team, not asked of the character";

  // The further queries go to the character; the linked item's view object is none until there is one.
  EXPECT_TRUE(record.IsBlocked());
  EXPECT_FALSE(record.HasPhaseItem());
  EXPECT_EQ(record.GetStateValue(), 4);
  EXPECT_EQ(record.GetSpawnConfigId(), 9);
  EXPECT_FALSE(record.GetLinkedViewObject());
  // Declared before the item so that it is destroyed after it and the view object's reference.
  engine::Player player;
  LinkedItem item;
  item.object = engine::GameObject::Create("linked view");
  c.linked = &item;
  EXPECT_EQ(record.GetLinkedViewObject(), item.object);
  record.SetCharacter(nullptr);
  EXPECT_FALSE(record.IsBlocked()) << "without a character the neutral answers";
  EXPECT_EQ(record.GetSpawnConfigId(), 0);
  EXPECT_FALSE(record.GetLinkedViewObject());
}

// A local agent whose character and live flag the test can switch at will.
struct Agent : IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  bool IsLive() const override { return live; }
  IBattleCharacter* character = nullptr;
  bool live = true;
};

TEST(ParticipantCharacterTest, ARecordIsValidAndFindsTheLocalAgentThatPlaysItsCharacter) {
  Character mine, other;
  ParticipantInfo record(nullptr);
  EXPECT_TRUE(record.IsValid()) << "valid from creation";
  record.SetCharacter(&mine);
  EXPECT_EQ(record.GetLocalAgent(), nullptr) << "no battle running";
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  Agent local;
  local.character = &other;
  ActiveBattle::GetContext()->SetLocalAgent(&local);
  // The agent is matched by its character, so having one in the context is not enough.
  EXPECT_EQ(record.GetLocalAgent(), nullptr) << "the local agent plays another character";
  local.character = &mine;
  EXPECT_EQ(record.GetLocalAgent(), &local);
  local.live = false;
  // Liveness plays no part in the match; a caller that needs a live agent has to check that
  // itself.
  EXPECT_EQ(record.GetLocalAgent(), &local) << "still the local agent, no longer live";
  ActiveBattle::GetContext()->SetLocalAgent(nullptr);
  // The record looks the agent up in the context at each call and keeps no pointer of its own, so
  // clearing it there is enough.
  EXPECT_EQ(record.GetLocalAgent(), nullptr) << "the agent went away: nothing dangles";
  EXPECT_TRUE(record.IsValid());
  ActiveBattle::Clear();
}

}  // namespace
}  // namespace kestrel::battle

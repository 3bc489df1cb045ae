// Battle notices, character summaries and system registration with the context.

#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/BattleContext.h"
#include "battle/BattleNotice.h"
#include "battle/CharacterSummary.h"
#include "battle/SystemRegistrar.h"
#include "battle/session/ActiveBattle.h"
#include "config/SampleTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

TEST(BattleNoticeTest, MessageSubKindsMapAndReachTheFeedsHandlers) {
  const std::pair<int32_t, int32_t> cases[] = {{84, 5}, {5, 3}, {7, 0}, {1, 1}, {2, 2}, {4, 4}, {3, 0}, {0, 0}};
  for (auto [message, notice] : cases) EXPECT_EQ(BattleNotice::NoticeSubKind(message), notice) << message;
  BattleContext context;
  int heard = 0;
  BattleNotice last;
  auto handler = ContextEvent<BattleNotice, std::any>::HandlerType([&](const BattleNotice& n, const std::any&) {
    ++heard;
    last = n;
  });
  context.FeedEntryAdded.Add(handler);
  context.RaiseFeedEntry(BattleNotice::FromMessage(84, 1, 2, 99));
  EXPECT_EQ(last.kind, BattleNotice::kMessageKind);
  EXPECT_EQ(last.subKind, 5);
  EXPECT_EQ(last.byteB, 2);
  EXPECT_EQ(last.value, 99);
  context.FeedEntryAdded.Remove(handler);
  context.RaiseFeedEntry(BattleNotice{});
  EXPECT_EQ(heard, 1);
}

struct Tracker : ecs::ComponentBase {
  int value = 0;
};

TEST(SystemRegistrarTest, RegistersWhileEnabled) {
  engine::Player player;
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  BattleContext& context = *ActiveBattle::GetContext();
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("systems");
  object->SetActive(false);
  engine::Ref<SystemRegistrar<Tracker>> registrar = object->AddComponent<SystemRegistrar<Tracker>>();
  registrar->component = std::make_shared<Tracker>();
  EXPECT_EQ(context.GetSystem(typeid(Tracker)), nullptr);
  object->SetActive(true);
  EXPECT_EQ(context.GetSystem(typeid(Tracker)), registrar->component);
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(context.AddSystem(typeid(Tracker), std::make_shared<Tracker>())) << "a duplicate";
  EXPECT_FALSE(context.AddSystem(typeid(int), nullptr));
  EXPECT_EQ(log.Errors(), 2u);
  registrar->SetEnabled(false);
  EXPECT_EQ(context.GetSystem(typeid(Tracker)), nullptr);
  EXPECT_FALSE(context.RemoveSystem(typeid(Tracker)));
  ActiveBattle::Clear();
}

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

TEST(CharacterSummaryTest, ReadsTheIdsOnceAndForwardsTheRest) {
  config::testing::ScopedSampleTables tables;
  Character c;
  auto summary = CharacterSummary::Create(&c);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->GetId(), 5);
  EXPECT_EQ(summary->GetSecondValue(), 2);
  EXPECT_EQ(summary->GetKey(), 77u);
  EXPECT_TRUE(summary->IsValid());
  EXPECT_EQ(summary->GetLocalAgent(), nullptr);
  EXPECT_EQ(summary->GetPosition(), engine::Vector3(1, 2, 3));
  const engine::Vector3 forward = summary->GetForward();
  EXPECT_NEAR(forward.x, 1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
  EXPECT_THROW(summary->GetCurrentItem(), std::logic_error) << "no item in hand";
  const config::EquipmentRow& first = config::ConfigTables::GetEquipmentTable()->At(0);
  c.equipment = first.GetId();
  EXPECT_EQ(summary->GetCurrentItem(), first.GetSlotId());
  EXPECT_EQ(CharacterSummary::Create(nullptr), nullptr);

  // The further queries go to the character; the linked item's view gives 0 and none until there is one.
  EXPECT_TRUE(summary->IsBlocked());
  EXPECT_FALSE(summary->HasPhaseItem());
  EXPECT_EQ(summary->GetStateValue(), 4);
  EXPECT_EQ(summary->GetTeamId(), 2);
  EXPECT_EQ(summary->GetSpawnConfigId(), 9);
  EXPECT_FALSE(summary->IsLocalAgentLive());
  EXPECT_EQ(summary->GetLinkedViewValue(), 0.0f);
  EXPECT_FALSE(summary->GetLinkedViewObject());
  engine::Player player;
  LinkedItem item;
  item.object = engine::GameObject::Create("linked view");
  c.linked = &item;
  EXPECT_EQ(summary->GetLinkedViewValue(), 0.25f);
  EXPECT_EQ(summary->GetLinkedViewObject(), item.object);
}

}  // namespace
}  // namespace kestrel::battle

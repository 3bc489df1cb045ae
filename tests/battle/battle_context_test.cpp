#include "battle/BattleContext.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <utility>
#include <vector>

#include "config/SampleTables.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "engine/EngineFixture.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/RowOverrideCache.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

struct FakeCharacter : IBattleCharacter {
  uint64_t id;
  int team;
  bool dead;
  FakeCharacter(uint32_t owner, int t, bool d = false) : id(PackedIdUtil::ComposeKindOwner(10, owner)), team(t), dead(d) {}
  uint64_t GetPackedId() const override { return id; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return dead; }
};

class BattleContextTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    auto& holder = net::ConnectionHolder::GetInstance();
    if (holder.GetSessionInfo() == nullptr) holder.Init();
    info = holder.GetSessionInfo();
    ASSERT_NE(info, nullptr);
    info->SetTeamId(1);
  }
  void Add(FakeCharacter c) {
    chars.push_back(std::make_unique<FakeCharacter>(c));
    context.GetCharacters().Add(chars.back()->id, chars.back().get());
  }
  BattleSessionInfo* info = nullptr;
  BattleContext context;
  std::vector<std::unique_ptr<FakeCharacter>> chars;
};

TEST_F(BattleContextTest, TeamCountsCountTheLivingOfEachSideWithoutTheNamedPlayer) {
  std::vector<std::pair<int, int>> heard;
  context.GetTeamCounts().SetListener([&](int own, int other) { heard.emplace_back(own, other); });
  Add({1, 1});
  Add({2, 1});
  Add({3, 1, true});  // dead
  Add({4, 2});
  Add({5, 2});
  Add({6, 2});

  context.UpdateTeamCounts(6);  // player 6 is left out
  EXPECT_EQ(context.GetTeamCounts().Get(), (render::IntPair{2, 2}));
  context.UpdateTeamCounts(6);
  EXPECT_EQ(heard.size(), 1u) << "the same counts again notify nobody";

  chars[0]->dead = true;
  context.UpdateTeamCounts(0);
  EXPECT_EQ(context.GetTeamCounts().Get(), (render::IntPair{1, 3}));

  // A side that would count 0 leaves the previous counts in place.
  chars[1]->dead = true;
  context.UpdateTeamCounts(0);
  context.UpdateTeamCounts(2);
  EXPECT_EQ(context.GetTeamCounts().Get(), (render::IntPair{1, 3}));
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{2, 2}, {1, 3}}));
}

TEST_F(BattleContextTest, ConstructionSourceAndHelpers) {
  EXPECT_EQ(context.GetSelected(), -1);
  EXPECT_EQ(context.GetText(), "");
  EXPECT_EQ(context.GetSourceRecord().GetPlayerIndex(), SourceRecord::kNoPlayer);
  context.SetSource(1, 3, std::any(42), true);
  const SourceRecord& r = context.GetSourceRecord();
  EXPECT_EQ(r.GetKind(), 1);
  EXPECT_EQ(r.GetPlayerIndex(), 3);
  EXPECT_EQ(std::any_cast<int>(r.GetSource()), 42);
  EXPECT_TRUE(r.GetFlag());

  // Factories installed by higher layers are used in the listed order; the planar world on request.
  std::vector<int> made;
  for (int i = 0; i < BattleContext::kHelperCount; ++i) {
    BattleContext::SetHelperFactory(static_cast<BattleContext::Helper>(i), [&made, i] {
      made.push_back(i);
      return std::make_shared<int>(i);
    });
  }
  BattleContext second;
  EXPECT_EQ(made, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(*static_cast<int*>(second.GetHelper(BattleContext::kPhysicsObjectsB).get()), 3);

  testing::LogCapture log;
  second.CreatePlanarWorld();
  EXPECT_FALSE(second.GetPlanarWorld());
  EXPECT_EQ(log.Errors(), 1u);
  BattleContext::SetPlanarWorldBuilder([] { return std::make_shared<int>(7); });
  second.CreatePlanarWorld();
  EXPECT_TRUE(second.GetPlanarWorld());
  for (int i = 0; i < BattleContext::kHelperCount; ++i)
    BattleContext::SetHelperFactory(static_cast<BattleContext::Helper>(i), nullptr);
}

TEST_F(BattleContextTest, PooledItemLayoutFollowsTheSessionMode) {
  auto item = engine::GameObject::Create("item");
  auto a = engine::GameObject::Create(ContextFunctions::kFirstLayout);
  auto b = engine::GameObject::Create(ContextFunctions::kSecondLayout);
  a->transform()->SetParent(item->transform());
  b->transform()->SetParent(item->transform());
  a->transform()->SetLocalScale({0, 0, 0});
  const auto& layout = ContextFunctions::Get().layoutItem;

  info->SetMode(2);
  layout(item->transform());
  EXPECT_FLOAT_EQ(a->transform()->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(b->transform()->localScale().x, 0.0f);
  info->SetMode(1);
  layout(item->transform());
  EXPECT_FLOAT_EQ(a->transform()->localScale().x, 0.0f);
  EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.0f);
  layout(engine::Ref<engine::Transform>());  // a pooled item already gone is ignored
  // The other shared functions: the identity on ids and the zero answer.
  const ContextFunctions& functions = ContextFunctions::Get();
  for (int64_t id : {int64_t{0}, int64_t{-5}, int64_t{1} << 40}) EXPECT_EQ(functions.identity(id), id);
  EXPECT_EQ(functions.zero(std::any(17)), 0);
  EXPECT_EQ(functions.zero(std::any()), 0);
}

TEST(BattleContextTeardown, EndsEveryServerOverride) {
  config::testing::ScopedSampleTables tables;
  config::WeaponRow* rifle = config::ConfigTables::GetWeaponTable()->GetRow(1001);
  const float loaded = rifle->GetColumn67();
  {
    BattleContext context;
    settings::WeaponOverride o;
    o.WeaponId = 1001;
    o.SpreadGrowth = 2;
    settings::RowOverrideCache::GetInstance().ApplyWeaponOverride(o);
    settings::RowOverrideCache::GetInstance().SetFloat(settings::kSlotAimHipA, 4);
    EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded * 2);
  }
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded);
  EXPECT_FALSE(settings::RowOverrideCache::HasInstance());
}

}  // namespace
}  // namespace kestrel::battle

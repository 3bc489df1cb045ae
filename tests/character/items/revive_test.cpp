// Reviving a downed teammate: the watch offers the button for a teammate in
// reach, the timed revive reports its start once and each interruption once,
// and inputs 11 and 23 end it with and without the abandon report.
#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "battle/session/InputState.h"
#include "character/items/ReviveController.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

// Minimal agent that puts the downed character into the battle's player table. It keeps a raw
// pointer and owns nothing, so the fixture has to take the agent out of the table before it
// destroys the character.
class TeammateAgent final : public battle::IBattleAgent {
 public:
  explicit TeammateAgent(Character* c) : c_(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return c_; }

 private:
  Character* c_;
};

class ReviveTest : public testing::ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    saved_ = Rescue();
    // The limit is a squared distance, so 4 means a reach of 2. The teammate spawns at x = 2,
    // right on the edge, and 2 * 2 = 4 still counts as within reach.
    Rescue().RescueDistanceSq = 4;
    spawn5_ = Spawn(5, 1001, 1002, {}, {2, 0, 0});
    {
      kestrel::testing::LogCapture quiet;
      mate_ = Character::Create(*spawn5_, false);
    }
    ASSERT_NE(mate_, nullptr);
    mate_->SetMotionState({42, 0, 0});
    mateAgent_ = std::make_unique<TeammateAgent>(mate_.get());
    Context().GetPlayers()[5] = mateAgent_.get();
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(1021);
    // The row belongs to the shared config tables, not to the fixture. Its rule is saved here so
    // that TearDown can put it back for the tests that follow.
    savedRule_ = row_->GetMotionRuleId();
    row_->SetMotionRuleId(1);  // usable in every motion state
    // Another item in the hands, idle.
    hands_ = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *rifle_));
    hands_->AddState<Idle>(nullptr)->Enter();
    agent_->SetHeldController(hands_);
    item = std::make_unique<Equipment>(kInteract, c_.get());  // use time 2 s
    revive = &Adopt<ReviveController>(*item);
    revive->GetDefaultState()->Enter();
  }
  void TearDown() override {
    // The table entry goes first because it points at mateAgent_, which in turn points at the
    // character destroyed next.
    Context().GetPlayers().erase(5);
    mate_->Destroy();
    mate_.reset();
    Rescue() = saved_;
    row_->SetMotionRuleId(savedRule_);
    ThrownWorld::TearDown();
  }
  static settings::BattleSettings::DyingRescueGroup& Rescue() {
    // The settings are one shared instance that is handed out as const. The cast lets a test write
    // to it, and the change lasts until TearDown assigns saved_ back.
    return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).DyingRescueSettings;
  }
  // Collects the fourth field of every 226 message in sending order. In these tests 1 stands for a
  // revive begun and 2 for one interrupted or abandoned.
  std::vector<int64_t> Values226() const {
    std::vector<int64_t> values;
    for (const auto& e : Sent(226)) values.push_back(std::get<3>(e));
    return values;
  }
  bool Offered() const { return agent_->GetRequestChannels().GetFirst(6) == &revive->GetButtonRequest(); }
  // The press is only a request on the button, so a frame has to run before the state change can
  // be checked.
  void Press() {
    revive->GetButtonRequest().Press();
    Frame();
  }
  void MoveMate(engine::Vector3 p) { mate_->SetPositionKeepViewPoint(p); }

  class Idle final : public ActionState {};
  config::EquipmentRow* row_ = nullptr;
  int32_t savedRule_ = 0;
  EquipmentController* hands_ = nullptr;
  settings::BattleSettings::DyingRescueGroup saved_;
  std::unique_ptr<battle::CharacterSpawnInfo> spawn5_;
  std::unique_ptr<Character> mate_;
  std::unique_ptr<TeammateAgent> mateAgent_;
  std::unique_ptr<Equipment> item;
  ReviveController* revive = nullptr;
};

TEST_F(ReviveTest, TheWatchOffersADownedTeammateInReachButNotOneInMotionState47) {
  Frame();
  EXPECT_EQ(revive->GetWatchState()->GetTarget(), mate_.get()) << "exactly at the rescue distance";
  EXPECT_TRUE(Offered());
  // The button is scored by where the teammate lies from the aim.
  const ReviveButtonRequest& button = revive->GetButtonRequest();
  EXPECT_NE(button.GetLookMinor(), OrderKey::MaxValue().Minor);
  EXPECT_EQ(button.GetLookMinor(), agent_->LookTestMinor(mate_->GetPosition()));
  EXPECT_EQ(button.GetOrderKey().Minor, button.GetLookMinor());
  mate_->SetMotionState({47, 0, 0});
  Frame();
  EXPECT_EQ(revive->GetWatchState()->GetTarget(), nullptr);
  EXPECT_FALSE(Offered());
  EXPECT_EQ(button.GetLookMinor(), OrderKey::MaxValue().Minor) << "no target, the score goes back";
  mate_->SetMotionState({42, 0, 0});
  // Just past the edge: 2.01 squared is 4.0401, which is more than 4. The motion state is set back
  // to 42 first, so that distance alone rules the teammate out.
  MoveMate({2.01f, 0, 0});
  Frame();
  EXPECT_EQ(revive->GetWatchState()->GetTarget(), nullptr) << "out of reach";
  EXPECT_TRUE(Sent(226).empty()) << "no target, nothing sent";
}

TEST_F(ReviveTest, TheReviveReportsItsStartOnceAndEachInterruptionOnce) {
  Frame();
  Press();
  ASSERT_EQ(Current(*revive), revive->GetReviveState());
  EXPECT_EQ(revive->GetReviveState()->GetTarget(), mate_.get());
  EXPECT_EQ(Values226(), std::vector<int64_t>{1});
  EXPECT_FALSE(Offered()) << "the button goes while reviving";
  EXPECT_EQ(c_->GetActionRef().ActionId, 39);

  mate_->SetMotionState({47, 0, 0});
  Frame();
  EXPECT_EQ(Values226(), std::vector<int64_t>{1}) << "motion state 47 stays revivable once begun";

  // 3 squared is 9, beyond the limit of 4. Three frames run out of reach, yet a single 2 may be
  // added, so the report belongs to the change and not to the frame.
  MoveMate({3, 0, 0});
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(Values226(), (std::vector<int64_t>{1, 2})) << "once per interruption";
  EXPECT_EQ(Current(*revive), revive->GetReviveState()) << "the state stays until an input ends it";
  // Coming back to x = 1 makes the teammate revivable again and arms the report once more. Leaving
  // a second time then adds the second 2.
  MoveMate({1, 0, 0});
  Frame();
  MoveMate({3, 0, 0});
  Frame();
  EXPECT_EQ(Values226(), (std::vector<int64_t>{1, 2, 2})) << "again after it was revivable once more";
}

TEST_F(ReviveTest, Input11AbandonsWithTheReportAndInput23Without) {
  struct Case {
    int32_t input;
    std::vector<int64_t> sent;
  };
  for (const Case& k : {Case{11, {1, 2}}, Case{23, {1}}}) {
    // Both cases share one fixture, so the sent messages are cleared and the default state is
    // entered again. Otherwise the second case would still see the 1 and 2 of the first.
    channels_.sent.clear();
    revive->GetDefaultState()->Enter();
    Frame();
    Press();
    ASSERT_EQ(Current(*revive), revive->GetReviveState()) << k.input;
    revive->HandleInputPhase(k.input, {});
    Frame();
    EXPECT_EQ(Values226(), k.sent) << k.input;
    EXPECT_NE(Current(*revive), revive->GetReviveState()) << k.input;
  }
}

TEST_F(ReviveTest, ATeammateUpOnceTheUseTimeHasRunCompletesTheReviveWithoutAnAbandonment) {
  Frame();
  Press();
  // Counted after the press, so that a switch made while starting the revive is not mistaken for
  // the one at its end.
  const int32_t before = agent_->GetSwitchRequestCount();
  Frame(1.9f);
  // State 3 would normally make the teammate no longer revivable. The next frame passes the 2 s
  // use time as well (1.9 + 0.2 = 2.1), and completion has to win over the interruption, so no 2
  // is sent.
  mate_->SetMotionState({3, 0, 0});  // the server got it up on its own count of the time
  Frame(0.2f);
  EXPECT_EQ(Values226(), std::vector<int64_t>{1}) << "a revive that ran its time is no abandonment";
  EXPECT_NE(Current(*revive), revive->GetReviveState());
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 1) << "back to the slot item";
}

TEST_F(ReviveTest, TheReviveCompletesAfterTheUseTime) {
  Frame();
  Press();
  const int32_t before = agent_->GetSwitchRequestCount();
  Frame(1.9f);
  // At 1.9 s of the 2 s the revive must still be running. The further 0.2 s carries it over the
  // end.
  EXPECT_EQ(Current(*revive), revive->GetReviveState());
  Frame(0.2f);
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 1) << "back to the slot item";
  EXPECT_EQ(Values226(), std::vector<int64_t>{1}) << "no report of its own at the end";
}

}  // namespace
}  // namespace kestrel::character

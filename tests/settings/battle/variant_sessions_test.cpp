// The variant sessions: the variants and the selection published at the
// start, and the step action.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/SceneSwitches.h"
#include "battle/session/ActiveBattle.h"
#include "core/StepSequence.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "settings/battle/VariantSessions.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

// Fake variant body that records what reaches it: ApplyValue appends to values, and a test sets
// marked to choose the answer of IsMarked. The position, rotation, level and done answers are
// fixed.
struct Body final : battle::IVariantBody {
  bool enabled = false;
  engine::Vector3 GetAnchorPosition() const override { return {}; }
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  bool IsEnabled() const override { return enabled; }
  void SetEnabled(bool on) override { enabled = on; }
  float GetLevel() const override { return 0; }
  void MarkInactive() override {}
  bool IsDone() const override { return true; }
  void RequestStart() override {}
  void ApplyValue(int32_t v) override { values.push_back(v); }
  bool IsMarked() const override { return marked; }
  std::vector<int32_t> values;
  bool marked = false;
};

class VariantSessionsTest : public ::testing::Test {
 protected:
  // The context is in place before the battle manager begins, and the destructor takes the two
  // down in the reverse order.
  VariantSessionsTest() {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::BattleManager::Begin();
  }
  ~VariantSessionsTest() override {
    // holder_ is empty in a test that did not call Switcher. The switcher goes first, while the
    // battle manager and the bodies its entries point to still exist.
    if (holder_) engine::Object::DestroyImmediate(holder_.get());
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
  // Builds a switcher with ids 1 and 2, each on a child object of its own, and with nothing
  // selected. Id n uses bodies_[n - 1], so selecting 2 reaches bodies_[1]. The entries hold plain
  // pointers into the fixture. Call it once in a test: a second call would replace holder_, and
  // the destructor destroys just the object held last.
  battle::VariantSwitcher& Switcher() {
    holder_ = engine::GameObject::Create("switcher");
    battle::VariantSwitcher& s = *holder_->AddComponent<battle::VariantSwitcher>();
    for (uint32_t id : {1u, 2u}) {
      engine::Ref<engine::GameObject> object = engine::GameObject::Create("variant");
      object->transform()->SetParent(holder_->transform(), false);
      s.Entries.push_back({id, object, &bodies_[id - 1]});
    }
    return s;
  }
  engine::Player player_;
  engine::Ref<engine::GameObject> holder_;
  Body bodies_[2];
};

TEST_F(VariantSessionsTest, TheStartPublishesTheVariantsAndTheSelection) {
  battle::VariantSwitcher& switcher = Switcher();
  VariantBattleSession session(battle::ActiveBattle::GetContext());
  {
    kestrel::testing::LogCapture log;
    session.OnBattleStarted(0);
    // The two sites are published even though the missing selection is an error, so the start does
    // not give up before publishing.
    EXPECT_EQ(battle::ActiveBattle::GetContext()->GetPublishedSites().size(), 2u);
    EXPECT_EQ(battle::ActiveBattle::GetContext()->GetSiteController(), nullptr) << "no selection yet: logged";
    EXPECT_GE(log.Errors(), 1u);
  }
  switcher.Select(2);
  // Starting the same session again after a selection fills in the controller that the first start
  // left null.
  session.OnBattleStarted(0);
  // The cast is not checked at run time. It relies on the start having published a
  // VariantSelection as the site controller.
  auto selection = std::static_pointer_cast<VariantSelection>(battle::ActiveBattle::GetContext()->GetSiteController());
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->variant, &bodies_[1]);
}

TEST_F(VariantSessionsTest, ANumberAndTheMarkQueryReachOnlyTheSelectedVariant) {
  VariantBattleSession::ForwardToVariant(5);  // no switcher: nothing
  EXPECT_FALSE(VariantBattleSession::IsSelectedVariantMarked());
  battle::VariantSwitcher& switcher = Switcher();
  VariantBattleSession::ForwardToVariant(6);  // no selection yet
  // The first body is marked while nothing is selected, so an answer taken from just any entry
  // would show up as true.
  bodies_[0].marked = true;
  EXPECT_FALSE(VariantBattleSession::IsSelectedVariantMarked());
  switcher.Select(2);
  VariantBattleSession::ForwardToVariant(7);
  EXPECT_TRUE(bodies_[0].values.empty());
  // Only 7 arrives. The earlier 5 and 6 were dropped, not stored for the variant selected later.
  EXPECT_EQ(bodies_[1].values, std::vector<int32_t>{7});
  EXPECT_FALSE(VariantBattleSession::IsSelectedVariantMarked()) << "the other variant's mark does not count";
  bodies_[1].marked = true;
  EXPECT_TRUE(VariantBattleSession::IsSelectedVariantMarked());
}

TEST_F(VariantSessionsTest, ANumberForTheViewReachesTheBattleManagerWhenThereIsOne) {
  VariantBattleSession::ForwardToView(3);  // no battle manager: nothing
  battle::BattleManager::Begin();
  VariantBattleSession::ForwardToView(4);
  EXPECT_EQ(battle::BattleManager::GetInstance()->GetInterfaceValue(), 4);
  battle::BattleManager::End();
}

TEST_F(VariantSessionsTest, TheStepActionSelectsAndCompletesEvenWithoutAnId) {
  battle::VariantSwitcher& switcher = Switcher();
  StepSequence sequence;
  int steps = 0;
  sequence.AddStep("select", [&](StepSequence& s) {
    ++steps;
    // SelectAndFinishStep finishes the step itself through the sequence it is given, so the step's
    // function has nothing more to do.
    VariantBattleSession::SelectAndFinishStep(2u, s);
  });
  sequence.AddStep("missing", [&](StepSequence& s) {
    ++steps;
    // The capture lives inside the step, so it counts just the errors logged while this step runs.
    kestrel::testing::LogCapture log;
    VariantBattleSession::SelectAndFinishStep(std::nullopt, s);
    EXPECT_EQ(log.Errors(), 1u);
  });
  sequence.Start();
  // Two steps get four updates, which leaves room for a step that did not finish to show itself.
  // The count must still be 2.
  for (int i = 0; i < 4; ++i) sequence.Update();
  EXPECT_EQ(steps, 2) << "each step completed";
  // The step without an id logs its error and finishes, but leaves the earlier selection of 2
  // alone.
  EXPECT_EQ(switcher.GetSelectedId(), 2u);
}

}  // namespace
}  // namespace kestrel::settings

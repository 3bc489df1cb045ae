// The variant sessions: the variants and the selection published at the
// start, the step action, the team hints and the B session's views.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/SceneSwitches.h"
#include "battle/session/ActiveBattle.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/setup_tables.gen.h"
#include "core/StepSequence.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "settings/BattleSettings.h"
#include "battle/features/LocalAgentFake.h"
#include "battle/features/VariantSessions.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "ui/ViewCommands.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::settings {
namespace {

struct Body final : battle::IVariantBody {
  bool enabled = false;
  bool inactive = false;
  engine::Vector3 GetAnchorPosition() const override { return {}; }
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  bool IsEnabled() const override { return enabled; }
  void SetEnabled(bool on) override { enabled = on; }
  float GetLevel() const override { return 0; }
  void MarkInactive() override { inactive = true; }
  bool IsDone() const override { return true; }
  void RequestStart() override {}
  void ApplyValue(int32_t v) override { values.push_back(v); }
  bool IsMarked() const override { return marked; }
  std::vector<int32_t> values;
  bool marked = false;
};

// Gives each test a battle context and a battle manager, and on request a switcher with two
// variants backed by the fixture's own bodies.
class VariantSessionsTest : public ::testing::Test {
 protected:
  VariantSessionsTest() {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::BattleManager::Begin();
  }
  // Takes things down in the reverse of their setup. The switcher goes first, while the bodies its
  // entries point to still exist; a test that made no switcher leaves holder_ empty.
  ~VariantSessionsTest() override {
    if (holder_) engine::Object::DestroyImmediate(holder_.get());
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
  // Meant to be called once per test. A second call would overwrite holder_, and the destructor
  // would then destroy just the later switcher.
  battle::VariantSwitcher& Switcher() {
    holder_ = engine::GameObject::Create("switcher");
    battle::VariantSwitcher& s = *holder_->AddComponent<battle::VariantSwitcher>();
    for (uint32_t id : {1u, 2u}) {
      engine::Ref<engine::GameObject> object = engine::GameObject::Create("variant");
      // As children of the holder, the variant objects are destroyed along with it and need no
      // clean-up of their own.
      object->transform()->SetParent(holder_->transform(), false);
      // Ids count from 1 and the array from 0, so id 2 belongs to bodies_[1]. The entry keeps a
      // plain pointer; the fixture owns the body.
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
    // The variants are published although nothing is selected. The missing selection just leaves
    // the controller empty and is logged.
    EXPECT_EQ(battle::ActiveBattle::GetContext()->GetPublishedSites().size(), 2u);
    EXPECT_EQ(battle::ActiveBattle::GetContext()->GetSiteController(), nullptr) << "no selection yet: logged";
    EXPECT_GE(log.Errors(), 1u);
  }
  switcher.Select(2);
  // The start is run again on the same session, now with a selection, and has to fill what the
  // first run left empty.
  session.OnBattleStarted(0);
  // This cast does not check the type, so it relies on the session having published a
  // VariantSelection. The null check below tells whether there is one at all, not what kind it is.
  auto selection = std::static_pointer_cast<VariantSelection>(battle::ActiveBattle::GetContext()->GetSiteController());
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->variant, &bodies_[1]);
}

TEST_F(VariantSessionsTest, ANumberAndTheMarkQueryReachOnlyTheSelectedVariant) {
  VariantBattleSession::ForwardToVariant(5);  // no switcher: nothing
  EXPECT_FALSE(VariantBattleSession::IsSelectedVariantMarked());
  battle::VariantSwitcher& switcher = Switcher();
  VariantBattleSession::ForwardToVariant(6);  // no selection yet
  // The first variant is marked while nothing is selected, so the query must not simply look for
  // any marked variant.
  bodies_[0].marked = true;
  EXPECT_FALSE(VariantBattleSession::IsSelectedVariantMarked());
  switcher.Select(2);
  VariantBattleSession::ForwardToVariant(7);
  EXPECT_TRUE(bodies_[0].values.empty());
  // Only 7 has arrived. The 5 and the 6 were dropped when they were sent and were not kept for the
  // variant selected later.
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
    // The session gets the step's sequence and completes the step itself, so the lambda does not
    // call CompleteStep.
    VariantBattleSession::SelectAndFinishStep(2u, s);
  });
  sequence.AddStep("missing", [&](StepSequence& s) {
    ++steps;
    kestrel::testing::LogCapture log;
    // Without an id there is nothing to select. That is logged, but the step must still complete,
    // or the sequence would hang at this point.
    VariantBattleSession::SelectAndFinishStep(std::nullopt, s);
    EXPECT_EQ(log.Errors(), 1u);
  });
  sequence.Start();
  // More updates than the two steps need. Had the first step not completed, the second would not
  // have started and the count would have stayed at 1.
  for (int i = 0; i < 4; ++i) sequence.Update();
  EXPECT_EQ(steps, 2) << "each step completed";
  // The step without an id leaves the earlier selection of 2 as it was.
  EXPECT_EQ(switcher.GetSelectedId(), 2u);
}

// Runs the content loading as steps of a sequence, once with the value 0 and once with 2, each
// followed by a step that shows the sequence has gone on.
TEST_F(VariantSessionsTest, TheModeContentStepSelectsTheStartsVariantAndMarksTheOthers) {
  battle::VariantSwitcher& switcher = Switcher();
  VariantBattleSession session(battle::ActiveBattle::GetContext());
  StepSequence sequence;
  int after = 0;
  sequence.AddStep("none", [&](StepSequence& s) { session.LoadModeContent(0, s); });
  // A step of its own, because the selection has to be looked at between the two loads; after the
  // sequence the second load would have covered it.
  sequence.AddStep("check", [&](StepSequence& s) {
    EXPECT_EQ(switcher.GetSelectedVariant(), nullptr) << "no value: nothing to select";
    // A step that does its work in the lambda has to report its own end, otherwise the sequence
    // waits here.
    s.CompleteStep();
  });
  // The value 2 is taken as the variant's id, so bodies_[1] is selected and bodies_[0] is the one
  // marked inactive.
  sequence.AddStep("second", [&](StepSequence& s) { session.LoadModeContent(2, s); });
  sequence.AddStep("after", [&](StepSequence& s) {
    ++after;
    s.CompleteStep();
  });
  {
    kestrel::testing::LogCapture log;
    sequence.Start();
    for (int i = 0; i < 6; ++i) sequence.Update();
    EXPECT_EQ(log.Errors(), 1u) << "the value 0 is logged";
  }
  EXPECT_EQ(after, 1) << "the loading goes on either way";
  EXPECT_TRUE(sequence.IsFinished());
  EXPECT_EQ(switcher.GetSelectedVariant(), &bodies_[1]);
  EXPECT_TRUE(bodies_[0].inactive);
  EXPECT_FALSE(bodies_[1].inactive);
}

// Serves both as a registered handler and as the default one. Both forms of Show write to the same
// list, so a hint is recorded whichever way the hint centre delivers it.
struct Hints final : ui::HintHandler, ui::DefaultHintHandler {
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Id); }
  void Show(const ui::HintRequest& r) override { shown.push_back(r.Id); }
  void Hide(int) override {}
  std::vector<int> shown;
};

// Adds the sample tables, a recording hint handler and a local agent whose team the tests choose.
class VariantHintsTest : public VariantSessionsTest {
 protected:
  VariantHintsTest() {
    config::testing::LoadSampleTables();
    // The four team hints as copies of row 1, in key order.
    config::testing::AddHintCopies({12, 13, 14, 15});
    ui::HintCenter::SetDefaultHandler(hints_);
    // Registers for the types 0 to 7, so a test need not know which type a team hint has.
    for (int type = 0; type < 8; ++type) ui::HintCenter::RegisterHandler(hints_, type, false);
    // The context exists by now because the base fixture's constructor has already run. It is
    // given a plain pointer; agent_ stays with the fixture.
    battle::ActiveBattle::GetContext()->SetLocalAgent(&agent_);
  }
  // Runs before the base destructor clears the context and before agent_ is gone, so the agent can
  // still be taken out of a live context.
  ~VariantHintsTest() override {
    battle::ActiveBattle::GetContext()->SetLocalAgent(nullptr);
    ui::HintCenter::ClearHandlers();
    config::ConfigTables::Clear();
  }
  std::shared_ptr<Hints> hints_ = std::make_shared<Hints>();
  testing::LocalAgent agent_;
};

TEST_F(VariantHintsTest, TheRoundEventShowsTheTeamHintOnlyWithTheContextsValueAtOne) {
  VariantBattleSession session(battle::ActiveBattle::GetContext());
  struct Case {
    std::optional<int32_t> value;
    int team;
    std::vector<int> shown;
  };
  // The value must be exactly 1 and the team 1 or 2. The second case fails on its value, the last
  // on its team, and an empty value counts as no match.
  const Case cases[] = {{std::nullopt, 1, {}},
                        {2, 1, {}},
                        {1, 1, {VariantBattleSession::kRoundHintTeamOne}},
                        {1, 2, {VariantBattleSession::kRoundHintTeamTwo}},
                        {1, 3, {}}};
  for (const Case& c : cases) {
    // Empties the list so that each case is judged on its own hints.
    hints_->shown.clear();
    battle::ActiveBattle::GetContext()->SetOptionalInt(c.value);
    agent_.body.team = c.team;
    session.OnRoundResult(1);
    // An empty value is printed as -1 in the message.
    EXPECT_EQ(hints_->shown, c.shown) << "value " << c.value.value_or(-1) << " team " << c.team;
  }
}

TEST_F(VariantHintsTest, ThePhaseHintShowsWhenPlayFollowsThePreparationForTeamsOneAndTwo) {
  VariantBattleSession session(battle::ActiveBattle::GetContext());
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  struct Case {
    std::optional<int> previous;
    int phase;
    int team;
    std::vector<int> shown;
  };
  // A hint needs the step from phase 1 to phase 2. The first two cases end in phase 1, from
  // nothing and from 2, and show none; the last makes the right step, but for team 5.
  const Case cases[] = {{std::nullopt, 1, 1, {}},
                        {2, 1, 2, {}},
                        {1, 2, 1, {VariantBattleSession::kPhaseHintTeamOne}},
                        {1, 2, 2, {VariantBattleSession::kPhaseHintTeamTwo}},
                        {1, 2, 5, {}}};
  for (const Case& c : cases) {
    hints_->shown.clear();
    agent_.body.team = c.team;
    // The session is told just the previous phase and has to take the current one from the
    // context, so the context must be set before the call.
    context.SetPhase(c.phase, 0, 0);
    session.OnPhaseChanged(c.previous);
    EXPECT_EQ(hints_->shown, c.shown) << "phase " << c.phase << " team " << c.team;
  }
  hints_->shown.clear();
  session.OnPhaseChange(true);
  EXPECT_TRUE(hints_->shown.empty()) << "a set flag shows nothing";
}

// Each number gives a separate class. The view manager and the type map tell views apart by their
// type, so one shared class could not show which view was opened.
template <int Id>
struct NumberedView final : ui::BaseView {
  void OnMessage(ui::BaseView*, const ui::ViewArgs& args) override { messages.push_back(args); }
  std::vector<ui::ViewArgs> messages;
};

/// Every view id bound to its own class, so that a test sees what opened where.
class VariantViewsTest : public VariantSessionsTest {
 protected:
  // Binds and registers the ids 0 to 47 before the commands get their target, so each view is
  // known by the time a test can open it. The stage is already set up, since members are built
  // before this body runs.
  VariantViewsTest() {
    ui::ViewTypeMap::Clear();
    Bind(std::make_integer_sequence<int, 48>{});
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&ui::ViewManager::GetInstance()));
  }
  // Closes the views while their types are still bound and the stage still stands, then takes away
  // the command target and the bindings for the next test.
  ~VariantViewsTest() override {
    ui::ViewManager::GetInstance().CloseAll(nullptr);
    ui::ViewCommands::SetTarget(nullptr);
    ui::ViewTypeMap::Clear();
  }
  // Unfolds the number list twice: first each id is bound to its class, then each class is
  // registered under the name "View0" to "View47".
  template <int... Ids>
  void Bind(std::integer_sequence<int, Ids...>) {
    (ui::ViewTypeMap::Bind<NumberedView<Ids>>(Ids), ...);
    (ui::ViewManager::GetInstance().RegisterView<NumberedView<Ids>>("View" + std::to_string(Ids)), ...);
  }
  /// The view-table entries of a layer's views, in the order they came into it.
  static std::vector<int> Entries(int layer) {
    std::vector<int> entries;
    for (ui::BaseView* view : ui::ViewManager::GetInstance().GetLayerViews(layer)) {
      // The type map counts from 0 and the table entries from 1, hence the 1 added: the view with
      // id 10 is entry 11. typeid on the dereferenced view gives its actual class.
      entries.push_back(ui::ViewTypeMap::GetId(typeid(*view)) + 1);
    }
    return entries;
  }
  // Takes a table entry, not an id, so View<6>() looks up NumberedView<5>, in line with Entries().
  template <int Entry>
  static NumberedView<Entry - 1>* View() {
    // The cast fits because the manager was asked for exactly this type. A view that is not there
    // stays null, so callers check first.
    return static_cast<NumberedView<Entry - 1>*>(ui::ViewManager::GetInstance().GetView(typeid(NumberedView<Entry - 1>)));
  }
  kestrel::testing::ViewStage stage_{{-5, -4, 0, 3, 5}};
};

TEST_F(VariantViewsTest, TheStartOpensTheVariantViewsAtLayerMinusFour) {
  // A selection has to exist before the start; without one the start logs an error.
  Switcher().Select(1);
  VariantBattleSession session(battle::ActiveBattle::GetContext());
  session.OnBattleStarted(0);
  EXPECT_EQ(Entries(-4), (std::vector<int>{11, 25}));
}

TEST_F(VariantViewsTest, TheBSessionOpensItsViewsInOrderClosesThreeAndRefreshesView6) {
  VariantBattleSessionB session(battle::ActiveBattle::GetContext());
  // Both are opened beforehand on layer 0, so their closing can be seen as that layer being empty
  // afterwards.
  ui::ViewCommands::Open(VariantBattleSession::ViewId(43), 0, {});
  ui::ViewCommands::Open(VariantBattleSession::ViewId(46), 0, {});
  session.OpenBattleViews();
  EXPECT_EQ(Entries(-5), (std::vector<int>{34}));
  // The lists are compared with their order, so a view opened earlier or later than its neighbours
  // on the layer fails the test even if the set is the same.
  EXPECT_EQ(Entries(-4), (std::vector<int>{24, 10, 23, 40, 19, 41, 5}));
  EXPECT_EQ(Entries(3), (std::vector<int>{14, 39, 36, 6, 15}));
  EXPECT_TRUE(Entries(0).empty()) << "views 43 and 46 closed";

  session.OnBattleStarted(0);  // no switcher: only the refresh of view 6
  ASSERT_NE(View<6>(), nullptr);
  // Exactly one message: opening the view sent none, and the start sent one.
  ASSERT_EQ(View<6>()->messages.size(), 1u);
  const ui::ViewArgs& args = View<6>()->messages[0];
  ASSERT_EQ(args.size(), 2u);
  EXPECT_TRUE(std::any_cast<bool>(args[0]));
  // The cast needs the exact stored type and throws for any other integer type. The expected
  // number is read from the settings, so the test holds when that value changes.
  EXPECT_EQ(std::any_cast<int32_t>(args[1]), BattleSettings::GetInstance().SharedGroupA.Values[3]);
}

}  // namespace
}  // namespace kestrel::settings

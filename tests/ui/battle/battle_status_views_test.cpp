// The scene picture view and the status widget view in a fixture battle: the
// scene's picture, the phase-2 hand-over to the follow-up view (never for
// team 2), the status widget built, replaced and updated, the phase clock it
// shows in the program, and the running-battle check.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "battle/session/BattleSession.h"
#include "config/tables/map_tables.gen.h"
#include "support/LogCapture.h"
#include "ui/ViewCommands.h"
#include "ui/battle/BattleStatusViews.h"
#include "ui/battle/BattleCheck.h"
#include "ui/battle/BattleControlView.h"
#include "battle/BattleManager.h"

namespace kestrel::ui::testing {
namespace {


// Checks the scene picture view and the status widget view, with a stub status whose text and
// progress a test can change while a widget shows it. The fixture points the shared session at its
// own map row and gives the view commands a target, and the tests then open views, change the
// phase and step frames. The picture view reacts to the phase event, whereas the widget reads its
// status during a step. Because the row, command target and status source are shared, the fixture
// takes them back after each test.
struct Status final : IBattleStatus {
  std::string text = "A";
  float progress = 0.25f;
  std::string GetStatusText() const override { return text; }
  float GetProgress() const override { return progress; }
};

class StatusViews : public BattleHudTest {
 protected:
  StatusViews() {
    ViewCommands::SetTarget(std::make_shared<ViewCommandTarget>(&vm));
    row.SetColumn4("Depot");
    row.SetPictureName("loading");
    battle::ActiveBattle::GetSession()->SetRow54(&row);
  }
  ~StatusViews() override {
    // The views close first, while the row and command target they work with are still set. The
    // row is a member of this fixture, so the session must let go of it before it is destroyed.
    vm.CloseAll();
    ViewCommands::SetTarget(nullptr);
    battle::ActiveBattle::GetSession()->SetRow54(nullptr);
    StatusWidgetView::SetStatusSource(nullptr);
  }
  ScenePictureView* OpenPicture() { return kestrel::testing::OpenViewById<ScenePictureView>(30, 0); }
  /// Whether the follow-up view the picture hands over to, the local player's controls, is showing.
  bool FollowUpShown() {
    // The lookup gives null until the view has been opened, which counts as not shown.
    auto* follow = vm.GetView<BattleControlView>();
    return follow && follow->IsVisible();
  }
  ViewManager& vm = ViewManager::GetInstance();
  config::ConfigRow54 row;
};

TEST_F(StatusViews, PhaseTwoOpensTheFollowUpViewOnceAndTakesThePictureOff) {
  info().SetTeamId(1);
  ScenePictureView* view = OpenPicture();
  ASSERT_TRUE(view);
  for (int phase : {1, 3}) context().SetPhase(phase, 0, 0);
  EXPECT_TRUE(view->IsVisible()) << "other phases leave it open";
  EXPECT_FALSE(FollowUpShown());
  context().SetPhase(2, 0, 0);
  EXPECT_TRUE(FollowUpShown());
  EXPECT_FALSE(view->IsVisible());
  // Hidden by hand so that a second hand-over would be visible: passing through phase 2 again must
  // leave it hidden.
  vm.Hide<BattleControlView>();
  context().SetPhase(1, 0, 0);
  context().SetPhase(2, 0, 0);
  EXPECT_FALSE(FollowUpShown()) << "once";
}

TEST_F(StatusViews, TeamTwoNeverWaitsForThePhase) {
  info().SetTeamId(2);
  ScenePictureView* view = OpenPicture();
  context().SetPhase(2, 0, 0);
  EXPECT_FALSE(FollowUpShown());
  EXPECT_TRUE(view->IsVisible());
  // Nothing is subscribed to the event, so for team 2 the view does not hear of phases at all,
  // rather than checking the team at each one.
  EXPECT_TRUE(context().PhaseChanged.Empty());
}

TEST_F(StatusViews, ThePictureComesFromTheScenesRowAndAnEmptyNameKeepsThePrefabs) {
  auto assets = kestrel::testing::HudAssets();
  engine::Sprite sprite("loading");
  // The path is built from the row: column 4, "Depot", is the folder and the picture name,
  // "loading", the file.
  const std::string path = "ui/maps/Depot/loading";  // the map picture path of the scene's row
  assets->assets[path] = engine::Ref<engine::Object>(&sprite);
  EXPECT_EQ(OpenPicture()->picture()->sprite().get(), &sprite);
  vm.CloseAll();
  // The sprite lives on this test's stack, so its entry must leave the shared asset table before
  // the test ends. With the name empty as well, no picture is looked up.
  assets->assets.erase(path);
  row.SetPictureName("");
  EXPECT_FALSE(OpenPicture()->picture()->sprite()) << "the prefab's image stays";
  vm.CloseAll();
  battle::ActiveBattle::GetSession()->SetRow54(nullptr);
  kestrel::testing::LogCapture log;
  // Without a row the view still opens; the one logged error is the sole sign.
  EXPECT_TRUE(OpenPicture());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no map row"), 1u);
}

TEST_F(StatusViews, ANewStatusObjectReplacesTheWidgetWhichUpdatesOnceThePhaseIsKnown) {
  auto first = std::make_shared<Status>();
  StatusWidgetView::SetStatusSource([first] { return first; });
  auto* view = kestrel::testing::OpenViewById<StatusWidgetView>(6, 0);
  ASSERT_TRUE(view->widget());
  const auto firstObject = view->widget()->widget();
  auto text = [&] {
    return view->widget()->widget()->transform()->Find("Text")->gameObject()->GetComponent<engine::Text>()->text();
  };
  EXPECT_EQ(text(), "A");
  // Changes the object the widget already shows. The new text appears when a step runs with the
  // optional value set, so the first step below still shows "A".
  first->text = "B";
  context().SetOptionalInt(std::nullopt);
  Step();
  EXPECT_EQ(text(), "A") << "no phase yet";
  context().SetOptionalInt(1);
  Step();
  EXPECT_EQ(text(), "B");

  auto second = std::make_shared<Status>();
  second->text = "C";
  // The argument is given as a pointer to the const interface, since a std::any is read back by
  // its exact type. It takes the place of the object from the status source.
  kestrel::testing::OpenViewById<StatusWidgetView>(6, 0, std::shared_ptr<const IBattleStatus>(second));
  EXPECT_EQ(view->widget()->status(), second);
  EXPECT_EQ(text(), "C");
  // The replaced widget is released with a frame and not at the moment of the swap, so a frame has
  // to pass before its reference reads as empty.
  Frame(0.01);
  EXPECT_FALSE(firstObject) << "the first widget is released";
  context().SetOptionalInt(std::nullopt);
}

// The program's status object: the phase clock of the running battle.
TEST_F(StatusViews, ThePhaseClockShowsTheTimeLeftAndTheShareOfThePhaseStillToRun) {
  StatusWidgetView::SetStatusSource([] { return std::make_shared<PhaseClockStatus>(); });
  // Times are in milliseconds, time left first and length second: 90000 gives "1:30", and 90000 /
  // 120000 fills 0.75 of the bar.
  context().SetPhase(1, 90000, 120000);
  auto* view = kestrel::testing::OpenViewById<StatusWidgetView>(6, 0);
  ASSERT_TRUE(view && view->widget());
  auto widget = view->widget()->widget()->transform();
  EXPECT_EQ(widget->Find("Text")->gameObject()->GetComponent<engine::Text>()->text(), "1:30");
  EXPECT_FLOAT_EQ(widget->Find("Fill")->gameObject()->GetComponent<engine::Image>()->fillAmount(), 0.75f);
  // A length of 0 must give a share of 0 and not a division by zero. The clock is read directly
  // here, as it takes its values from the running battle and needs no view.
  context().SetPhase(2, 0, 0);
  const PhaseClockStatus clock;
  EXPECT_EQ(clock.GetStatusText(), "0:00");
  EXPECT_EQ(clock.GetProgress(), 0.0f) << "a phase of no length";
}

TEST_F(StatusViews, ABattleRunsOnlyWithItsManagerAndALocalPlayer) {
  EXPECT_FALSE(BattleCheck::IsRunning()) << "no local player yet";
  AddLocal(1, "Local");
  EXPECT_TRUE(BattleCheck::IsRunning());
  // The local player was added and not removed, so the change to false comes from the manager
  // alone.
  battle::BattleManager::End();
  EXPECT_FALSE(BattleCheck::IsRunning()) << "the manager has gone";
}

}  // namespace
}  // namespace kestrel::ui::testing

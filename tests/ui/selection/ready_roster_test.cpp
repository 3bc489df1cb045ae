// The ready step and the preparation roster: the marked-player button, the
// players' progress and readiness as the match report tells them, the
// countdown, and the row that fits the screen.
#include "PrepFixture.h"

#include "engine/Screen.h"
#include "engine/ui/LayoutGroup.h"
#include "ui/selection/MatchSelectionData.h"

namespace kestrel::ui::testing {
namespace {

constexpr int kAway = 9001;  // on the other side

// Sets up one match with the local and the other player on side 1 and kAway on side 2. The message
// carries mode 1 while the state is given mode 4, the one with the marked player, so the tests
// switch that feature by changing state->modeId.
class ReadyRosterTest : public PrepTest {
 protected:
  ReadyRosterTest() {
    net::Lobby1014Request m;
    m.SetField2(10);
    m.SetField3(1);
    // Builds a side record: field 1 is its kind, field 3 its members, each with an id in field 0
    // and a name such as "p7002" in field 2.
    auto side = [](int kind, std::vector<int> ids) {
      auto s = std::make_shared<net::LobbyRecord105>();
      s->SetField1(kind);
      std::vector<std::shared_ptr<net::LobbyRecord108>> records;
      for (int id : ids) {
        auto r = std::make_shared<net::LobbyRecord108>();
        r->SetField0(id);
        r->SetField2("p" + std::to_string(id));
        records.push_back(r);
      }
      s->SetField3(records);
      return s;
    };
    m.SetField5(side(1, {kLocal, kOther}));
    m.SetField6(side(2, {kAway}));
    battle::CurrentObjectHolder::GetInstance().SetMatch(kLocal, m);
    // Read after SetMatch, so that it is the report of the match just set and not of an earlier
    // one.
    report = battle::CurrentObjectHolder::GetInstance().GetReport();
    state = std::make_shared<MatchPrepState>();
    state->modeId = 4;
    state->sideKind = 1;
    source = std::make_shared<MatchSelectionData>(report, state);
  }
  // The resolution is global, so it goes back to 1920 by 1080 after each test.
  ~ReadyRosterTest() override { engine::Screen::SetResolution(1920, 1080); }
  MatchReadyView& Ready() {
    kestrel::testing::OpenViewById<MatchReadyView>(42, 0);
    // Message 100 hands the view its data. The source is passed as the interface pointer: ViewArgs
    // mixes values of different types, and the receiver has to name the type it expects.
    views.SendToView<MatchReadyView>({100, std::shared_ptr<IMatchSelectionData>(source), icons, state});
    return *views.GetView<MatchReadyView>();
  }
  MatchRosterView& Roster() {
    kestrel::testing::OpenViewById<MatchRosterView>(45, 5, ViewArgs{std::shared_ptr<IMatchSelectionData>(source), icons, state});
    return *views.GetView<MatchRosterView>();
  }
  // Changes the shared state directly, as message 1072 would. The views do not redraw from this
  // alone; they pick it up on message 5.
  void Mark(int64_t mode, int64_t player) {
    net::Lobby1072Request m;
    m.SetField0(mode);
    m.SetField1(player);
    state->ApplyMarkedPlayer(m);
  }
  static std::shared_ptr<net::Lobby1016Request> StepChange(int64_t player, bool flag, int64_t step) {
    auto m = std::make_shared<net::Lobby1016Request>();
    m->SetField0(player);
    m->SetField1(flag);
    m->SetField2(step);
    return m;
  }

  std::shared_ptr<battle::MatchReport> report;
  std::shared_ptr<MatchPrepState> state;
  std::shared_ptr<MatchSelectionData> source;
  std::shared_ptr<CharacterIconSource> icons = std::make_shared<CharacterIconSource>();
};

TEST_F(ReadyRosterTest, TheMarkedModeButtonVolunteersAndWithdraws) {
  Connect();
  MatchReadyView& view = Ready();
  EXPECT_TRUE(view.buttonObject()->activeSelf());
  EXPECT_EQ(view.label()->text(), "Volunteer");
  engine::PointerEventData click;
  view.buttonObject()->GetComponent<engine::Button>()->OnPointerClick(click);

  // With the local player marked the same button withdraws. Its request 1070 then carries 1 in
  // field 0, where volunteering sent 0.
  Mark(0, kLocal);
  views.SendToView<MatchReadyView>({5});
  EXPECT_EQ(view.label()->text(), "Withdraw");
  EXPECT_TRUE(view.roster()->entries().Find(kLocal)->marked());
  view.buttonObject()->GetComponent<engine::Button>()->OnPointerClick(click);
  const auto sent = Sent(2);
  ASSERT_EQ(Tags(sent), (std::vector<int>{1070, 1070}));
  EXPECT_EQ(Body<net::Lobby1070Request>(sent[0]).GetField0(), 0);
  EXPECT_EQ(Body<net::Lobby1070Request>(sent[1]).GetField0(), 1);

  Mark(0, kOther);
  views.SendToView<MatchReadyView>({5});
  EXPECT_FALSE(view.buttonObject()->activeSelf()) << "another player is marked";

  // Mode 1 clears the mark, which would bring the button back if the view were shown. Because it
  // is hidden, message 5 leaves the button mode at kHidden.
  Mark(1, kOther);
  views.Hide<MatchReadyView>();
  views.SendToView<MatchReadyView>({5});
  EXPECT_EQ(view.buttonMode(), MatchReadyView::kHidden) << "message 5 while hidden changes nothing";

  // The mark is already cleared, so the mode alone keeps the button away here.
  state->modeId = 1;
  kestrel::testing::OpenViewById<MatchReadyView>(42, 0);
  views.SendToView<MatchReadyView>({5});
  EXPECT_FALSE(view.buttonObject()->activeSelf()) << "outside the marked mode";
}

TEST_F(ReadyRosterTest, TheReadyRosterShowsItsSidesProgressAndForgetsTheSourceWhenClosed) {
  MatchReadyView& view = Ready();
  // This reference points into the view's roster, so it must not be used once the view is closed
  // below.
  RosterEntries& entries = view.roster()->entries();
  ASSERT_NE(entries.Find(kOther), nullptr);
  EXPECT_EQ(entries.Find(kOther)->name()->text(), "p7002");
  report->RaiseMemberProgress(kOther, 0.456f);
  // The percentage is cut off and not rounded: 0.456 becomes 45%, not 46%.
  EXPECT_EQ(entries.Find(kOther)->progress()->text(), "45%");
  // A player of the other side has no entry here, so the report's event has to pass without
  // effect.
  report->RaiseMemberProgress(kAway, 0.9f);
  EXPECT_EQ(entries.Find(kAway), nullptr);
  report->MarkMemberArrived(kOther);
  EXPECT_EQ(entries.Find(kOther)->state(), RosterEntry::kDone);

  views.Close<MatchReadyView>();
  // These calls have no expectation of their own. They would reach into the closed view if closing
  // it had left its handlers on the report.
  report->RaiseMemberProgress(kLocal, 0.5f);  // no view listens any more
  report->MarkMemberArrived(kLocal);
  report->ApplySideValues({}, {});
}

// The overlay from the sample data's prefab: one entry per child of its
// entry list, filled with the match's players in roster order.
TEST_F(ReadyRosterTest, TheSampleOverlayFillsItsEntriesWithTheMatchsPlayers) {
  kestrel::testing::LogCapture log;
  MatchRosterView& view = Roster();
  ASSERT_TRUE(view.presenter());
  auto& all = view.presenter()->entries().all();
  // The entry count is fixed by the overlay and does not depend on the number of players. Unused
  // entries keep player id -1, and kAway gets none, since the roster lists the local side.
  ASSERT_EQ(all.size(), static_cast<size_t>(RosterEntries::kMax)) << log.Dump();
  EXPECT_EQ(all[0]->playerId(), kLocal);
  EXPECT_EQ(all[0]->name()->text(), "p" + std::to_string(kLocal));
  EXPECT_EQ(all[1]->playerId(), kOther);
  for (size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i]->playerId(), -1) << "entry " << i << " stays empty";
}

TEST_F(ReadyRosterTest, TheRosterCountsDownUntilEveryoneIsIn) {
  MatchRosterView& view = Roster();
  MatchRosterPresenter& presenter = *view.presenter();
  // One frame is an early and then a late update; the countdown has its text after this pair.
  views.EarlyUpdate();
  views.LateUpdate();
  EXPECT_FALSE(presenter.countdown()->text().empty()) << "the first frame shows the remaining time";

  report->RaiseMemberProgress(kAway, 0.5f);
  report->RaiseMemberProgress(kOther, 0.456f);
  EXPECT_EQ(presenter.entries().Find(kOther)->progress()->text(), "45%");
  // The side values end the waiting: the roster stops, the countdown is hidden, and the progress
  // texts go back to kResetText instead of keeping the 45% from above.
  report->ApplySideValues({}, {});
  EXPECT_TRUE(view.stopped());
  EXPECT_FALSE(presenter.countdown()->gameObject()->activeSelf());
  EXPECT_EQ(presenter.entries().Find(kOther)->progress()->text(), MatchRosterPresenter::kResetText);
  views.LateUpdate();  // the presenter still runs
}

TEST_F(ReadyRosterTest, TheRosterRecordsFinalStepsAndMarksInTheMarkedModeOnly) {
  MatchRosterView& view = Roster();
  // Reaching step 4 sets the member's StateFlag in the report, and going back to step 2 clears it.
  // With field 1 unset the message changes nothing, even for step 4.
  views.SendToView<MatchRosterView>({0, StepChange(kOther, false, 4)});
  EXPECT_FALSE(report->FindEntry(kOther)->StateFlag) << "field 1 unset: ignored";
  views.SendToView<MatchRosterView>({0, StepChange(kOther, true, 4)});
  EXPECT_TRUE(report->FindEntry(kOther)->StateFlag);
  views.SendToView<MatchRosterView>({0, StepChange(kOther, true, 2)});
  EXPECT_FALSE(report->FindEntry(kOther)->StateFlag);

  Mark(0, kOther);
  views.SendToView<MatchRosterView>({5});
  EXPECT_TRUE(view.presenter()->entries().Find(kOther)->marked());
  // The state now marks the local player, but in mode 2 message 5 does not copy that to the
  // entries, so the earlier mark stays where it was.
  Mark(0, kLocal);
  state->modeId = 2;
  views.SendToView<MatchRosterView>({5});
  EXPECT_TRUE(view.presenter()->entries().Find(kOther)->marked()) << "outside mode 4 nothing changes";

  Click(Child(&view, MatchRosterView::kButtonPath));
  ASSERT_NE(views.GetView<SharedOpenerView>(), nullptr);
  EXPECT_EQ(views.GetView<SharedOpenerView>()->openerKind(), MatchRosterView::kOpenerKind);
  EXPECT_EQ(views.GetView<SharedOpenerView>()->GetLayer(), MatchRosterView::kOpenerLayer);
}

TEST(ScreenFitRowTest, ARowWiderThanTheScreenIsScaledDown) {
  Go go = Under(nullptr, "Row");
  auto grid = go->AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {300, 300};
  grid->spacing = {20, 0};
  engine::RectTransform::Of(go)->SetAnchoredPosition({100, 0});
  auto row = go->AddComponent<ScreenFitRow>();
  row->Awake();
  // Five cells of 300 and four gaps of 20 make 1500 + 80 = 1580. The grid's sizes are set before
  // Awake, which has the width ready by now.
  EXPECT_EQ(row->contentWidth(), 1580);
  engine::Screen::SetResolution(1920, 1080);
  row->Update();
  // The anchored x of 100 is kept free on both sides: 1920 - 200 = 1720 is wider than 1580, so the
  // scale stays 1.
  EXPECT_EQ(go->transform()->localScale().x, 1);
  engine::Screen::SetResolution(1440, 1080);
  row->Update();
  // 1440 - 200 = 1240 leaves too little room, and 1240 / 1580 is about 0.785.
  EXPECT_NEAR(go->transform()->localScale().x, 0.785f, 0.001f);
  EXPECT_NEAR(row->appliedScale(), 0.785f, 0.001f);
  // This test has no fixture to restore the global resolution, so it does so itself.
  engine::Screen::SetResolution(1920, 1080);
  engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::ui::testing

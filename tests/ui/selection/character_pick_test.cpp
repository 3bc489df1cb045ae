// The character choice before a match: which choices are open, locked or
// taken, the pick panel's slots and blocks, and the select view's commands.
#include "PrepFixture.h"

#include "config/tables/character_tables.gen.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/CharacterPickPanel.h"
#include "ui/selection/MatchSelectionData.h"
#include "ui/selection/SelectionHooks.h"
#include "util/SegmentBar.h"

namespace kestrel::ui::testing {
namespace {

/// Records the hints shown.
class HintLog final : public HintHandler {
 public:
  // Only the id is kept, in call order, so a test can check both which hint came up and that it
  // came up once.
  void Show(const HintRequest& r, bool) override { shown.push_back(r.Id); }
  std::vector<int> shown;
};

// `opens` is -1 for a choice that never opens and 0 for one that is open from the start.
std::shared_ptr<net::LobbyRecord214> Choice(int64_t id, int64_t opens) {
  auto c = std::make_shared<net::LobbyRecord214>();
  c->SetField0(id);
  c->SetField1(opens);
  return c;
}

class CharacterPickTest : public PrepTest {
 protected:
  // The hint handler and the music hook are registered outside the fixture, and the hook captures
  // `this`, so the destructor has to take both back before the members go.
  CharacterPickTest() {
    HintCenter::RegisterHandler(hints, 0, false);
    SelectionHooks::SetMusicStateHook([this](int s) { music.push_back(s); });
  }
  ~CharacterPickTest() override {
    HintCenter::ClearHandlers();
    SelectionHooks::SetMusicStateHook(nullptr);
    // Tests that work through the view never build a bare panel, so this may still be null.
    if (panelObject) engine::Object::DestroyImmediate(panelObject.get());
  }

  /// The local player and a teammate on a first side of the given value; choice 1 is the default,
  /// 2 never opens, 101 is open.
  std::shared_ptr<MatchSelectionData> Source(int sideValue = 2, int map = 10) {
    // Source must run before a test touches `report` or `state`, because it fills both. The match
    // goes into the shared holder first and the report is then read back from it.
    net::Lobby1014Request m;
    m.SetField2(map);
    m.SetField3(1);
    auto side = std::make_shared<net::LobbyRecord105>();
    side->SetField0(1);
    side->SetField1(sideValue);
    std::vector<std::shared_ptr<net::LobbyRecord108>> records;
    for (int id : {kLocal, kOther}) {
      auto r = std::make_shared<net::LobbyRecord108>();
      r->SetField0(id);
      r->SetField2("p" + std::to_string(id));
      records.push_back(r);
    }
    side->SetField3(records);
    m.SetField5(side);
    // The panel turns this value into its side text: 1 reads "Defend" and 2 reads "Attack".
    m.SetField6(std::make_shared<net::LobbyRecord105>());
    // The locked choice is put first on purpose, so a list that merely kept the message order
    // would fail the open-first check.
    m.SetField7({Choice(2, -1), Choice(1, 0), Choice(101, 0)});
    battle::CurrentObjectHolder::GetInstance().SetMatch(kLocal, m);
    report = battle::CurrentObjectHolder::GetInstance().GetReport();
    state = std::make_shared<MatchPrepState>();
    state->modeId = 1;
    // This weapon id is what the source hands out as its context value, and the panel's context
    // block shows its name, "Rifle".
    state->loadout.type1Id = 1001;
    return std::make_shared<MatchSelectionData>(report, state);
  }

  /// The shipped prefab's pick panel outside any view, set up with the source.
  CharacterPickPanel& Panel(std::shared_ptr<MatchSelectionData> source) {
    // Each call overwrites `panelObject`, and the destructor destroys only the last one. A test
    // that needs a second panel must destroy the first itself.
    panelObject = ViewPrefab(CharacterSelectView::kPrefabName);
    auto panel = panelObject->transform()->Find(CharacterSelectView::kPanelPath)->gameObject()->GetComponent<CharacterPickPanel>();
    // Outside a view nothing else sets the panel up, so both steps are done here: Bind first, then
    // Init with the source.
    panel->Bind();
    panel->Init(std::move(source), icons);
    return *panel;
  }

  CharacterSelectView& View() {
    return *kestrel::testing::OpenViewById<CharacterSelectView>(8, 0);
  }
  void Send(ViewArgs args) { views.SendToView<CharacterSelectView>(std::move(args)); }
  // Command 100 opens the selection and needs both the source and the icons after it. The source
  // is passed as a pointer to the interface, not to the concrete class.
  ViewArgs Open(const std::shared_ptr<MatchSelectionData>& source) {
    return {100, std::shared_ptr<IMatchSelectionData>(source), icons};
  }

  // Returns null when no slot has the id. The tests dereference the result directly, so they may
  // only ask for ids that Source lists.
  static engine::Ref<CharacterSlot> SlotOf(const CharacterPickPanel& panel, int32_t id) {
    for (const auto& s : panel.slots()) {
      if (s->characterId() == id) return s;
    }
    return nullptr;
  }

  std::shared_ptr<HintLog> hints = std::make_shared<HintLog>();
  std::shared_ptr<CharacterIconSource> icons = std::make_shared<CharacterIconSource>();
  std::shared_ptr<battle::MatchReport> report;
  std::shared_ptr<MatchPrepState> state;
  std::vector<int> music;
  Go panelObject;
};

TEST_F(CharacterPickTest, TheSourceTellsOpenLockedAndTakenChoices) {
  Connect();
  auto data = Source();
  EXPECT_EQ(data->GetDefaultCharacterId(), 1);
  ASSERT_NE(data->GetSelectableCharacters(), nullptr);
  std::vector<int32_t> listed;
  for (const auto& c : *data->GetSelectableCharacters()) listed.push_back(c.Id);
  // The message order was 2, 1, 101. The default 1 is left out of the list and the locked 2 moves
  // behind the open 101.
  EXPECT_EQ(listed, (std::vector<int32_t>{101, 2})) << "open choices first";
  EXPECT_TRUE(data->IsCharacterAvailable(1));
  EXPECT_TRUE(data->IsCharacterAvailable(101));
  EXPECT_FALSE(data->IsCharacterAvailable(2));
  EXPECT_EQ(data->GetLockText(2), "Not yet");
  EXPECT_EQ(data->GetLockText(101), "") << "no choice row";

  // Taken looks only at the other members: the teammate's 2 counts, while the local member's 101
  // below does not.
  report->SetMemberValue(kOther, 2, {});
  EXPECT_TRUE(data->IsCharacterTaken(2));
  report->SetMemberValue(kLocal, 101, {});
  EXPECT_FALSE(data->IsCharacterTaken(101)) << "the local member's own choice";

  // The result tells whether a reason was shown. The open 101 returns false and adds no hint, so
  // the log holds the single entry from 2.
  EXPECT_FALSE(data->ShowLockReason(101));
  EXPECT_TRUE(data->ShowLockReason(2));
  EXPECT_EQ(hints->shown, std::vector<int>{3}) << "the choice's unavailable hint";

  EXPECT_EQ(data->GetContextValue(), 1001);
  EXPECT_EQ(data->GetContextName(1001), "Rifle");
  EXPECT_TRUE(data->IsModeFlagSet());
  // The source reads the shared state at each call, so changing the mode after construction is
  // enough to turn the flag off.
  state->modeId = 2;
  EXPECT_FALSE(data->IsModeFlagSet());
  // A source without a preparation state is allowed and reports 0 as its context value.
  EXPECT_EQ(MatchSelectionData(report, nullptr).GetContextValue(), 0);
  EXPECT_TRUE(Sent(0).empty());
}

TEST_F(CharacterPickTest, SlotsShowLockedTakenAndChosenCharacters) {
  Connect();
  auto data = Source();
  // The teammate's choice is set before the panel exists, so it is the first drawing that has to
  // handle it.
  report->SetMemberValue(kOther, 101, {});
  CharacterPickPanel& panel = Panel(data);
  // The default's slot comes first, followed by the two listed choices. The template they are made
  // from stays inactive and is not counted.
  ASSERT_EQ(panel.slots().size(), 3u);
  EXPECT_EQ(panel.slots()[0]->characterId(), 1);
  EXPECT_TRUE(panel.slots()[0]->isDefault());
  EXPECT_FALSE(panel.slotTemplate()->gameObject()->activeSelf());

  auto first = SlotOf(panel, 1);
  EXPECT_TRUE(first->chosenMark()->enabled()) << "the local member holds the default";
  // The slot already chosen is disabled, as there is nothing left to pick on it.
  EXPECT_FALSE(first->enabled());
  auto wild = SlotOf(panel, 101);
  EXPECT_FALSE(wild->takenMark()->enabled()) << "101 never shows as taken";
  EXPECT_TRUE(wild->enabled());
  EXPECT_EQ(wild->icon()->GetColor().r, 1.0f);

  auto locked = SlotOf(panel, 2);
  // The lock badge is shown and hidden through its scale, 1 or 0, and not through the active flag,
  // so that is what has to be checked.
  EXPECT_EQ(locked->lockBadge()->transform()->localScale().x, 1.0f);
  EXPECT_EQ(locked->lockText()->text(), "Not yet");
  EXPECT_FALSE(locked->icon()->GetImage()->enabled());
  EXPECT_EQ(wild->lockBadge()->transform()->localScale().x, 0.0f);

  report->SetMemberValue(kOther, 2, {});
  // Slot 2 is now locked and taken at once. It gets the taken mark, is disabled and has its icon
  // dimmed from 1.0 to 0.5.
  panel.Refresh(kOther, -1);
  EXPECT_TRUE(locked->takenMark()->enabled());
  EXPECT_FALSE(locked->enabled());
  EXPECT_EQ(locked->icon()->GetColor().r, 0.5f);

  // The slot is disabled, yet the click still has to reach it, because the hint is how the player
  // learns why it is locked.
  Click(locked->gameObject());
  EXPECT_EQ(hints->shown, std::vector<int>{3});
  EXPECT_TRUE(Sent(0).empty()) << "a locked click sends nothing";
  Click(wild->gameObject());
  // The one request comes from the open slot. Field 0 of message 1020 carries the chosen id.
  const auto sent = Sent(1);
  ASSERT_EQ(Tags(sent), std::vector<int>{1020});
  EXPECT_EQ(Body<net::Lobby1020Request>(sent[0]).GetField0(), 101);
}

TEST_F(CharacterPickTest, TheBlocksShowTheLocalCharacterAndTheSide) {
  CharacterPickPanel& panel = Panel(Source(1));
  EXPECT_EQ(panel.sideText()->text(), "Defend");
  EXPECT_EQ(panel.infoBlock.nameText->text(), "Rook");
  EXPECT_EQ(panel.infoBlock.extraText->text(), "Grenades");
  // The expected bar count is read from the same table row the panel uses, so the check holds if
  // the sample value changes.
  const config::CharacterRow* rook = config::ConfigTables::GetCharacterTable()->GetRow(1);
  EXPECT_EQ(panel.infoBlock.ratings[1]->activeCount(), rook->GetColumn18());
  EXPECT_EQ(panel.contextBlock.nameText->text(), "Rifle");
  EXPECT_EQ(panel.contextBlock.icon->spriteName(), "ui/weapons/rifle_wide");
  EXPECT_EQ(panel.portraitBlock.portrait->spriteName(), "ui/portraits/portrait_rook");
  EXPECT_TRUE(panel.portraitBlock.sideImage1->enabled());
  EXPECT_FALSE(panel.portraitBlock.sideImageOther->enabled());

  // 4 is a marker value: if the failed lookup below redrew or cleared the bars, it would be lost.
  panel.infoBlock.ratings[1]->SetActiveCount(4);
  kestrel::testing::LogCapture log;
  // 101 can be chosen but has no row in the character table. The refresh logs that once and leaves
  // the info block's bars as they were.
  panel.Refresh(kLocal, 101);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no character row"), 1u) << log.Dump();
  EXPECT_EQ(panel.infoBlock.ratings[1]->activeCount(), 4) << "the bars stay";

  // The first panel has to go before Panel overwrites the only reference to it.
  engine::Object::DestroyImmediate(panelObject.get());
  EXPECT_EQ(Panel(Source(2)).sideText()->text(), "Attack");
}

TEST_F(CharacterPickTest, TheViewSetsThePanelUpOnceAndFollowsTheMatch) {
  auto data = Source();
  CharacterSelectView& view = View();
  Send({0, int64_t{kOther}});  // before any open: nothing
  EXPECT_EQ(view.source(), nullptr);
  kestrel::testing::LogCapture quiet;
  // Neither an empty array nor an open command without icons may set a source, and neither may log
  // an error.
  Send({});
  Send({100, std::shared_ptr<IMatchSelectionData>(data)});
  EXPECT_EQ(view.source(), nullptr) << "short arrays change nothing";
  EXPECT_EQ(quiet.Errors(), 0u);

  Send(Open(data));
  CharacterPickPanel& panel = *view.panel();
  ASSERT_EQ(panel.slots().size(), 3u);
  // Opening reports music state 3 through the hook, once at this point.
  EXPECT_EQ(music, std::vector<int>{3});
  // Counting the children as well as the slots catches a second open that refills the slot list
  // but leaves the old clones in the scene.
  const int clones = panel.transform()->Find(CharacterPickPanel::kSlotsPath)->childCount();
  Send(Open(data));
  EXPECT_EQ(panel.transform()->Find(CharacterPickPanel::kSlotsPath)->childCount(), clones) << "set up once";
  EXPECT_EQ(panel.slots().size(), 3u);

  report->SetMemberValue(kOther, 2, {});
  report->SetMemberValue(kLocal, 101, {});
  // Command 0 carries the id of the player whose choice changed. The slots are all brought up to
  // date, so the local 101 gets its mark too, but the blocks are redrawn only when the id is the
  // local player's.
  Send({0, int64_t{kOther}});
  EXPECT_TRUE(SlotOf(panel, 2)->takenMark()->enabled());
  EXPECT_TRUE(SlotOf(panel, 101)->chosenMark()->enabled());
  EXPECT_EQ(panel.infoBlock.nameText->text(), "Rook") << "another player's choice leaves the blocks";
  report->SetMemberValue(kLocal, 2, {});
  Send({0, int64_t{kLocal}});
  EXPECT_EQ(panel.infoBlock.nameText->text(), "Wren");

  // No command is sent here: the view listens to the report, so setting the flag is enough to hide
  // the panel.
  report->SetLocalFlag();
  EXPECT_FALSE(panel.gameObject()->activeSelf()) << "the local lock hides the panel";
  // A repeated open does not build the panel again, but it does show it again.
  Send(Open(data));
  EXPECT_TRUE(panel.gameObject()->activeSelf());
  report->ApplySideValues({}, {});
  EXPECT_FALSE(panel.gameObject()->activeSelf()) << "the match update hides it too";

  views.CloseAll(nullptr);
  // No check follows, since the call itself is the test: a listener left behind by the closed view
  // would be run here.
  report->SetLocalFlag();  // the closed view left the source
}

TEST_F(CharacterPickTest, AMissingMapRowIsLogged) {
  // The match names map 99, which has no row. The view must log this once and still finish
  // opening, down to the music state.
  auto data = Source(2, 99);
  View();
  kestrel::testing::LogCapture log;
  Send(Open(data));
  EXPECT_EQ(log.Count(engine::LogType::Error, "no map row 99"), 1u) << log.Dump();
  EXPECT_EQ(music, std::vector<int>{3}) << "the rest goes on";
}

}  // namespace
}  // namespace kestrel::ui::testing

// The own side's rows on the selection and loading screens: members and
// placeholders, the chosen character, loading progress and readiness.
#include "PrepFixture.h"

#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/MatchSelectionData.h"
#include "ui/selection/TeamSelectionList.h"

namespace kestrel::ui::testing {
namespace {

using Row = TeamSelectionRow;

// Builds by hand the object tree that the list reads through its path constants: a button, a
// status text and a rows parent holding one row named Template. The row carries the graphics and
// texts whose paths Row names, so a path added to the row needs an object here too. The component
// goes on last, when its children already exist.
Go TeamList() {
  Go root = Under(nullptr, "TeamList");
  With<engine::Button>(root, TeamSelectionList::kButtonPath);
  With<engine::Text>(root, TeamSelectionList::kStatusPath);
  Go rows = Under(root, TeamSelectionList::kRowsPath);
  Go row = Under(rows, "Template");
  for (const char* text : {Row::kNamePath, Row::kCharacterNamePath, Row::kExtraPath, Row::kRole1Path, Row::kRole2Path,
                           Row::kProgressPath}) {
    With<engine::Text>(row, text);
  }
  for (const char* image : {Row::kLocalMarkPath, Row::kIconPath, Row::kPortraitPath, Row::kReadyPath,
                            Row::kPlaceholderAPath, Row::kPlaceholderBPath, Row::kFrameAPath, Row::kFrameBPath,
                            Row::kPendingPath, Row::kStatus1Path, Row::kStatusOtherPath}) {
    With<engine::Image>(row, image);
  }
  Under(row, Row::kSelectedPath);
  root->AddComponent<TeamSelectionList>();
  return root;
}

// Fixture with a bare list object; a test fills it by calling List, or leaves it without data to
// check the state before Init.
class TeamSelectionTest : public PrepTest {
 protected:
  static constexpr int kThird = 7000;

  ~TeamSelectionTest() override { engine::Object::DestroyImmediate(root.get()); }

  /// The local player, a teammate and a third member on a first side of the status.
  TeamSelectionList& List(int status) {
    // Field 5 carries the populated side and field 6 an empty one. The status goes into field 0 of
    // the populated side: the tests use 1 for waiting and 2 for the state that shows both frames.
    net::Lobby1014Request m;
    m.SetField2(10);
    m.SetField3(1);
    auto side = std::make_shared<net::LobbyRecord105>();
    side->SetField0(status);
    side->SetField1(1);
    std::vector<std::shared_ptr<net::LobbyRecord108>> records;
    // The local player is put second on purpose, so finding it in row 0 later proves that the list
    // orders the members itself.
    for (int id : {kOther, kLocal, kThird}) {
      auto r = std::make_shared<net::LobbyRecord108>();
      r->SetField0(id);
      r->SetField2("p" + std::to_string(id));
      records.push_back(r);
    }
    side->SetField3(records);
    m.SetField5(side);
    m.SetField6(std::make_shared<net::LobbyRecord105>());
    // The match must be set before the report is fetched. The test keeps that same report, which
    // the source reads, so a value written to it later can reach the rows.
    battle::CurrentObjectHolder::GetInstance().SetMatch(kLocal, m);
    report = battle::CurrentObjectHolder::GetInstance().GetReport();
    source = std::make_shared<MatchSelectionData>(report, nullptr);
    auto list = root->GetComponent<TeamSelectionList>();
    list->Init(source, std::make_shared<CharacterIconSource>());
    return *list;
  }
  // A graphic counts as shown only when it is enabled and its x scale is 1, so hiding by either
  // means makes this false.
  static bool Shown(const engine::Ref<engine::Graphic>& g) { return g->enabled() && g->transform()->localScale().x == 1; }

  Go root = TeamList();
  std::shared_ptr<battle::MatchReport> report;
  std::shared_ptr<MatchSelectionData> source;
};

TEST_F(TeamSelectionTest, MembersComeLocalFirstAndPlaceholdersFillFiveRows) {
  TeamSelectionList& list = List(1);
  ASSERT_EQ(list.entries().size(), 5u);
  std::vector<int32_t> ids;
  for (const auto& e : list.entries()) ids.push_back(e->memberId);
  // The records came as kOther, kLocal, kThird. The local player moves to the front and kThird
  // passes kOther, so record order is not kept. Three members leave two of the five rows as
  // placeholders with id 0.
  EXPECT_EQ(ids, (std::vector<int32_t>{kLocal, kThird, kOther, 0, 0}));
  const TeamSelectionEntry& local = *list.entries()[0];
  EXPECT_TRUE(local.isLocal);
  EXPECT_TRUE(local.row.localMark->enabled());
  EXPECT_EQ(local.row.nameText->text(), "p7001");
  EXPECT_TRUE(Shown(local.row.pendingMark)) << "no confirmed character yet";
  EXPECT_TRUE(Shown(local.row.placeholderA));
  // The row scale follows the state: 0.9 while waiting, and 1.0 once ShowLoading has run, as the
  // next test checks.
  EXPECT_EQ(local.row.root->localScale().x, 0.9f) << "waiting";
  const TeamSelectionEntry& empty = *list.entries()[4];
  EXPECT_FALSE(Shown(empty.row.nameText));
  EXPECT_TRUE(Shown(empty.row.placeholderA));
  // The template itself stays inactive, so it does not appear as an extra row beside the five
  // entries.
  EXPECT_FALSE(root->transform()->Find("Rows/Template")->gameObject()->activeSelf());
  EXPECT_FALSE(list.statusText()->enabled());
}

TEST_F(TeamSelectionTest, AConfirmedChoiceRedrawsTheRowOnceAndLoadingShowsProgress) {
  TeamSelectionList& list = List(2);
  list.Show(true);
  // The second call must not subscribe again, or one change would redraw the row twice.
  // Show(false) at the end of the test removes the subscription.
  list.Show(true);
  EXPECT_EQ(source->SelectionChanged.size(), 1u) << "one subscription";
  // The value is stored first and then announced. No method of the list is called before the
  // checks below, so the redraw has to arrive through the subscription to the source.
  report->SetMemberValue(kOther, 2, {});
  report->AnnounceMemberValue(kOther, 2);
  // Row 2 is kOther by the order checked in the test above. This reference is used to the end of
  // the test, so the entry has to survive both the redraw and the change to loading.
  const TeamSelectionEntry& other = *list.entries()[2];
  EXPECT_EQ(other.kind, TeamSelectionEntry::kChosen);
  EXPECT_EQ(other.row.characterNameText->text(), "Wren");
  EXPECT_EQ(other.row.extraText->text(), Lang::Get(TeamSelectionEntry::kNoExtraText)) << "no second text";
  EXPECT_EQ(other.row.characterAtlas->spriteName(), "ui/character/icons/icon_wren");
  EXPECT_TRUE(Shown(other.row.frameB));
  EXPECT_TRUE(Shown(other.row.frameA)) << "status 2 shows both frames";
  EXPECT_TRUE(Shown(other.row.statusIconOther));
  EXPECT_FALSE(Shown(other.row.statusIcon1));
  EXPECT_FALSE(Shown(other.row.pendingMark));
  EXPECT_FALSE(other.row.highlight->activeSelf());
  EXPECT_TRUE(list.entries()[0]->row.highlight->activeSelf()) << "the own player's row";

  list.ShowLoading();
  EXPECT_TRUE(list.statusText()->enabled());
  EXPECT_TRUE(Shown(other.row.progressText));
  EXPECT_EQ(other.row.root->localScale().x, 1.0f);
  list.SetProgress(kOther, 0.57f);
  EXPECT_EQ(other.row.progressText->text(), "57%");
  // A marker text shows whether the row is written again. 0.57 and 0.571 both come to 57 whole
  // percent, so the second call must leave the marker in place.
  other.row.progressText->SetText("kept");
  list.SetProgress(kOther, 0.571f);
  EXPECT_EQ(other.row.progressText->text(), "kept") << "the same percent changes nothing";
  list.SetProgress(9999, 0.3f);  // not listed: nothing

  // Ready replaces the progress text with the ready mark, and only for the member named: row 0 is
  // still loading below.
  list.MarkReady(kOther);
  EXPECT_TRUE(Shown(other.row.readyMark));
  EXPECT_FALSE(Shown(other.row.progressText));
  EXPECT_EQ(list.entries()[0]->state, TeamSelectionEntry::kLoading) << "a pending row keeps loading";

  // The selected marker is separate from the highlight: it goes to the member named here, kThird
  // in row 1, while the highlight was found on the own player's row.
  list.MarkSelected(kThird);
  EXPECT_TRUE(list.entries()[1]->row.selectedMarker->activeSelf());
  EXPECT_FALSE(list.entries()[2]->row.selectedMarker->activeSelf());

  list.Show(false);
  EXPECT_TRUE(source->SelectionChanged.empty());
  EXPECT_FALSE(root->activeSelf());
}

// Without a source there are no entries, so the loading, ready and refresh calls must return
// without touching a row. Show works on the list's own object and therefore still hides it.
TEST_F(TeamSelectionTest, BeforeInitOnlyShowActs) {
  auto list = root->GetComponent<TeamSelectionList>();
  list->ShowLoading();
  list->MarkReady(kLocal);
  list->RefreshAll();
  list->Show(false);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_TRUE(list->entries().empty());
}

}  // namespace
}  // namespace kestrel::ui::testing

// The room's member board over a prefab of two columns: the mapping of
// members to slots, the icons by side, the model's events and the slot
// operations.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "UiTestBase.h"
#include "session/RoomMemberRegistry.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "ui/TeamSlotBoard.h"

namespace kestrel::ui::testing {
namespace {

// Holds the board's data in plain fields that a test can change before Init. Tests fire the
// inherited events by hand, which leaves these fields as they are, so a changed look after an
// event comes from the event's arguments.
class FakeModel final : public ITeamBoardModel {
 public:
  // Sides are numbered from 1, so side 1 is index 0 here. A side number of 0 would read before the
  // array.
  std::vector<int> sides[2] = {{11, 12}, {21, 22}};
  // Members without an entry count as not ready, here 12 and 22.
  std::map<int, bool> ready{{11, true}, {21, true}};
  // Members without an entry get icon ID 0, which the board shows as the default icon.
  std::map<int, int> iconIds{{12, 5}};
  std::set<int> absent{22};
  int current = 12;
  bool option = false;

  std::vector<int> Members(int side) const override { return sides[side - 1]; }
  Header SideHeader(int side) const override { return {side, side, static_cast<int>(sides[side - 1].size())}; }
  // Gives 3 and 2, the same numbers as the slots that the fixture builds in the left and right
  // halves.
  int ListSetting(int column) const override { return column == 1 ? 3 : 2; }
  bool ListOption() const override { return option; }
  bool IsReady(int m) const override { return ready.count(m) && ready.at(m); }
  int IconId(int m) const override { return iconIds.count(m) ? iconIds.at(m) : 0; }
  bool IsPresent(int m) const override { return !absent.count(m); }
  int CurrentMember() const override { return current; }
};

// Turns an icon ID into the key under which the fixture stores the sprite: 5 becomes "icons/5".
class IconPaths final : public IIconPathSource {
 public:
  std::string IconPath(int id) const override { return "icons/" + std::to_string(id); }
};

// Builds in code the object tree in which the board looks up its parts by path. Init is left to
// the tests, so that they can first change the model or start a log capture.
class SlotBoard : public UiTestBase {
 protected:
  SlotBoard() {
    // The order matters: S() and Template() address these sprites by index, from 0 for "ready" to
    // 4 for "icon6".
    for (const char* name : {"ready", "default", "placeholder", "icon5", "icon6"}) {
      sprites.push_back(std::make_unique<engine::Sprite>(name));
    }
    source->assets["icons/5"] = engine::Ref<engine::Object>(sprites[3].get());
    source->assets["icons/6"] = engine::Ref<engine::Object>(sprites[4].get());
    session::AssetProvider::GetInstance().SetSource(source);
    root = Child("Room");
    // Created before the board, so the board starts as the second child. Init has to move it to
    // the front for the child order test to hold.
    Child("Other", root);
    auto board = Child(TeamSlotBoard::kBoardPath, root);
    Template(board, TeamSlotBoard::kReadyIconPath, 0);
    Template(board, TeamSlotBoard::kDefaultIconPath, 1);
    Template(board, TeamSlotBoard::kPlaceholderIconPath, 2);
    Child(TeamSlotBoard::kLabelTemplatePath, board)->AddComponent<engine::Text>();
    Child(TeamRosterNames::kTime, board)->AddComponent<engine::Text>();
    // Three slots on the left and two on the right against two members a side: the left half has
    // one slot too many, which the board must report and survive.
    for (auto [half, count] : {std::pair{TeamRosterNames::kLeft, 3}, std::pair{TeamRosterNames::kRight, 2}}) {
      auto slots = Child(TeamRosterNames::kSlots, Child(half, board));
      for (int i = 0; i < count; ++i) {
        auto slot = Child(std::to_string(i), slots);
        Child(MemberSlotView::kIconPath, slot)->AddComponent<engine::Image>();
        Child(MemberSlotView::kMarkPath, slot)->AddComponent<engine::Image>();
        Child(MemberSlotView::kLabelPath, slot)->AddComponent<engine::Text>();
        Child(MemberSlotView::kStateAPath, slot);
        // State B starts switched off, so a test that finds it active knows that the board turned
        // it on.
        Child(MemberSlotView::kStateBPath, slot)->SetActive(false);
      }
    }
  }
  // The asset provider and the member registry are singletons; without this reset the next test
  // would see this one's icons and member flags.
  ~SlotBoard() override {
    session::AssetProvider::GetInstance().SetSource(nullptr);
    session::RoomMemberRegistry::GetInstance().Clear();
  }
  void Template(const engine::Ref<engine::GameObject>& board, const char* name, int sprite) {
    Child(name, board)->AddComponent<engine::Image>()->SetSprite(S(sprite));
  }
  // Wraps a sprite that the vector goes on owning, so the reference must not be used after the
  // fixture is gone.
  engine::Ref<engine::Sprite> S(int i) { return engine::Ref<engine::Sprite>(sprites[static_cast<size_t>(i)].get()); }
  void Init() { board.Init(root->transform(), model, std::make_shared<IconPaths>()); }
  std::shared_ptr<MemberSlotView> Slot(int member) { return board.SlotOf(member); }

  std::vector<std::unique_ptr<engine::Sprite>> sprites;
  std::shared_ptr<kestrel::testing::AssetTableSource> source = std::make_shared<kestrel::testing::AssetTableSource>();
  std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
  engine::Ref<engine::GameObject> root;
  // Declared last and therefore destroyed first, while the model, the asset source and the sprites
  // it works with still exist.
  TeamSlotBoard board;
};

TEST_F(SlotBoard, MembersTakeTheirSlotsInOrderAndShowTheirIconsBySide) {
  // Must exist before Init, because the slot mismatch is logged during it.
  kestrel::testing::LogCapture log;
  Init();
  EXPECT_EQ(log.Count(engine::LogType::Error, "side 1 has 3 slots for 2 members"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "side 2"), 0u);
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), TeamSlotBoard::kBoardPath);
  EXPECT_TRUE(board.list().option) << "the model's option flag is off";
  const auto& left = board.list().left->Items();
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(Slot(11), left[0]);
  EXPECT_EQ(Slot(12), left[1]);
  EXPECT_FALSE(left[2]->icon()->sprite()) << "the third slot stays untouched";

  EXPECT_EQ(Slot(11)->icon()->sprite(), S(1)) << "icon id 0: the default icon";
  // Side 1 shows readiness by the mark: 11 is ready and has it, 12 is not and lacks it.
  EXPECT_TRUE(Slot(11)->mark()->enabled());
  EXPECT_EQ(Slot(12)->icon()->sprite(), S(3)) << "icon id 5: the sprite at its path";
  EXPECT_FALSE(Slot(12)->mark()->enabled());
  EXPECT_EQ(Slot(21)->icon()->sprite(), S(0)) << "side 2 shows readiness by icon";
  // Member 22 is not ready and gets the default icon. On side 2 the mark stays off even for the
  // ready member 21.
  EXPECT_EQ(Slot(22)->icon()->sprite(), S(1));
  EXPECT_FALSE(Slot(21)->mark()->enabled());
  // The template images only lend their sprites to the slots, so the board switches them off to
  // keep them from being drawn.
  for (const char* name : {TeamSlotBoard::kReadyIconPath, TeamSlotBoard::kDefaultIconPath}) {
    EXPECT_FALSE(root->transform()->Find(std::string("Board/") + name)->gameObject()->GetComponent<engine::Image>()->enabled());
  }
}

TEST_F(SlotBoard, TheModelsEventsReachTheirSlotsUntilRelease) {
  Init();
  // In these calls the last argument decides the look: on side 2 true gives the ready sprite and
  // false the default one, and on side 1 false takes the mark away.
  model->stateChanged.Invoke(22, false, true);
  EXPECT_EQ(Slot(22)->icon()->sprite(), S(0));
  model->stateChanged.Invoke(22, false, false);
  EXPECT_EQ(Slot(22)->icon()->sprite(), S(1));
  model->stateChanged.Invoke(11, true, false);
  EXPECT_FALSE(Slot(11)->mark()->enabled());
  // This event carries no member, so the board has to ask the model for the current one, here 12.
  model->currentMarked.Invoke();
  EXPECT_TRUE(Slot(12)->mark()->enabled());
  model->currentUnmarked.Invoke();
  EXPECT_FALSE(Slot(12)->mark()->enabled());
  model->iconChanged.Invoke(21, 6);
  EXPECT_EQ(Slot(21)->icon()->sprite(), S(4));
  // One icon was loaded for member 12 during Init and one by the event just above.
  EXPECT_EQ(board.LoadedCount(), 2);

  kestrel::testing::LogCapture log;
  model->iconChanged.Invoke(99, 6);
  EXPECT_EQ(log.Count(engine::LogType::Error, "member 99"), 1u);

  board.Release();
  // Still two: the event for the unknown member 99 was logged and loaded nothing that would have
  // to be released.
  EXPECT_EQ(source->released, 2) << "every loaded icon goes back";
  model->iconChanged.Invoke(21, 5);
  // Release cuts the link to the model but keeps the slots and their sprites, so the lookup still
  // works and shows icon 6.
  EXPECT_EQ(Slot(21)->icon()->sprite(), S(4));
}

TEST_F(SlotBoard, SlotOperationsProgressHighlightPlaceholderAbsenceAndTime) {
  Init();
  board.SetProgress(11, 0.456f);
  // The fraction is cut off, not rounded: 0.456 is 45.6 percent and shows as 45%.
  EXPECT_EQ(Slot(11)->label()->text(), "45%");
  board.Highlight(12);
  for (int m : {11, 12, 21, 22}) EXPECT_EQ(Slot(m)->stateA()->activeSelf(), m == 12) << m;
  // An unknown member matches no slot, so the call switches the highlight off everywhere.
  board.Highlight(99);
  for (int m : {11, 12, 21, 22}) EXPECT_FALSE(Slot(m)->stateA()->activeSelf()) << m;

  // Switched off first, to prove that setting the placeholder turns the icon on again.
  Slot(21)->SetIconEnabled(false);
  EXPECT_EQ(board.SetPlaceholder(21), Slot(21));
  EXPECT_EQ(Slot(21)->icon()->sprite(), S(2));
  EXPECT_TRUE(Slot(21)->icon()->enabled());
  EXPECT_FALSE(Slot(21)->label()->enabled());
  kestrel::testing::LogCapture log;
  EXPECT_EQ(board.SetPlaceholder(99), nullptr);
  board.SetProgress(99, 0.5f);
  // One error from each of the two calls above. The earlier highlight of 99 ran before the capture
  // began and is not part of this count.
  EXPECT_EQ(log.Count(engine::LogType::Error, "member 99"), 2u);

  board.MarkAbsent();
  EXPECT_EQ(Slot(22)->label()->text(), TeamSlotBoard::kAbsentText);
  EXPECT_FALSE(Slot(22)->icon()->enabled());
  // Member 11 is present, yet the mark it got during Init is off by now.
  EXPECT_FALSE(Slot(11)->mark()->enabled());
  EXPECT_NE(Slot(12)->label()->text(), TeamSlotBoard::kAbsentText);

  // The flag lives in the registry, and the board picks it up when it is told to refresh.
  session::RoomMemberRegistry::GetInstance().SetMemberFlag(12, true);
  board.RefreshStateB();
  for (int m : {11, 12, 21, 22}) EXPECT_EQ(Slot(m)->stateB()->activeSelf(), m == 12) << m;

  board.SetTimeText(std::chrono::seconds(3725));
  const auto time = board.list().timeLabel;
  // 3725 s are 1 h, 2 min and 5 s; the hour is dropped and the rest is padded to two digits.
  EXPECT_EQ(time->text(), "02:05") << "hours are not shown";
  board.ShowTimeText(false);
  EXPECT_FALSE(time->gameObject()->activeSelf());
}

TEST_F(SlotBoard, AMemberListedTwiceKeepsItsFirstSlot) {
  // Side 2 now starts with member 11, who already has a slot on side 1.
  model->sides[1] = {11, 22};
  kestrel::testing::LogCapture log;
  Init();
  EXPECT_EQ(log.Count(engine::LogType::Error, "listed twice"), 1u);
  EXPECT_EQ(Slot(11), board.list().left->Items()[0]);
  // The repeated entry still uses up its position: 22 lands in the second slot on the right, and
  // the first stays empty instead of being filled by the next member.
  EXPECT_EQ(Slot(22), board.list().right->Items()[1]);
  EXPECT_TRUE(Slot(11)->mark()->enabled()) << "the second listing changes nothing of the first slot";
  EXPECT_FALSE(board.list().right->Items()[0]->icon()->sprite());
}

}  // namespace
}  // namespace kestrel::ui::testing

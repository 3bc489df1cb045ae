// The loadout step: the option picker, the detail panel's option slots, bars
// and option changes, the cell panel's equip requests and strips, and the
// view applying the server's loadout messages.
#include "PrepFixture.h"

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "support/FrameDriver.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui::testing {
namespace {

/// An option record by kind, then id.
std::shared_ptr<net::LobbyRecord103> Opt(int64_t kind, int64_t id) { return Option(id, kind); }

/// Rifle 1001 (sight 3601 and grip 3605 on) and shotgun 1004 equipped as type 1; pistol 1003 as type 2;
/// items 31 (type 3) and 41 of 41 and 42 (type 4).
std::shared_ptr<net::Lobby1023Request> Loadout() {
  // The fields come in pairs, the equipped id and then what is available, but not in the order of
  // the types: 0 and 1 are type 1, 2 and 3 type 2, 4 and 5 type 4, 6 and 7 type 3. Each call
  // builds a new message, so a test may alter its own.
  auto m = std::make_shared<net::Lobby1023Request>();
  m->SetField0(1001);
  m->SetField1({Weapon(1001, {Opt(0, 3601), Opt(2, 3605)}), Weapon(1004, {})});
  m->SetField2(1003);
  m->SetField3({Weapon(1003, {})});
  m->SetField4(41);
  m->SetField5({41, 42});
  m->SetField6(31);
  m->SetField7({31});
  return m;
}

// `part` is the server's number and not the type: part 0, used below, changes the type 1 weapon.
std::shared_ptr<net::Lobby1025Request> Change(bool accepted, int64_t part, int64_t id) {
  auto m = std::make_shared<net::Lobby1025Request>();
  m->SetField0(accepted);
  m->SetField1(part);
  m->SetField2(id);
  return m;
}

class LoadoutTest : public PrepTest {
 protected:
  // The match has to be in place before the view opens, and command 100 gives the view the state
  // that later messages are applied to.
  LoadoutTest() {
    SetMatch(1, 10, 1, {{kLocal, 255}});
    state = std::make_shared<MatchPrepState>();
    view = kestrel::testing::OpenViewById<LoadoutStepView>(43, 0);
    Send({100, state});
    controller = engine::AnimatorController::Create("detail");
    const int layer = controller->AddLayer("Base");
    // Two named states are enough, as the tests only ask whether the panel's opening was played.
    for (const char* s : {OptionStates::kRest, OptionStates::kOpen}) controller->AddState(layer, s);
    detailAnimator = Child(view, LoadoutStepView::kDetailPath)->AddComponent<engine::Animator>();
    detailAnimator->SetRuntimeAnimatorController(engine::Ref<engine::RuntimeAnimatorController>(controller.get()));
  }
  // This capture is never looked at. A test that checks the log calls SendToView itself under its
  // own capture.
  void Send(const ViewArgs& args) {
    kestrel::testing::LogCapture quiet;
    views.SendToView<LoadoutStepView>(args);
  }
  /// The detail panel's animator state after a frame.
  bool DetailOpened() {
    // An update of zero length lets a requested state take effect without moving time on.
    detailAnimator->Update(0);
    return detailAnimator->GetCurrentAnimatorStateInfo(0).IsName(OptionStates::kOpen);
  }
  // After this, DetailOpened is true only if the opening has been played again.
  void ResetDetailState() {
    detailAnimator->CrossFade(OptionStates::kRest, 0, 0);
    detailAnimator->Update(0);
  }
  // `i` is the position in the type's list as sent by the server, not an id: for type 1, 0 is the
  // rifle and 1 the shotgun.
  LoadoutCell& CellOf(int type, int i) { return *view->cells()->group(type)[static_cast<size_t>(i)]; }
  // Unused slot items stay in the list and are only hidden, so they have to be skipped.
  std::vector<int> SlotKinds(const std::vector<std::unique_ptr<OptionItem>>& slots) {
    std::vector<int> kinds;
    for (const auto& s : slots) {
      if (s->visible()) kinds.push_back(s->kind());
    }
    return kinds;
  }

  std::shared_ptr<MatchPrepState> state;
  LoadoutStepView* view = nullptr;
  // Kept here because the animator is given only a Ref made from the raw pointer.
  std::shared_ptr<engine::AnimatorController> controller;
  engine::Ref<engine::Animator> detailAnimator;
};

TEST_F(LoadoutTest, ThePickersNoOptionEntryConfirmsNone) {
  OptionPicker& picker = *view->picker();
  std::vector<std::pair<int, int>> chosen;
  // -1 stands for no option. The picker puts its own "none" entry at item 0 and the ids after it,
  // so two ids fill items 0 to 2 and item 3 stays hidden.
  picker.Open(-1, 0, {3601, 3602}, [&](int id, int kind) { chosen.emplace_back(id, kind); });
  ASSERT_TRUE(picker.items()[0]->visible());
  EXPECT_TRUE(picker.items()[0]->selected());
  EXPECT_EQ(picker.items()[0]->name()->text(), "No Sight");
  EXPECT_EQ(picker.items()[1]->name()->text(), "Red dot");
  EXPECT_FALSE(picker.items()[3]->visible());
  EXPECT_EQ(picker.kindTitle()->text(), "Sight");
  Click(Child(view, "Picker/Content/Confirm"));
  // The callback gets the id first and the kind second.
  EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{-1, 0}}));

  // 3605 is not among the offered ids, which can happen when the equipped option is no longer
  // listed. No item may look selected then.
  picker.Open(3605, 1, {3602}, [&](int id, int kind) { chosen.emplace_back(id, kind); });
  for (const auto& item : picker.items()) EXPECT_FALSE(item->selected()) << "an unlisted option selects nothing";
  EXPECT_EQ(picker.selectedName()->text(), LanguageManager::GetInstance().GetText(53605)) << "but its name shows";
  Click(Child(view, "Picker/Content/Items/Option1"));
  // A click on an item only moves the picker's current value. The callback waits for Confirm, so
  // closing drops the pick.
  EXPECT_EQ(picker.currentValue(), 3602);
  EXPECT_TRUE(picker.items()[1]->selected());
  Click(Child(view, "Picker/Content/Close"));
  EXPECT_EQ(chosen.size(), 1u) << "closing calls nothing back";

  // This goes past Open and sets an item directly, to show that id 0 is treated as "none" just
  // like -1.
  OptionItem& none = *picker.items()[2];
  none.Set(0, 2);
  none.Refresh(true);
  EXPECT_EQ(none.name()->text(), "No Grip") << "0 is no option too";
  EXPECT_EQ(none.icon()->spriteName(), std::string(OptionItem::kIconPrefix) + "icon_none");
}

TEST_F(LoadoutTest, TheDetailPanelFillsTheKindsAWeaponOffersAndLiftsItsBars) {
  Send({0, Loadout()});
  LoadoutDetailPanel& detail = *view->detail();
  EXPECT_EQ(detail.name()->text(), "Rifle");
  EXPECT_EQ(detail.classText()->text(), "Assault");
  // Only the kinds the weapon offers get a slot, packed from the left: here kinds 0 and 2 take
  // slots 0 and 1.
  EXPECT_EQ(SlotKinds(detail.optionSlots()), (std::vector<int>{0, 2}));
  EXPECT_TRUE(detail.optionSlots()[0]->marked());
  EXPECT_TRUE(detail.header()->activeSelf());

  // The selection is written straight into the state, so the panel has to be told to redraw.
  state->loadout.selectedId = 1004;
  detail.Refresh();
  EXPECT_EQ(SlotKinds(detail.optionSlots()), (std::vector<int>{1, 3})) << "kinds 1 and 3 fill slots 0 and 1";
  // The shotgun came with an empty option list, so its slots appear but carry no mark.
  EXPECT_FALSE(detail.optionSlots()[0]->marked()) << "no entry record: none equipped";

  state->loadout.selectedType = 2;
  state->loadout.selectedId = 1003;
  detail.Refresh();
  // The pistol offers no options at all, so the slot part gives way to the empty display.
  EXPECT_FALSE(detail.slotPart()->activeSelf());
  EXPECT_TRUE(detail.emptySlots()->activeSelf());
  EXPECT_FALSE(detail.bar(0).rect->gameObject()->activeSelf()) << "a two-element column 13 plays no first bar";
  EXPECT_FALSE(detail.bar(1).rect->gameObject()->activeSelf());
  EXPECT_TRUE(detail.bar(2).rect->gameObject()->activeSelf());
  // Hidden bars leave no gap. With bars 0 and 1 gone, bar 2 takes the first place at height 100
  // and bar 3 the next, 30 lower.
  EXPECT_EQ(detail.bar(2).rect->anchoredPosition(), (engine::Vector2{10, 100})) << "moved up to the first place";
  EXPECT_EQ(detail.bar(3).rect->anchoredPosition(), (engine::Vector2{10, 70}));
  EXPECT_EQ(detail.bar(3).roll->target(), 25);

  state->loadout.selectedType = 4;
  state->loadout.selectedId = 41;
  detail.Refresh();
  EXPECT_EQ(detail.name()->text(), "Kit");
  // Items are not weapons: the name is still shown, but the stats part is hidden.
  EXPECT_FALSE(detail.stats()->activeSelf());
}

TEST_F(LoadoutTest, OptionChangesKeepKindZeroAndAnUnchangedChoiceSendsNothing) {
  Connect();
  Send({0, Loadout()});
  const LoadoutRecord& r = state->loadout;
  // The last argument is the option now equipped. It equals the new one here, so no request goes
  // out and the first one sent belongs to the next call.
  SendOptionChange(r, 1, 1001, 3601, 0, 3601);  // the option already equipped
  SendOptionChange(r, 1, 1001, -1, 0, 3601);
  SendOptionChange(r, 1, 2000, -1, 0, 7);  // a weapon without an entry
  SendOptionChange(r, 1, 1004, 3602, 1, -1);
  {
    kestrel::testing::LogCapture log;
    // Type 3 is refused with one error and no request, which is why only three are expected below.
    SendOptionChange(r, 3, 31, 1, 0, -1);
    EXPECT_EQ(log.Errors(), 1u) << "items have no options";
  }
  const auto sent = Sent(3);
  ASSERT_EQ(Tags(sent), (std::vector<int>{1024, 1024, 1024}));
  // Gives (kind, id) pairs, although the record itself holds the id in field 0 and the kind in
  // field 1.
  auto records = [](const peers::LobbyPeer::Request& req) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const auto& o : Body<net::Lobby1024Request>(req).GetField2()) out.emplace_back(o->GetField1(), o->GetField0());
    return out;
  };
  using Pairs = std::vector<std::pair<int64_t, int64_t>>;
  EXPECT_EQ(Body<net::Lobby1024Request>(sent[0]).GetField1(), 1001);
  // Taking off the sight drops the kind 0 record and keeps the grip. As each list sent must hold a
  // record of kind 0, one with id 0 is added at the end.
  EXPECT_EQ(records(sent[0]), (Pairs{{2, 3605}, {0, 0}}));
  // An unknown weapon has no records to carry over, so only the added kind 0 record is left.
  EXPECT_EQ(records(sent[1]), (Pairs{{0, 0}}));
  // The shotgun had no options: the new one of kind 1 comes first, then the added kind 0 record.
  EXPECT_EQ(records(sent[2]), (Pairs{{1, 3602}, {0, 0}}));
  EXPECT_EQ(Body<net::Lobby1024Request>(sent[2]).GetField0(), 0);

  // Through the detail panel's slot and the picker: the sight taken off.
  view->detail()->OnOptionSlotClicked(*view->detail()->optionSlots()[0]);
  // The picker starts from the option in the clicked slot, so confirming without a new pick would
  // change nothing.
  EXPECT_EQ(view->picker()->currentValue(), 3601);
  Click(Child(view, "Picker/Content/Items/Option0"));
  Click(Child(view, "Picker/Content/Confirm"));
  // Sent counts from the start of the test, so the new request is the fourth, at index 3.
  const auto picked = Sent(4);
  ASSERT_EQ(picked.size(), 4u);
  EXPECT_EQ(records(picked[3]), (Pairs{{2, 3605}, {0, 0}}));

  // A kind the weapon has no record of, beside records of other kinds: the choice is added, not lost.
  SendOptionChange(r, 1, 1001, 3602, 1, -1);
  const auto added = Sent(5);
  ASSERT_EQ(added.size(), 5u);
  // The records in place keep their order and the new one goes last. 3601 is still there because
  // the earlier requests did not touch the local state, and with it present no kind 0 record has
  // to be added.
  EXPECT_EQ(records(added[4]), (Pairs{{0, 3601}, {2, 3605}, {1, 3602}}));
}

TEST_F(LoadoutTest, CellsEquipThroughTheServerAndTheEquippedCellSelectsLocally) {
  Connect();
  Send({0, Loadout()});
  LoadoutCellPanel& cells = *view->cells();
  LoadoutCell& rifle = CellOf(1, 0);
  EXPECT_TRUE(rifle.equipped());
  EXPECT_TRUE(rifle.selected());
  // The equipped weapon is drawn at full strength and the other one faded to 0.35.
  EXPECT_EQ(rifle.group()->alpha(), 1);
  EXPECT_EQ(CellOf(1, 1).group()->alpha(), 0.35f);
  ASSERT_NE(rifle.strip(), nullptr);
  EXPECT_TRUE(rifle.strip()->gameObject()->activeSelf());
  EXPECT_EQ(SlotKinds(rifle.strip()->optionSlots()), (std::vector<int>{0, 2}));
  EXPECT_TRUE(CellOf(2, 0).equipped());
  EXPECT_EQ(CellOf(2, 0).strip(), nullptr) << "type-2 cells carry no strip";
  EXPECT_TRUE(cells.type3Header()->activeSelf()) << "type 3 has items";

  view->detail()->name()->SetText("untouched");
  // The cell's clickable object is the parent of its name text. The cell is equipped already, so
  // the click only moves the selection and needs no server.
  Click(CellOf(3, 0).name()->gameObject()->transform()->parent()->gameObject());  // another equipped cell
  EXPECT_EQ(state->loadout.selectedType, 3);
  EXPECT_EQ(view->detail()->name()->text(), "Grenades");
  EXPECT_FALSE(rifle.selected());
  // The marker text shows whether the detail panel was redrawn: clicking the cell that is selected
  // already must leave it.
  view->detail()->name()->SetText("untouched");
  cells.OnCellClicked(CellOf(3, 0));  // the selected equipped cell
  EXPECT_EQ(view->detail()->name()->text(), "untouched");

  cells.OnCellClicked(CellOf(4, 1));   // item 42, not equipped
  cells.OnCellClicked(CellOf(1, 1));   // shotgun 1004, not equipped
  // Two requests in all also proves that the two clicks on the equipped cell sent none.
  const auto sent = Sent(2);
  ASSERT_EQ(Tags(sent), (std::vector<int>{1024, 1024}));
  const auto& item = Body<net::Lobby1024Request>(sent[0]);
  // Field 0 is the server's part number: 2 for a type 4 item, while the type 1 weapon below gives
  // 0.
  EXPECT_EQ(item.GetField0(), 2);
  EXPECT_EQ(item.GetField1(), 42);
  // An item has no options, yet its request still carries the one kind 0 record with id 0.
  ASSERT_EQ(item.GetField2().size(), 1u);
  EXPECT_EQ(item.GetField2()[0]->GetField0(), 0);
  EXPECT_EQ(Body<net::Lobby1024Request>(sent[1]).GetField0(), 0);
  EXPECT_EQ(state->loadout.type1Id, 1001) << "nothing changes before the answer";
}

TEST_F(LoadoutTest, TheViewRedrawsOnlyWhileVisibleAndReplaysTheDetailOnlyForANewSelection) {
  // The portrait stays off until a loadout arrives, so an empty image is never drawn.
  EXPECT_FALSE(view->portrait()->GetImage()->enabled());
  Send({0, Loadout()});
  EXPECT_TRUE(view->portrait()->GetImage()->enabled());
  // The first loadout counts as a new selection and plays the opening. It is reset so that the
  // next checks see only later plays.
  EXPECT_TRUE(DetailOpened());
  ResetDetailState();

  Send({1, Change(false, 0, 1004)});
  EXPECT_EQ(state->loadout.selectedId, 1001) << "a refused change changes nothing";
  Send({1, Change(true, 0, 1001)});
  EXPECT_FALSE(DetailOpened()) << "re-selecting the shown weapon replays nothing";
  // 1004 differs from the weapon shown, so this accepted change both equips it and plays the
  // opening again.
  Send({1, Change(true, 0, 1004)});
  EXPECT_TRUE(DetailOpened());
  EXPECT_TRUE(CellOf(1, 1).equipped());

  views.Hide<LoadoutStepView>();
  auto other = Loadout();
  other->SetField0(1004);
  // The marker in a cell would be overwritten by any redraw of the hidden view.
  CellOf(1, 0).name()->SetText("kept");
  Send({0, other});
  EXPECT_EQ(state->loadout.type1Id, 1004) << "the state follows while hidden";
  EXPECT_EQ(CellOf(1, 0).name()->text(), "kept") << "but nothing is drawn";

  auto empty = Loadout();
  // Both items are marked as not equipped, while their lists still have entries. This is logged,
  // but the weapon cells must still be drawn.
  empty->SetField4(-1);
  empty->SetField6(-1);
  // The view was hidden above and draws only while visible, so it has to be open before the next
  // message.
  views.Open<LoadoutStepView>(0, std::any());
  kestrel::testing::LogCapture log;
  views.SendToView<LoadoutStepView>({0, empty});
  EXPECT_TRUE(log.Contains("neither")) << log.Dump();
  EXPECT_TRUE(CellOf(1, 0).visible()) << "the rest is still drawn";
}

TEST(StatRollBarTest, ABarRollsToItsTargetAndAgainFromWhereItStands) {
  kestrel::testing::FrameDriver frames;
  frames.NewPlayer();
  Go go = Under(nullptr, "Bar");
  With<engine::Image>(go, StatRollBar::kFillPath);
  With<engine::Text>(go, StatRollBar::kValuePath);
  auto bar = go->AddComponent<StatRollBar>();
  frames.Frame();
  bar->Play(40, 80);
  // The limit of 20 frames turns a roll that never ends into a failed check and not an endless
  // loop.
  for (int i = 0; i < 20 && bar->running(); ++i) frames.Frame();
  EXPECT_FALSE(bar->running());
  EXPECT_EQ(bar->current(), 40);
  EXPECT_EQ(go->transform()->Find("Value")->gameObject()->GetComponent<engine::Text>()->text(), "40");
  // The fill is the value over the maximum: 40 of 80 gives 0.5.
  EXPECT_EQ(go->transform()->Find("Fill")->gameObject()->GetComponent<engine::Image>()->fillAmount(), 0.5f);
  // A second Play starts from the 40 already reached. One frame later the value must lie above 40
  // and at most at 60; a start from 0 would still be below.
  bar->Play(60, 80);
  frames.Frame();
  EXPECT_GT(bar->current(), 40) << "from the value reached, not from 0";
  EXPECT_LE(bar->current(), 60);
  engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::ui::testing

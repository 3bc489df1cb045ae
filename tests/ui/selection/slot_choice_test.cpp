// The slot step: markers with the slot names, the map model's cells and
// highlights, the move requests, and the cells' portraits and highlights.
#include "PrepFixture.h"

#include "config/tables/map_tables.gen.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui::testing {
namespace {

// Builds message 1019, the server's word that a player moved: field 0 is the player, field 1 the
// slot. The view's own clicks send request 1018 instead and wait for this.
std::shared_ptr<net::Lobby1019Request> Move(int64_t player, int64_t slot) {
  auto m = std::make_shared<net::Lobby1019Request>();
  m->SetField0(player);
  m->SetField1(slot);
  return m;
}

class SlotChoiceTest : public PrepTest {
 protected:
  // Builds the state from the current match the way the preparation screen does, then opens the
  // slot step and hands it over with message 100. The fixture keeps its own reference, so tests
  // can look at what the view changes in it.
  SlotAssignView& Show(int sideKind, std::vector<std::pair<int, int>> members) {
    SetMatch(1, 10, sideKind, std::move(members));
    auto& holder = battle::CurrentObjectHolder::GetInstance();
    state = MatchPrepView::BuildState(*holder.GetCurrent(), holder.GetReport().get());
    kestrel::testing::OpenViewById<SlotAssignView>(46, 0);
    Send({100, state});
    return *views.GetView<SlotAssignView>();
  }
  void Send(const ViewArgs& args) {
    kestrel::testing::LogCapture quiet;
    views.SendToView<SlotAssignView>(args);
  }
  // Also false for an object that was not found, so a marker may be either hidden or absent.
  static bool Active(const Go& go) { return go && go->activeSelf(); }
  Go Marker(SlotAssignView& view, int i) {
    return Child(&view, std::string(SlotAssignView::kMarkersPath) + "/" + SlotAssignView::kMarkerPrefix + std::to_string(i));
  }
  // Lists the highlights in the order the grid holds them, slot 0 first; {false, true} means that
  // slot 1 alone is lit.
  std::vector<bool> Highlights(SlotAssignView& view) {
    std::vector<bool> on;
    for (auto& [slot, h] : view.grid()->highlights()) on.push_back(h->activeSelf());
    return on;
  }
  std::shared_ptr<MatchPrepState> state;
};

TEST_F(SlotChoiceTest, SideOneMarkersStartWithTheAnySlotWhichTheGridSkips) {
  Connect();
  SlotAssignView& view = Show(1, {{kLocal, 255}, {kOther, 0}});
  ASSERT_EQ(view.markers().size(), 3u);
  EXPECT_EQ(view.markers()[0]->label()->text(), "ANY");
  // Markers show the names in capitals, while the grid's cells keep "Dock".
  EXPECT_EQ(view.markers()[1]->label()->text(), "DOCK");
  EXPECT_FALSE(Active(Marker(view, 3)));
  EXPECT_FALSE(Active(Marker(view, 4)));
  EXPECT_TRUE(view.markers()[0]->selected()) << "the local player's slot";
  EXPECT_EQ(view.title()->text(), "Pick a start");

  ASSERT_NE(view.grid(), nullptr);
  // The any-slot has a marker but no cell. Cell i therefore stands for slot i, whereas marker i
  // stands for slot i - 1.
  ASSERT_EQ(view.grid()->cells().size(), 2u);
  EXPECT_EQ(view.grid()->cells()[0]->entry()->slotIndex, 0);
  EXPECT_TRUE(view.model()->transform()->Find("2")->gameObject()->activeSelf()) << "side 1 leaves later children";
  EXPECT_EQ(Highlights(view), (std::vector<bool>{true, true})) << "the any-slot highlights every slot";

  Click(Marker(view, 0)->transform()->Find("Graphic")->gameObject());  // one's own slot
  // Marker 1 asks for slot 0 and cell 1 for slot 1. The click on marker 0 before them sends
  // nothing, so two requests are expected.
  Click(Marker(view, 1)->transform()->Find("Graphic")->gameObject());
  Click(view.grid()->cells()[1]->gameObject());
  const auto sent = Sent(2);
  ASSERT_EQ(Tags(sent), (std::vector<int>{1018, 1018}));
  EXPECT_EQ(Body<net::Lobby1018Request>(sent[0]).GetField0(), 0);
  EXPECT_EQ(Body<net::Lobby1018Request>(sent[1]).GetField0(), 1);
}

TEST_F(SlotChoiceTest, MovesFollowTheServerAndOnlyTheLocalPlayerMovesTheHighlights) {
  SlotAssignView& view = Show(1, {{kLocal, 255}, {kOther, 0}});
  // The member moves to slot 1 in the state, at entries[2], but the highlights follow the local
  // player, who is still on the any-slot.
  Send({0, Move(kOther, 1)});
  EXPECT_EQ(Highlights(view), (std::vector<bool>{true, true}));
  EXPECT_EQ(state->slots.entries[2]->members.size(), 1u);
  Send({0, Move(kLocal, 1)});
  EXPECT_EQ(Highlights(view), (std::vector<bool>{false, true}));
  EXPECT_TRUE(view.markers()[2]->selected());
  EXPECT_FALSE(view.markers()[0]->selected());
  EXPECT_EQ(view.mapLabel()->image()->spriteName(), "ui/maps/depot/depot_south");
  EXPECT_TRUE(view.mapLabel()->image()->GetImage()) << "the map picture has an image to show the name on";

  auto side = std::make_shared<net::LobbyRecord105>();
  auto back = std::make_shared<net::LobbyRecord108>();
  back->SetField0(kLocal);
  back->SetField3(0);
  side->SetField3({back});
  // Message 2 carries a whole side record. Its member names slot 0, so the local player goes from
  // marker 2 to marker 1.
  Send({2, side});
  EXPECT_TRUE(view.markers()[1]->selected()) << "a side record moves its members";

  kestrel::testing::LogCapture log;
  views.SendToView<SlotAssignView>({0, Move(9999, 0)});
  views.SendToView<SlotAssignView>({0, std::string("not a move")});
  EXPECT_EQ(log.Errors(), 2u) << "an unknown player and a payload of another type are logged";
}

TEST_F(SlotChoiceTest, ASecondShowBuildsNothingAndHideClearsTheGrid) {
  SlotAssignView& view = Show(1, {{kLocal, 0}});
  // Kept to show that the second message 100 reuses the model: it must be the same object, with no
  // further asset load.
  const Go model = view.model();
  const int loads = assets->loads;
  // Message 101 is the hide: highlights and cells go dark, while the model and the markers stay
  // built for the next show.
  Send({101});
  EXPECT_EQ(Highlights(view), (std::vector<bool>{false, false}));
  for (const auto& cell : view.grid()->cells()) EXPECT_FALSE(cell->gameObject()->activeSelf());
  Send({100, state});
  EXPECT_TRUE(view.model() == model);
  EXPECT_EQ(assets->loads, loads);
  EXPECT_EQ(view.markers().size(), 3u);
  EXPECT_EQ(Highlights(view), (std::vector<bool>{true, false})) << "the local slot again";
  for (const auto& cell : view.grid()->cells()) EXPECT_TRUE(cell->gameObject()->activeSelf());
}

// Two matches in a row: the second match's state replaces the first, which is
// then freed; the grid must read the second one's slots (ASan catches a grid
// left on the first).
TEST_F(SlotChoiceTest, ASecondMatchsStateRebuildsTheGridOverItsOwnSlots) {
  SlotAssignView& view = Show(1, {{kLocal, 255}, {kOther, 0}});
  Send({101});
  // A weak pointer, so that the test does not keep the first state alive. It expires once both the
  // fixture's member and the view have moved to the second state.
  std::weak_ptr<MatchPrepState> first = state;
  SetMatch(1, 10, 1, {{kLocal, 0}, {kOther, 1}});
  auto& holder = battle::CurrentObjectHolder::GetInstance();
  state = MatchPrepView::BuildState(*holder.GetCurrent(), holder.GetReport().get());
  Send({100, state});
  EXPECT_TRUE(first.expired()) << "nothing keeps the first match's state";
  EXPECT_EQ(view.state(), state);
  EXPECT_EQ(Highlights(view), (std::vector<bool>{true, false})) << "the local slot of the second match";
  // Moves the player within the second state; a cell still tied to the first would not follow.
  Send({0, Move(kLocal, 1)});
  EXPECT_EQ(Highlights(view), (std::vector<bool>{false, true}));
}

TEST_F(SlotChoiceTest, ThreeSideTwoSlotsShowThreeMarkersAndOnlyTheLocalCell) {
  // Fifteen layout values give side 2 three slots. There is no any-slot entry on this side, so
  // marker i stands for slot i.
  config::ConfigTables::GetConfigTable54()->GetRow(10)->SetGroupLayoutB(config::IntArray(std::vector<int32_t>(15, 0)));
  config::ConfigTables::GetConfigTable54()->GetRow(10)->SetGroupAreasB(config::IntArray({5301, 5303, 5302}));
  Go wide = MapModel(4);
  // Registered before Show, because the view loads the model while it is being shown.
  assets->assets[std::string(SlotAssignView::kModelFolder) + "panels/solo_depot_b"] = engine::Ref<engine::Object>(wide.get());
  SlotAssignView& view = Show(2, {{kLocal, 1}, {kOther, 2}});
  EXPECT_EQ(view.markers().size(), 3u);
  EXPECT_FALSE(Active(Marker(view, 3)));
  EXPECT_FALSE(Active(Marker(view, 4)));
  EXPECT_TRUE(view.markers()[0]->locked()) << "mode 1 gives side 2 no choice";
  EXPECT_FALSE(view.markers()[1]->locked()) << "one's own slot";
  EXPECT_EQ(view.title()->text(), "Locked");
  // Side 2 hides the model's children beyond its three slots, where side 1 leaves them visible.
  EXPECT_FALSE(view.model()->transform()->Find("3")->gameObject()->activeSelf());
  ASSERT_EQ(view.grid()->cells().size(), 3u);
  // All three cells are built, but on side 2 only the one with the local player's slot 1 is shown.
  EXPECT_FALSE(view.grid()->cells()[0]->gameObject()->activeSelf());
  EXPECT_TRUE(view.grid()->cells()[1]->gameObject()->activeSelf());
  EXPECT_FALSE(view.grid()->cells()[2]->gameObject()->activeSelf());
  engine::Object::DestroyImmediate(wide.get());
}

TEST_F(SlotChoiceTest, AMissingModelLeavesTheMarkersWorking) {
  assets->assets.clear();
  // The steps of Show are repeated here because its Send has a LogCapture of its own, and this
  // test needs to read the error.
  kestrel::testing::LogCapture log;
  SetMatch(1, 10, 1, {{kLocal, 255}});
  auto& holder = battle::CurrentObjectHolder::GetInstance();
  state = MatchPrepView::BuildState(*holder.GetCurrent(), holder.GetReport().get());
  kestrel::testing::OpenViewById<SlotAssignView>(46, 0);
  views.SendToView<SlotAssignView>({100, state});
  SlotAssignView& view = *views.GetView<SlotAssignView>();
  EXPECT_EQ(view.grid(), nullptr);
  EXPECT_EQ(view.markers().size(), 3u);
  EXPECT_TRUE(log.Contains("map model")) << log.Dump();
}

// Exercises SlotGridCell on its own, without a view or a match: Entry supplies the slot data and
// cellObject the objects the cell works on.
class SlotCellTest : public PrepTest {
 protected:
  std::shared_ptr<SlotEntry> Entry(int side, int slot, std::vector<int> characters) {
    auto e = std::make_shared<SlotEntry>();
    e->sideKind = side;
    e->mapId = 10;
    e->slotIndex = slot;
    for (int c : characters) {
      auto m = std::make_shared<SlotMember>();
      m->characterId = c;
      e->AddMember(m);
    }
    return e;
  }
  Go cellObject = SlotCell(nullptr, "Cell");
  ~SlotCellTest() override { engine::Object::DestroyImmediate(cellObject.get()); }
  engine::Ref<engine::RectTransform> Root() { return engine::RectTransform::Of(cellObject); }
};

TEST_F(SlotCellTest, MembersSitInCentredRowsOfThree) {
  auto entry = Entry(1, 0, {1, 0, 1, 1});
  kestrel::testing::LogCapture quiet;
  SlotGridCell cell(entry, Root(), 1, 1);
  EXPECT_EQ(cell.name()->text(), "Dock");
  // Four members fill one row of three at x -45, 0 and 45. The fourth starts a second row 55 lower
  // and is centred there at x 0.
  cell.LayoutMembers();
  const float w = 45, h = 55;
  const std::vector<engine::Vector3> places{{-w, 0, 0}, {0, 0, 0}, {w, 0, 0}, {0, -h, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cell.icon(i).rect()->gameObject()->transform()->localPosition(), places[static_cast<size_t>(i)]) << i;
  }
  EXPECT_FALSE(cell.icon(4).rect()->gameObject()->activeSelf());
  EXPECT_EQ(entry->members[1]->characterId, -1) << "character 0 is written back as none";
  EXPECT_EQ(cell.icon(1).icon()->spriteName(), SlotIconCell::kDefaultSprite);

  // The cell shares the entry and reads its members again on each layout. Two members are centred
  // as a pair, half a width either side of 0, at -22.5 and 22.5.
  entry->members.resize(2);
  cell.LayoutMembers();
  EXPECT_EQ(cell.icon(0).rect()->gameObject()->transform()->localPosition(), (engine::Vector3{-w / 2, 0, 0}));
  EXPECT_EQ(cell.icon(1).rect()->gameObject()->transform()->localPosition(), (engine::Vector3{w / 2, 0, 0}));
}

TEST_F(SlotCellTest, PairedCellsKeepTheirSecondImagesWhiteAndSideTwoShowsOnlyTheLocalSlot) {
  kestrel::testing::LogCapture quiet;
  SlotGridCell paired(Entry(2, 1, {1}), Root(), 4, 2);
  EXPECT_TRUE(paired.paired());
  EXPECT_EQ(paired.secondName()->text(), "Vault") << "area pairs 2 and 3";
  // Switching on and off again makes the grey of image A the result of SetHighlight and not a
  // starting colour; image C stays white through both.
  paired.SetHighlight(true);
  paired.SetHighlight(false);
  EXPECT_EQ(paired.image('A')->color(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(paired.image('C')->color(), (engine::Color{1, 1, 1, 1}));
  // Turned off by hand, because a portrait layout in SetLocalSlot would turn it on again for the
  // entry's one member.
  paired.icon(0).SetActive(false);
  paired.SetLocalSlot(1);
  EXPECT_FALSE(paired.icon(0).rect()->gameObject()->activeSelf()) << "paired cells lay out no portraits";
  EXPECT_TRUE(paired.highlighted());
  // The cell's slot is 1, so with the local player in slot 0 the whole cell is hidden on side 2.
  paired.SetLocalSlot(0);
  EXPECT_FALSE(paired.gameObject()->activeSelf());

  Go other = SlotCell(nullptr, "Other");
  SlotGridCell beyond(Entry(1, 7, {}), engine::RectTransform::Of(other), 1, 1);
  EXPECT_EQ(beyond.name()->text(), "") << "a slot beyond the map's names shows none";
  engine::Object::DestroyImmediate(other.get());
}

}  // namespace
}  // namespace kestrel::ui::testing

/*
 * Checks the table that ties view ids to view classes and prefabs. Install fills the shared
 * ViewTypeMap, which is then queried in both directions, from id to class and back. The first test
 * walks the whole id range and its edges, the second checks the constants that other code uses to
 * name a view. Both clear the map before and after, so neither depends on bindings left by another
 * test.
 */
#include "app/boot/ViewIdTable.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/LobbyPushHub.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/MatchSummaryView.h"
#include "ui/ViewIds.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::app {
namespace {

TEST(ViewIdTableTest, EveryIdHasAClassOfItsOwnAndTheConstantsCountFromNone) {
  // The list starts at None, which is -1, so position 0 holds -1 and position 1 holds id 0.
  for (size_t k = 0; k < ui::ViewIds::All.size(); ++k) EXPECT_EQ(ui::ViewIds::All[k], static_cast<int>(k) - 1);
  EXPECT_EQ(ui::ViewIds::All.front(), ui::ViewIds::None);

  ui::ViewTypeMap::Clear();
  EXPECT_EQ(ViewIdTable::Install(), 0);
  EXPECT_EQ(ViewIdTable::Install(), 0);  // again as it is: nothing changes
  std::set<std::type_index> classes;
  for (int id = 0; id <= 47; ++id) {
    auto type = ui::ViewTypeMap::GetType(id);
    // Must stop the test here, since the next lines dereference type.
    ASSERT_TRUE(type) << id;
    classes.insert(*type);
    EXPECT_EQ(ui::ViewTypeMap::GetId(*type), id);
    // Every bound class can be opened: the view manager knows it with its prefab.
    EXPECT_TRUE(ui::ViewManager::GetInstance().IsViewType(*type)) << id;
    EXPECT_FALSE(ViewIdTable::PrefabOf(id).empty()) << id;
  }
  // Ids 0 to 47 are 48 ids; two of them sharing a class would make the set smaller.
  EXPECT_EQ(classes.size(), 48u);
  EXPECT_FALSE(ui::ViewTypeMap::GetType(-1));
  EXPECT_FALSE(ui::ViewTypeMap::GetType(48));
  EXPECT_EQ(ui::ViewTypeMap::GetId(typeid(ui::BaseView)), ui::ViewTypeMap::kAbsent);
  EXPECT_TRUE(ViewIdTable::PrefabOf(48).empty());
  ui::ViewTypeMap::Clear();
}

// The ids the match flow sends to are the built preparation views, not stand-ins.
TEST(ViewIdTableTest, TheMatchFlowsViewIdsAreTheBuiltPreparationViews) {
  using battle::CurrentObjectHolder;
  using battle::LobbyPushHub;
  ui::ViewTypeMap::Clear();
  ViewIdTable::Install();
  // Several constants lead to one class: kPrepView, kRoomView and MatchPrepView::kViewId all have
  // to open MatchPrepView.
  const std::pair<int, std::type_index> expected[] = {
      {LobbyPushHub::kPrepView, typeid(ui::MatchPrepView)},
      {LobbyPushHub::kRosterView, typeid(ui::MatchRosterView)},
      {LobbyPushHub::kSlotView, typeid(ui::SlotAssignView)},
      {LobbyPushHub::kLoadoutView, typeid(ui::LoadoutStepView)},
      {LobbyPushHub::kReadyView, typeid(ui::MatchReadyView)},
      {LobbyPushHub::kCharacterView, typeid(ui::CharacterSelectView)},
      {CurrentObjectHolder::kRoomView, typeid(ui::MatchPrepView)},
      {CurrentObjectHolder::kMatchViewA, typeid(ui::MatchReadyView)},
      {CurrentObjectHolder::kMatchViewB, typeid(ui::MatchRosterView)},
      {ui::MatchPrepView::kViewId, typeid(ui::MatchPrepView)},
      {ui::MatchSummaryView::kViewId, typeid(ui::MatchSummaryView)},
  };
  for (const auto& [id, type] : expected) {
    // Comparing optionals lets an unbound id fail with its number instead of dereferencing an
    // empty result.
    EXPECT_EQ(ui::ViewTypeMap::GetType(id), std::optional<std::type_index>(type)) << id;
  }
  ui::ViewTypeMap::Clear();
}

}  // namespace
}  // namespace kestrel::app

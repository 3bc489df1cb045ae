#include "app/boot/ViewIdTable.h"

#include <array>
#include <utility>

#include "ui/ViewCommands.h"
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

constexpr int kIds = ui::ViewTypeMap::kLastId - ui::ViewTypeMap::kFirstId + 1;

template <size_t... I>
std::array<std::type_index, kIds> PendingTypes(std::index_sequence<I...>) {
  return {std::type_index(typeid(PendingView<static_cast<int>(I)>))...};
}

const std::array<std::type_index, kIds>& Pending() {
  static const auto types = PendingTypes(std::make_index_sequence<kIds>());
  return types;
}

struct Built {
  int id;
  std::type_index type;
};

// The screens that are built, by id: the match summary, the match preparation
// screen, its four steps and its roster.
const std::array<Built, 7>& BuiltViews() {
  static const std::array<Built, 7> views{{
      {ui::MatchSummaryView::kViewId, typeid(ui::MatchSummaryView)},
      {8, typeid(ui::CharacterSelectView)},
      {42, typeid(ui::MatchReadyView)},
      {43, typeid(ui::LoadoutStepView)},
      {ui::MatchPrepView::kViewId, typeid(ui::MatchPrepView)},
      {45, typeid(ui::MatchRosterView)},
      {46, typeid(ui::SlotAssignView)},
  }};
  return views;
}

std::type_index TypeOf(int id) {
  for (const Built& b : BuiltViews()) {
    if (b.id == id) return b.type;
  }
  return Pending()[static_cast<size_t>(id)];
}

}  // namespace

void ViewIdTable::Install() {
  // Built screens take their id here in place of the stand-in.
  for (int id = ui::ViewTypeMap::kFirstId; id <= ui::ViewTypeMap::kLastId; ++id) {
    ui::ViewTypeMap::Bind(id, TypeOf(id));
  }
}

bool ViewIdTable::IsPending(std::type_index type) {
  for (const std::type_index& t : Pending()) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace kestrel::app

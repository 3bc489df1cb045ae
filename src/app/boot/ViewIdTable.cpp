#include "app/boot/ViewIdTable.h"

#include <array>
#include <utility>

#include "ui/ViewCommands.h"
#include "ui/ViewIds.h"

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

}  // namespace

void ViewIdTable::Install() {
  // Built screens take their id here in place of the stand-in.
  for (int id = ui::ViewTypeMap::kFirstId; id <= ui::ViewTypeMap::kLastId; ++id) {
    ui::ViewTypeMap::Bind(id, Pending()[static_cast<size_t>(id)]);
  }
}

bool ViewIdTable::IsPending(std::type_index type) {
  for (const std::type_index& t : Pending()) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace kestrel::app

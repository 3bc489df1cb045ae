/*
 * Turns a role index and a map row into display names: the variant and layout pick one of the
 * row's area arrays, and the area found there gives the text.
 */
#include "ui/selection/RoleNameText.h"

#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "settings/ConfigText.h"
#include "ui/LanguageManager.h"

namespace kestrel::ui {

std::string RoleNameText::DefaultName() { return Lang::Get(kDefaultText); }

std::string RoleNameText::NameAt(int64_t position, std::span<const int32_t> areas) {
  // The sign is tested before the cast, since a negative position would become a huge size_t.
  if (position < 0 || static_cast<size_t>(position) >= areas.size() || areas[static_cast<size_t>(position)] == -1) {
    return DefaultName();
  }
  return settings::ConfigText::GetNameText(config::ConfigTables::GetConfigTable53().get(),
                                           areas[static_cast<size_t>(position)]);
}

std::string RoleNameText::Get(int32_t index, int32_t mapId, int32_t variant, int32_t layout, std::string& second) {
  second.clear();
  auto maps = config::ConfigTables::GetConfigTable54();
  const config::ConfigRow54* row = maps ? maps->GetRow(mapId) : nullptr;
  if (index == kAnyRole || !row) return DefaultName();
  if (variant == 1) return NameAt(index, row->GetGroupAreasA().Values());
  if (layout != kPairedLayout) return NameAt(index, row->GetGroupAreasB().Values());
  // Pairs lie side by side, so index 3 reads positions 6 and 7. Widening to 64 bits before
  // doubling keeps a large index from overflowing.
  second = NameAt(2 * static_cast<int64_t>(index) + 1, row->GetGroupAreaPairsC().Values());
  return NameAt(2 * static_cast<int64_t>(index), row->GetGroupAreaPairsC().Values());
}

}  // namespace kestrel::ui

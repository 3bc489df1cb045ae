/*
 * Reads the kind from a cosmetic id's table row and switches on it to equip, preview and count
 * cosmetics. Lookups share one helper that treats a null table like a missing row, so the callers
 * need no test of their own. Equipping edits the caller's list in place, while the preview and the
 * summary leave their input alone and return a new value.
 */
#include "config/tables/CosmeticRules.h"

#include <algorithm>

#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {
const SkinItemRow* RowOf(const SkinItemTable* table, int32_t id) { return table ? table->GetRow(id) : nullptr; }

bool Contains(const IntArray& list, int32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

int32_t CosmeticKindOf(const SkinItemTable* table, int32_t id) {
  const SkinItemRow* row = RowOf(table, id);
  return row ? row->GetKind() : 0;
}

SkinItemKind CosmeticKinds(std::shared_ptr<const SkinItemTable> table) {
  // The closure owns a share of the table, so its rows stay valid as long as a copy of the lookup
  // exists.
  return [table = std::move(table)](int32_t id) { return CosmeticKindOf(table.get(), id); };
}

bool EquipCosmetic(std::vector<int32_t>& equipped, int32_t id, const SkinItemTable* table) {
  const SkinItemRow* row = RowOf(table, id);
  if (!row) {
    Log::ErrorFormat("cosmetics: no cosmetic item {0}; nothing equipped", id);
    return false;
  }
  const int32_t kind = row->GetKind();
  switch (kind) {
    case kCosmeticSet:
      equipped.assign(1, id);
      return true;
    case kCosmeticPartB:
    case kCosmeticPartA: {
      // The first match ends the search and the new id takes over its position. A set covers both
      // parts, so a part of either kind displaces it; with a part A and a part B equipped, a new
      // kind 2 overwrites just the second entry. Entries without a row read as kind 0 and are left
      // in place.
      for (int32_t& entry : equipped) {
        const int32_t own = CosmeticKindOf(table, entry);
        if (own == kCosmeticSet || own == kind) {
          entry = id;
          return true;
        }
      }
      equipped.push_back(id);
      return true;
    }
    case kCosmeticItem:
    case kCosmeticLoadout:
      Log::ErrorFormat("cosmetics: item {0} is of kind {1}, which is applied to items, not equipped", id, kind);
      return false;
    default:
      return false;
  }
}

PreviewCosmetics PickPreviewCosmetics(const CharacterRow& character, std::span<const int32_t> equipped,
                                      std::span<const ItemCosmetics> items, const SkinItemTable* table) {
  PreviewCosmetics picks;
  for (int32_t id : equipped) {
    switch (CosmeticKindOf(table, id)) {
      case kCosmeticPartA: picks.PartA = id; break;
      case kCosmeticPartB: picks.PartB = id; break;
      case kCosmeticSet: picks.SetId = id; break;
      default: break;
    }
  }
  for (const ItemCosmetics& item : items) {
    // The first list is tested first, so an item found in both lists counts for the first.
    int32_t* target = Contains(character.GetLoadoutList1(), item.ItemId)   ? &picks.FirstItem
                      : Contains(character.GetLoadoutList2(), item.ItemId) ? &picks.SecondItem
                                                                           : nullptr;
    if (!target) continue;
    for (int32_t id : item.CosmeticIds) {
      if (CosmeticKindOf(table, id) == kCosmeticItem) *target = id;
    }
  }
  return picks;
}

CosmeticSummary SummarizeCosmetics(std::span<const int32_t> owned, const SkinItemTable* table) {
  CosmeticSummary summary;
  for (int32_t id : owned) {
    const SkinItemRow* row = RowOf(table, id);
    if (!row) {
      Log::ErrorFormat("cosmetics: no cosmetic item {0}; not counted", id);
      continue;
    }
    const int32_t kind = row->GetKind();
    // Kinds 1 to 5 land on indexes 0 to 4; without the test a kind of 0 would turn into a huge
    // unsigned index.
    if (kind >= 1 && kind <= 5) ++summary.ByKind[static_cast<size_t>(kind - 1)];
  }
  summary.Appearance = summary.ByKind[0] + summary.ByKind[1] + summary.ByKind[2];
  summary.Items = summary.ByKind[3];
  summary.Loadout = summary.ByKind[4];
  summary.Total = summary.Appearance + summary.Items + summary.Loadout;
  return summary;
}

}  // namespace kestrel::config

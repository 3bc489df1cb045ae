#pragma once
// Rules over the cosmetic item table: the kind of a cosmetic id, the equip
// operation on a character's list of cosmetics, the model preview's picks and
// the collection summary. The lists themselves live with the session data
// and the interface; these only read rows.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "config/tables/TableRules.h"
#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

/// What the kind of a cosmetic says about the table its id belongs to.
enum CosmeticKind : int32_t {
  kCosmeticSet = 1,      ///< SkinSetTable: both appearance parts
  kCosmeticPartB = 2,    ///< SkinTableB
  kCosmeticPartA = 3,    ///< SkinTable
  kCosmeticItem = 4,     ///< ItemTable: an item as it looks with the cosmetic
  kCosmeticLoadout = 5,  ///< applied to every item of the first loadout list
};

/// The kind of a cosmetic id: its row's kind, 0 when the table has no row.
int32_t CosmeticKindOf(const SkinItemTable* table, int32_t id);
/// The kind lookup the appearance picking takes, over a table it keeps alive.
SkinItemKind CosmeticKinds(std::shared_ptr<const SkinItemTable> table);

/// Puts a cosmetic on a character's list: a set empties the list and is then
/// its only entry; a part replaces the first entry that is a set or of its own
/// kind, else it is appended. Item and loadout cosmetics are refused with an
/// error, other kinds change nothing, and an id without a row is logged.
/// Returns whether the list changed.
bool EquipCosmetic(std::vector<int32_t>& equipped, int32_t id, const SkinItemTable* table);

/// The cosmetics applied to one loadout item (a lobby character record's item entry).
struct ItemCosmetics {
  int32_t ItemId = 0;
  std::span<const int32_t> CosmeticIds;
};

/// What the lobby model preview shows; 0 is no cosmetic.
struct PreviewCosmetics {
  int32_t PartA = 0;     ///< last kind 3 of the equipped ids
  int32_t PartB = 0;     ///< last kind 2
  int32_t SetId = 0;     ///< last kind 1
  int32_t FirstItem = 0;   ///< last kind 4 applied to an item of the first loadout list
  int32_t SecondItem = 0;  ///< last kind 4 applied to an item of the second list (and not of the first)
};

/// The preview's picks from a character's equipped ids and its item entries.
/// Ids without a row and kinds outside 1 to 5 are passed over silently.
PreviewCosmetics PickPreviewCosmetics(const CharacterRow& character, std::span<const int32_t> equipped,
                                      std::span<const ItemCosmetics> items, const SkinItemTable* table);

/// Owned cosmetics counted by kind.
struct CosmeticSummary {
  std::array<int32_t, 5> ByKind{};  ///< kinds 1 to 5
  int32_t Appearance = 0;           ///< kinds 1, 2 and 3
  int32_t Items = 0;                ///< kind 4
  int32_t Loadout = 0;              ///< kind 5
  int32_t Total = 0;                ///< kinds 1 to 5
};

/// Counts owned cosmetic ids by their rows' kinds; an id without a row is
/// logged and passed over, a kind outside 1 to 5 is not counted.
CosmeticSummary SummarizeCosmetics(std::span<const int32_t> owned, const SkinItemTable* table);

}  // namespace kestrel::config

/*
 * Splits a composite item id into row and level and passes them to the icon, name and level parts,
 * which may each be absent. SetId runs the three steps in turn.
 */
#include "ui/ItemIdView.h"

#include <exception>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/misc_tables.gen.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "script/LuaCallbacks.h"
#include "script/LuaError.h"

namespace kestrel::ui {

void ItemLevelLabel::SetLevel(int32_t level) {
  // Level 7 reads "Lv.7".
  if (LevelText) LevelText->SetText(kPrefix + std::to_string(level));
}

void ItemIdView::SetId(int64_t id) {
  ShowIcon(id);
  if (!NameText && !LevelLabel) return;
  ShowName(script::ItemDisplay::RowOf(id));
  ShowLevel(script::ItemDisplay::RowOf(id), script::ItemDisplay::LevelOf(id));
}

void ItemIdView::ShowIcon(int64_t id) {
  if (!IconParent) return;
  if (!Display) Display = script::ItemDisplay::Create(script::ItemDisplay::kIconSlotKind, IconParent, false);
  Display->SetId(id);
}

void ItemIdView::ShowName(int32_t rowId) {
  int64_t textId = 0;
  try {
    textId = script::LuaCallbacks::QueryValue<int64_t>(script::ItemDisplay::kItemTable, rowId,
                                                       script::ItemDisplay::kNameField, 0)
                 .value_or(0);
  } catch (const script::NullReferenceError&) {
  } catch (const std::exception& e) {
    Log::Error(std::string("item view: the item table lookup failed: ") + e.what());
  }
  // An absent row, a zero field and a failed lookup all end here, since textId stays 0 in each
  // case. The label then keeps its previous name.
  if (textId == 0) {
    Log::Error("item view: no name text for item row " + std::to_string(rowId));
    return;
  }
  if (NameText) NameText->SetTextId(static_cast<int>(textId));
}

// Row 1234 is tested as 1234000. The row is widened to 64 bits before the multiplication, so a
// large one does not overflow. A row without a level hides the label's whole object, and its old
// text stays until a level is next written.
void ItemIdView::ShowLevel(int32_t rowId, int32_t level) {
  if (!LevelLabel) return;
  std::shared_ptr<config::ConstantTable> constants = config::ConfigTables::GetConstantTable();
  // The row as a composite id of level 0: the split's limit test on the row alone.
  const config::RankParts rank = config::SplitRank(static_cast<int64_t>(rowId) * 1000, constants.get());
  engine::Ref<engine::GameObject> go = LevelLabel->gameObject();
  if (!rank.ShowMinor) {
    if (go->activeSelf()) go->SetActive(false);
    return;
  }
  if (!go->activeSelf()) go->SetActive(true);
  LevelLabel->SetLevel(level);
}

}  // namespace kestrel::ui

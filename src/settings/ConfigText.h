#pragma once
// Texts and paths from config rows: names of map areas (ConfigTable53, whose
// text-id columns hold -1 for no text) in the current language, and the
// effect prefab path for the quality option. The language lookup is a hook
// that the start-up fills (the language manager lives in a higher layer);
// without it texts are empty. Main thread only.

#include <cstdint>
#include <string>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::settings {

class ConfigText {
 public:
  using TextSource = std::string (*)(int textId);
  static constexpr int32_t kNoText = -1;

  static void SetTextSource(TextSource source);
  static TextSource GetTextSource();

  /// The name text of the key's row; empty for the no-text id, and empty
  /// with one error line (naming the key) for a missing row or table.
  static std::string GetNameText(const config::ConfigTable53* table, int32_t key);
  /// The row's name text id; 0 with the same error line for a missing row.
  static int32_t GetTextId(const config::ConfigTable53* table, int32_t key);
  /// The row's name and label texts; a negative id raises std::invalid_argument.
  static std::string GetRowText(const config::ConfigRow53& row);
  static std::string GetRowSecondText(const config::ConfigRow53& row);
};

class EffectPaths {
 public:
  /// The level-2 path for quality option 2, the level-3 path for 3, else the default path.
  static std::string GetPrefabPath(const config::EffectRow& row);
};

}  // namespace kestrel::settings

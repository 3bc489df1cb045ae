#include "ui/result/ResultParts.h"

#include <cstdio>
#include <exception>

#include "config/ConfigTables.h"
#include "config/tables/misc_tables.gen.h"
#include "script/LuaCallbacks.h"

#include "session/AppHooks.h"
#include "ui/AudioHelper.h"

namespace kestrel::ui::result {

void PostSound(const char* name) { AudioHelper::PostEvent(name, session::AppHooks::MusicEmitter()); }

std::string ConstantText(int row) {
  auto constants = config::ConfigTables::GetConstantTable();
  const config::ConstantRow* r = constants ? constants->GetRow(row) : nullptr;
  if (!r) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(r->GetValue()));
  return buffer;
}

bool BonusHidden() {
  try {
    return script::LuaCallbacks::IsBonusHidden();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kestrel::ui::result

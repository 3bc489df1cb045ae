/*
 * Passes sounds, the bonus text and the bonus switch on to the audio, config and script layers,
 * keeping no state of its own.
 */
#include "ui/result/ResultParts.h"

#include <cstdio>
#include <exception>

#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/misc_tables.gen.h"
#include "script/LuaCallbacks.h"

#include "session/AppHooks.h"
#include "ui/AudioHelper.h"

namespace kestrel::ui::result {

void PostSound(const char* name) { AudioHelper::PostEvent(name, session::AppHooks::MusicEmitter()); }

std::string BonusConstantText() { return config::PanelConstantText(config::ConfigTables::GetConstantTable().get()); }

bool BonusHidden() {
  try {
    // Caught here so that a script error cannot interrupt the page that asks.
    return script::LuaCallbacks::IsBonusHidden();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kestrel::ui::result

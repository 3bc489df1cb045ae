/*
 * Opens a view for one special result code, then shows the hint configured for the code, if there
 * is one; Install registers this as the handler of ResultCodeHint.
 */
#include "app/session/ErrorCodeHints.h"

#include "app/session/SessionNames.h"
#include "config/tables/TableRules.h"
#include "core/ResultCodeHint.h"
#include "script/LuaCallbacks.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::app {

bool ErrorCodeHints::Show(int code) {
  if (code == kViewCode) {
    script::LuaCallbacks::OpenView(script::LuaValue(SessionNames::kScriptViewKeys[6]), kViewLayer, {});
  }
  // Having no hint is the one false result, so kViewCode can open its view and still return false.
  const std::optional<int32_t> hint = config::HintForResultCode(code);
  if (!hint) return false;
  // No colour, no text argument, the duration of the hint's row.
  ui::HintCenter::Show(*hint);
  return true;
}

void ErrorCodeHints::Install() { ResultCodeHint::SetHandler(&ErrorCodeHints::Show); }

}  // namespace kestrel::app

#pragma once
// What the scripts see of the application layer: the context object handed
// to the boot init function, the scene flow, the music state, the word
// filter and engine enumerators; and the senders that carry script events
// and notices to the script functions.

#include "script/LuaValue.h"

namespace kestrel::app {

class AppContext;

class AppBinding {
 public:
  /// Registers the classes on every script environment, the current one too.
  static void Register();
  /// The context as a script value (borrowed; the context outlives the scripts).
  static script::LuaValue ContextValue(AppContext& context);
  /// Points ScriptEvents and ScriptNotifier at the script functions.
  static void InstallEventSenders();
};

}  // namespace kestrel::app

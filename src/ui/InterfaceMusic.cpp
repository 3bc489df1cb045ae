/*
 * Forwards each call to a set of replaceable hooks held in one function-local static, which is
 * built at its first use.
 */
#include "ui/InterfaceMusic.h"

#include <utility>

namespace kestrel::ui {

namespace {
InterfaceMusic::Hooks& Installed() {
  static InterfaceMusic::Hooks hooks;
  return hooks;
}
}  // namespace

void InterfaceMusic::SetHooks(Hooks hooks) { Installed() = std::move(hooks); }

void InterfaceMusic::SetState(int state) {
  if (Installed().setState) Installed().setState(state);
}

int InterfaceMusic::AddStateChanged(std::function<void(int state)> handler) {
  return Installed().addStateChanged ? Installed().addStateChanged(std::move(handler)) : 0;
}

void InterfaceMusic::RemoveStateChanged(int token) {
  // Token 0 is what AddStateChanged returns when nothing was added, so it is ignored.
  if (token != 0 && Installed().removeStateChanged) Installed().removeStateChanged(token);
}

}  // namespace kestrel::ui

/*
 * Passes a prop with a nonzero id to the add or remove hook if one is installed; installing again
 * replaces both hooks.
 */
#include "render/props/SceneProp.h"

#include <utility>

namespace kestrel::render {

namespace {
struct Hooks {
  ScenePropBase::Hook add, remove;
};
Hooks& Registration() {
  // Built on the first call, so installing hooks does not depend on static initialisation order.
  static Hooks hooks;
  return hooks;
}
}  // namespace

void ScenePropBase::Register() {
  if (id != 0 && Registration().add) Registration().add(*this);
}

void ScenePropBase::Unregister() {
  if (id != 0 && Registration().remove) Registration().remove(*this);
}

void ScenePropBase::SetRegistrationHooks(Hook add, Hook remove) {
  Registration() = Hooks{std::move(add), std::move(remove)};
}

}  // namespace kestrel::render

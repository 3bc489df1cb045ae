/*
 * Starts the attempt counter afresh on both entering and leaving the settled state, and hides the
 * fixed view on entry.
 */
#include "session/FlowStateMachine.h"

#include "session/AppHooks.h"

namespace kestrel::session {

void FlowStateMachine::OnStateLeaving(int /*next*/) {
  if (state_ == kSettled) counter_ = 0;
}

void FlowStateMachine::OnStateEntered(int /*previous*/) {
  if (state_ != kSettled) return;
  AppHooks::HideFixedView();
  counter_ = 0;
}

}  // namespace kestrel::session

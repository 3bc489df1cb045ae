/*
 * Holding and releasing are a pair: StartHold saves the motion state to return to, StopHold
 * requests it again, and both report the state they asked for through one static sender.
 */
#include "character/core/CharacterControl.h"

#include "core/Log.h"

namespace kestrel::character {

namespace {
CharacterControl::StateSender& Sender() {
  static CharacterControl::StateSender sender;
  return sender;
}
}  // namespace

void CharacterControl::SetStateSender(StateSender sender) { Sender() = std::move(sender); }

void CharacterControl::Send(int state) {
  if (Sender()) Sender()(state);
}

void CharacterControl::StartHold() {
  if (!character) {
    Log::ErrorFormatWithContext(this, "CharacterControl: no character to hold");
    return;
  }
  const int current = character->GetMotionState();
  // A repeated StartHold must not save the held state, or StopHold would return to it.
  if (current != kHoldMotionState) previousState_ = current;
  holding_ = true;
  character->RequestMotionState(kHoldMotionState);
  Send(kHoldMotionState);
}

void CharacterControl::StopHold() {
  if (!holding_ || !character) return;
  holding_ = false;
  character->RequestMotionState(previousState_);
  Send(previousState_);
}

}  // namespace kestrel::character

/*
 * Fills pooled commands with the caller's values and hands them to CommandCenter, whose answer
 * goes straight back to the caller.
 */
#include "battle/commands/ObjectStateCommands.h"

#include <string>

#include "battle/commands/CommandCenter.h"
#include "core/Log.h"

namespace kestrel::battle {

bool ObjectStateCommands::SubmitObjectState(const ObjectStateValue& state) {
  // Checked before Get, so a refused state takes no command from the pool: id 7 with value 2 is
  // logged and returns false, value 0 goes on to Submit.
  if (state.value != 0) {
    Log::Error("object state " + std::to_string(state.id) + " with value " + std::to_string(state.value) +
               " is not submitted");
    return false;
  }
  return CommandCenter::Submit(ObjectStateCommand::Get()->Init(state));
}

bool ObjectStateCommands::SubmitRangeA(float start, float end) {
  return CommandCenter::Submit(RangeCommandA::Get()->Init(start, end));
}
bool ObjectStateCommands::SubmitRangeB(float start, float end) {
  return CommandCenter::Submit(RangeCommandB::Get()->Init(start, end));
}
bool ObjectStateCommands::SubmitRangeC(float start, float end) {
  return CommandCenter::Submit(RangeCommandC::Get()->Init(start, end));
}

}  // namespace kestrel::battle

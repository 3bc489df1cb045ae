/*
 * Counts vibration requests in one function-local static that starts at zero and grows until
 * reset.
 */
#include "engine/Handheld.h"

namespace kestrel::engine {

namespace {
int& Count() {
  static int count = 0;
  return count;
}
}  // namespace

void Handheld::Vibrate() { ++Count(); }
int Handheld::VibrationCount() { return Count(); }
void Handheld::ResetVibrationCount() { Count() = 0; }

}  // namespace kestrel::engine

/*
 * Holds one mode and one area test for the whole program in function-local statics, each built on
 * first use.
 */
#include "settings/CameraPostEffect.h"

#include <utility>

namespace kestrel::settings {

namespace {
int& ModeSlot() {
  static int mode = CameraPostEffect::kOff;
  return mode;
}
BattleArea::Test& AreaTest() {
  static BattleArea::Test test;
  return test;
}
}  // namespace

void CameraPostEffect::SetMode(int mode) { ModeSlot() = mode; }
int CameraPostEffect::GetMode() { return ModeSlot(); }

// The full test wins when both hold. A target that stops passing both keeps its last mode until
// SetMode(kOff).
void CameraPostEffect::SetModeFor(const ICameraPostEffectTarget& target) {
  if (target.IsPostEffectFull()) {
    SetMode(kOnFull);
  } else if (target.IsPostEffectOn()) {
    SetMode(kOnEmpty);
  }
}

void BattleArea::SetTest(Test test) { AreaTest() = std::move(test); }
bool BattleArea::Contains(int key, engine::Vector3 position) { return AreaTest() && AreaTest()(key, position); }

}  // namespace kestrel::settings

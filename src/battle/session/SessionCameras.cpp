/*
 * Holds one shared set of camera pointers, without owning them, for one layer to file and the
 * session to read.
 */
#include "battle/session/SessionCameras.h"

#include "battle/session/BattleAgents.h"

namespace kestrel::battle {

namespace {
struct Slots {
  ITargetViewFocus* targetView = nullptr;
  IKillerCameraFocus* killerCamera = nullptr;
  IFocusReturn* focusReturn = nullptr;
};
Slots& Filed() {
  static Slots slots;
  return slots;
}
}  // namespace

ITargetViewFocus* SessionCameras::GetTargetView() { return Filed().targetView; }
IKillerCameraFocus* SessionCameras::GetKillerCamera() { return Filed().killerCamera; }
IFocusReturn* SessionCameras::GetFocusReturn() { return Filed().focusReturn; }
void SessionCameras::SetFocusReturn(IFocusReturn* focus) { Filed().focusReturn = focus; }
void SessionCameras::SetTargetView(ITargetViewFocus* view) { Filed().targetView = view; }
void SessionCameras::SetKillerCamera(IKillerCameraFocus* camera) { Filed().killerCamera = camera; }
void SessionCameras::SetLocalAgent(IBattleAgent* agent) {
  // Only the camera filed at this moment gets the owner, so it must be filed first. A null agent,
  // or one that is no focus, passes null.
  if (IKillerCameraFocus* camera = Filed().killerCamera) camera->SetOwner(dynamic_cast<IFocusTarget*>(agent));
}

}  // namespace kestrel::battle

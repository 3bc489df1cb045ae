#pragma once
// The small device thrown out as a kind-20 object and picked up again: the
// throw hides the item and plays action 23; while the item is out of the
// hands the owner's own devices ahead are searched within the battle's
// retrieve reach; the retrieve asks the server to take the device (352),
// switches the hands into the retrieve state and, 0.66 s later, confirms
// it (354) and returns to the slot item. Main thread only.

#include "battle/DelayedCall.h"
#include "character/items/ThrownDeviceController.h"

namespace kestrel::character {

class DeployableController : public ThrownDeviceController {
 public:
  static constexpr int32_t kObjectKind = 20;
  static constexpr float kConfirmDelay = 0.66f;
  /// The device's throw action, its length and rate.
  static constexpr uint8_t kDeployAction = 23;
  static constexpr float kDeployLength = 0.5f;

  using ThrownDeviceController::ThrownDeviceController;
  ~DeployableController() override;

  int32_t GetObjectKind() const override { return kObjectKind; }
  /// The battle's retrieve reach.
  float GetReachDistance() const override;
  float GetAimLineDistance() const override;
  float GetEdgeAngle() const override;

  /// The item leaves the hand, action 23 and its report.
  void OnActionStart(float duration) override;
  /// Nothing without a target; else 352, the switch into the retrieve state and the confirm after 0.66 s.
  void BeginRetrieve() override;

 protected:
  ActionState* CreateRetrieveState() override;

 private:
  battle::DelayedCall::Handle confirm_;
};

/// The hands on the device while it is taken back; the controller drives the requests.
class DeployRetrieveState final : public ActionState {};

}  // namespace kestrel::character

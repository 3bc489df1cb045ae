#pragma once
// The weapon of a remotely viewed device that carries one. It needs no aim:
// while the owner looks through the device it keeps the enemy characters on
// screen, in sight and in range, and one press of fire hits them all. It
// drives the control panel (icon, status text, whether there is a target)
// and kicks the device's aim, then lets it recover. Status modes: 0 ready,
// 1 cooling down, 2 empty, 3 off. Main thread only.

#include <vector>

#include "character/queries/VisibleTargets.h"
#include "character/remote_device/DevicePanelState.h"

namespace kestrel::character {

class DeviceMagazine;
class LocalDeviceController;

class DeviceWeapon {
 public:
  /// What the weapons of this client's devices did, for the run's summary.
  struct Tally {
    int frames = 0;      ///< updates while looked through
    int mostTargets = 0; ///< the most targets on screen at once
    int shots = 0;       ///< fired at targets
    int noTarget = 0;    ///< fire pressed with none on screen
  };
  static Tally& GetTally();

  enum StatusMode { kReady = 0, kCooling = 1, kEmpty = 2, kOff = 3 };
  static constexpr int kTargetsText = 51902;
  static constexpr int kNoTargetText = 51903;
  static constexpr int kCoolingText = 1000046;
  static constexpr int kEmptyText = 1000050;
  static constexpr int kNoText = 2147483647;
  static constexpr int kNoTargetPrompt = 2;

  DeviceWeapon(LocalDeviceController& owner, DeviceMagazine& magazine);

  /// Per frame while looked through: targets, fire, status.
  void Update();
  /// Every frame: spread, then recoil.
  void Tick();
  void OnEnterControl();
  /// The owner entered free or fixed mode.
  void OnModeChanged();
  void Disable() { SetStatusMode(kOff); }
  /// Looking down while the kick runs eats the kick first; true when it did.
  bool TryAbsorbRecoil(float amount);
  bool IsInRange(const TargetBone& bone) const;
  /// An unknown mode is logged and changes nothing.
  void SetStatusMode(int mode);
  void RefreshStatus();
  void UpdateTargets();
  void Fire();
  void UpdateSpread();
  void UpdateRecoil();
  void ClearTargets();

  DeviceMagazine& GetMagazine() const { return *magazine_; }
  const std::vector<TargetBone>& GetTargets() const { return targets_; }
  int GetStatusMode() const { return statusMode_; }
  float GetRange() const;
  engine::Vector3 GetShotOrigin() const;
  engine::Vector3 GetMuzzlePosition() const;
  float GetSpread() const { return spread_; }
  engine::Vector2 GetKick() const { return {recoilX_, recoilY_}; }

 private:
  void SetStatus(int text, std::optional<std::array<float, 4>> colour, bool hasTarget, std::vector<std::string> args);
  /// The same without a colour, a target or arguments.
  void SetStatusPlain(int text) { SetStatus(text, std::nullopt, false, {}); }
  void Publish(const DevicePanelState& state);

  LocalDeviceController* owner_;
  std::vector<TargetBone> targets_;
  int lastHasTarget_ = -1;
  int lastTargetCount_ = -1;
  int statusMode_ = kOff;
  float recoilUntil_ = 0;
  float recoilX_ = 0, recoilY_ = 0;
  float recoilRateX_ = 0, recoilRateY_ = 0;
  float fireWindowEnd_ = 0;
  float spread_ = 0;
  DeviceMagazine* magazine_;
};

}  // namespace kestrel::character

#pragma once
// The scout drone: a small car the character sets down ahead of itself with
// a short release throw, drives through the remote view, and takes back
// when it stands in reach. The item counts its stored cars; placing one
// spends a use, taking one back returns it. While the server reports the
// remote view ready, the remote-view button is offered, except while a
// countdown of ticks the server started still runs. The remote view's use is
// one the server confirms and ends; once ended the button is withdrawn until
// the server reports the view ready again. Main thread only.

#include <any>
#include <cstddef>
#include <memory>

#include "battle/context/ContextEvent.h"
#include "character/core/ConfirmedOnRelease.h"
#include "character/core/Equipment.h"
#include "core/Callback.h"
#include "character/core/EquipmentController.h"
#include "character/core/ItemUseController.h"
#include "character/items/ItemButtonRequest.h"
#include "character/items/StandardStates.h"
#include "character/operations/AgentOperation.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"

namespace kestrel::config {
class BuffRow;
}
namespace kestrel::settings {
class ScoutDroneSettings;
}

namespace kestrel::character {

class BattleTimer;
class TimedOperation;

/// One car of the drone item. Stored: neither interactable nor destroyed.
class IScoutDrone {
 public:
  virtual ~IScoutDrone() = default;
  virtual ecs::PackedId GetCarId() const = 0;
  virtual bool IsInteractable() const = 0;
  virtual bool IsDestroyed() const = 0;
  virtual engine::Vector3 GetCarPosition() const = 0;
  /// The owner (by network id) may take it back from the eye looking along the aim.
  virtual bool CanRetrieve(int32_t characterId, engine::Vector3 eye, engine::Vector3 aim) const = 0;
  /// The placement commands: the position, the placed notice, the rotation and the first aim rotation.
  virtual void PlaceAt(const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
  virtual void StartMotion() = 0;
  /// The car's view launches it.
  virtual void Launch() = 0;
  virtual void SetLaunchVelocity(const engine::Vector3& velocity) = 0;
  /// The launch speed of its throwable row.
  virtual float GetLaunchSpeed() const = 0;
  /// The taken-back notice.
  virtual void TakeBack() = 0;
};

/// The drone item: its cars in order.
class IDroneCarrier {
 public:
  virtual ~IDroneCarrier() = default;
  virtual size_t GetCarCount() const = 0;
  virtual IScoutDrone* GetCar(size_t index) const = 0;
};

/// The take-back button on channel 6 (column 40 of the item).
using ScoutDroneTakeBackRequest = ItemButtonRequest;

/// Whole ticks of the countdown row: ticks = total / interval, one tick per interval from the start, each
/// started from the end of the last (no drift).
class ScoutDroneCountdown {
 public:
  /// More ticks than this is a broken row.
  static constexpr double kMaxTicks = 1e6;
  /// The row found through the chain of the item's rows (none: a countdown of no ticks).
  explicit ScoutDroneCountdown(const config::BuffRow* row);
  ~ScoutDroneCountdown();
  /// The row of the chain: the item's physics object's buff, its effect parameter as a weapon, that
  /// weapon's physics object's buff; null (logged) where a link is missing.
  static const config::BuffRow* FindRow(const Equipment& item);
  /// The total time and the tick interval (seconds) of a row: its timer seconds and its second column.
  static void TimesOf(const config::BuffRow& row, float& total, float& interval);
  /// The ticks of the row from `start` (battle clock); none when the total is shorter than a tick.
  void Start(float start);
  void Update();
  int32_t GetTicks() const { return ticks_; }
  bool IsTicking() const { return timer_ != nullptr; }
  battle::ContextEvent<> Changed;

 private:
  void SetTicks(int32_t ticks);
  void StartTick(float from);
  const config::BuffRow* row_;
  int32_t ticks_ = 0;
  float interval_ = 0;
  BattleTimer* timer_ = nullptr;
};

class ScoutDroneController : public ItemUseController, public IConfirmedOnRelease {
 public:
  static constexpr int32_t kRemoteViewOperation = 3001;
  static constexpr int32_t kTakeBackInput = 10;

  /// What the local agent's drone controllers did over the process, for the run's summary.
  struct Tally {
    int readyNotices = 0;     ///< the server reported the remote view ready
    int buttonShown = 0;      ///< the remote-view button went up
    int remoteOpened = 0;     ///< the hands went to the remote view
    int remoteDone = 0;       ///< the remote view's use reported (139)
    int countdowns = 0;       ///< countdowns the server started
    int countdownTicks = 0;   ///< ticks of the last countdown
    int ticksRun = 0;         ///< ticks run down
    int carsReturned = 0;     ///< cars come back (the take-back's or the server's)
    int takeBackSwitches = 0; ///< take-backs begun from the hands' switch
    int takenBack = 0;        ///< take-backs completed (94)
    int anchorPlacements = 0; ///< cars put down at an anchor the server named
  };
  static Tally& GetTally();

  ScoutDroneController(LocalCharacterAgent& owner, Equipment& item);
  ~ScoutDroneController() override;
  /// The take-back button and the remote-view operation withdrawn from the agent.
  void Release() override;

  /// The item as the drone carrier; another class raises std::bad_cast.
  IDroneCarrier& GetScoutDroneItem() const { return dynamic_cast<IDroneCarrier&>(item_); }
  const settings::ScoutDroneSettings* GetConfig() const { return item_.GetAssetAsTypeB(); }
  /// Stowed, ready (column 2), equip (column 3), draw (column 4), place (column 8), take back (column 10).
  void SetupStates() override;
  /// The ready state goes to placing on a tick while flag 0 is set.
  void SetupTransitions() override;
  void UpdateStates() override;

  /// The first stored car placed at the pose; none without one (nothing sent, the count kept).
  IScoutDrone* Place(const engine::Vector3& position, const engine::Vector3& euler);
  /// Once per subscription to the agent's anchor placements: the car placed at the anchor, the camera on
  /// it, the subscription ended. An anchor the battle does not know is logged: nothing placed or sent, the
  /// subscription kept.
  void PlaceAtAnchor(int32_t anchorId);
  bool IsAnchorSubscribed() const { return anchorSubscribed_; }
  /// Subscribes to the agent's anchor placements (the constructor does; again after a placement).
  void SubscribeAnchorPlacement();
  /// While this is the controller in hand and the character plays no action: the item's physics object is
  /// the battle's preview object.
  void ShowPlacementPreview();
  /// The first car in order that can be taken back.
  bool FindTakeBackTarget(IScoutDrone*& out) const;
  /// A car came back: the count goes up.
  void CarReturned();
  void SetRemoteReady(bool ready);
  void MarkRemoteReady();
  bool IsRemoteReady() const { return remoteReady_; }
  /// The remote-view button is up on channel 9.
  bool IsRemoteButtonShown() const { return remoteRequested_; }
  /// The take-back button is offered for a car in reach.
  bool IsTakeBackShown() const { return takeBackShown_; }
  battle::ContextEvent<> RemoteReadyChanged;
  /// The remote-view operation on channel 9 while ready and no ticks are left.
  void RefreshRemoteButton();
  /// The server's countdown notice: start gives the ticks (hint 11402 unless quiet); else hint 11401.
  void StartCountdown(bool start, bool quiet);
  /// Input 10 with the pending car to the current state, then none pending.
  void TakeBackFromSwitch();
  /// The controller that drives the remote view: the agent's auxiliary one, asked at each use, since the
  /// auxiliary set-up may run after this controller is made; none: no remote view.
  EquipmentController* GetRemoteViewController() const;
  void SwitchToRemote();
  void StartRemote();
  /// The remote view's use reported to the server (139), which answers it and later ends it.
  void SendRemoteDone();
  bool IsMotionStateAllowed() { return CheckMotionStateAllowed(); }

  TimedOperation* GetRemoteViewOperation() const { return remoteOperation_.get(); }
  ScoutDroneCountdown* GetCountdown() const { return countdown_.get(); }
  ScoutDroneTakeBackRequest& GetTakeBackRequest() const { return *takeBack_; }
  ActionState* GetPlaceState() const { return place_; }
  ActionState* GetTakeBackState() const { return takeBackState_; }
  IScoutDrone* GetPendingTarget() const { return pending_; }

 protected:
  void OnUseEnded() override { SetRemoteReady(false); }

 private:
  std::unique_ptr<ScoutDroneTakeBackRequest> takeBack_;
  std::unique_ptr<TimedOperation> remoteOperation_;
  std::unique_ptr<ScoutDroneCountdown> countdown_;
  bool remoteReady_ = false;
  void UnsubscribeAnchorPlacement();
  Callback<int32_t> anchorHandler_;
  bool anchorSubscribed_ = false;
  bool takeBackShown_ = false;
  bool remoteRequested_ = false;
  IScoutDrone* pending_ = nullptr;
  ActionState* place_ = nullptr;
  ActionState* takeBackState_ = nullptr;
};

class ScoutDroneStowedState final : public TimedActionState {
 public:
  /// Input 10 with a car: the take-back state with it.
  void HandleInput(int32_t code, const std::any& argument) override;
};

class ScoutDroneReadyState final : public SimpleActionState {};

class ScoutDronePlaceState final : public ActionState {
 public:
  ~ScoutDronePlaceState() override;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  IScoutDrone* GetCar() const { return car_; }

 private:
  void Release();
  void End();
  ScoutDroneController* Drone() const { return static_cast<ScoutDroneController*>(GetController()); }
  BattleTimer* timer_ = nullptr;
  IScoutDrone* car_ = nullptr;
};

class ScoutDroneTakeBackState final : public ActionState {
 public:
  ~ScoutDroneTakeBackState() override;
  /// Keeps the car and enters.
  void Begin(IScoutDrone* car);
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  IScoutDrone* GetCar() const { return car_; }

 private:
  void Complete();
  ScoutDroneController* Drone() const { return static_cast<ScoutDroneController*>(GetController()); }
  BattleTimer* timer_ = nullptr;
  IScoutDrone* car_ = nullptr;
};

}  // namespace kestrel::character

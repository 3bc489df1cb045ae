#pragma once
// Thrown devices that stay in the world and that their owner may take back:
// a release while equipping or ready throws at once, then the standard
// throw sequence; every frame the owner's own device in reach is searched
// (the cheap id tests before the physics queries) and a retrieve operation
// is offered while one is found and the device item is not in the hands;
// the retrieve state switches the hands to the item and takes the device
// back. Subclasses give the object kind, the reach and the requests.
// Main thread only.

#include <memory>
#include <optional>

#include "character/items/ItemActionController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "engine/Geometry.h"

namespace kestrel::battle {
class IWorldObject;
}

namespace kestrel::character {

class ThrownDeviceController : public ItemActionController {
 public:
  static constexpr int kRetrieveColumn = 10;
  /// The retrieve action, its length and rate.
  static constexpr uint8_t kRetrieveAction = 23;
  static constexpr float kRetrieveTime = 0.667f;

  /// The retrieve operation from the item row's column 40; the requests default to the thrown objects' ones.
  ThrownDeviceController(LocalCharacterAgent& owner, Equipment& item);
  ~ThrownDeviceController() override;

  /// What the running program's thrown devices of one object kind did, for the host's summary: each
  /// kind keeps its own, so one kind's line does not count another's devices.
  struct Tally {
    int offered = 0;    ///< times the retrieve operation came up
    int retrieved = 0;  ///< retrieve requests sent for a device still in the battle
  };
  static Tally& GetTally(int32_t objectKind);

  // The reach of the search (nothing is in reach with these defaults).
  virtual int32_t GetObjectKind() const { return 0; }
  virtual float GetReachDistance() const { return 0; }
  virtual float GetAimLineDistance() const { return 0; }
  virtual engine::Bounds GetTargetBounds() const { return {{0, 0.03f, 0}, {0.1335f, 0.03f, 0.128f}}; }
  virtual float GetEdgeAngle() const { return 0; }
  /// The facing the reach test asks of the target; none: no facing test.
  virtual std::optional<engine::Vector3> GetFacing() const { return std::nullopt; }

  /// The retrieve state (column 10) when its slot is empty, then the base's slots.
  void SetupStates() override;
  /// Equip and ready to the throw on a release, then the standard set.
  void SetupTransitions() override;
  /// Base update; the operation's key from the target's position; offered while a target is found,
  /// the controller can be used and its item is not in the hands.
  void UpdateStates() override;
  /// Sets the retrieve target: the owner's object of the kind in reach and in sight with the lowest key
  /// (the first met of equal keys); true when one was found.
  bool FindRetrieveTarget();
  /// The retrieve state asked to enter (it first switches the hands to the item).
  virtual void BeginRetrieve();
  void OnRelease() override;

  battle::IWorldObject* GetRetrieveTarget() const { return retrieveTarget_; }
  OfferedOperation& GetRetrieveOperation() { return retrieveOperation_; }
  ActionState* GetRetrieveState() const { return retrieveState_; }
  DeviceRequests& GetRequests() const { return *requests_; }

 protected:
  /// The retrieve state's make (column 10); the device's own take-back where it differs.
  virtual ActionState* CreateRetrieveState();

 public:
  /// The reach queries the searches ran (each candidate's physics work).
  int64_t GetReachQueryCount() const { return reachQueries_; }

 private:
  battle::IWorldObject* retrieveTarget_ = nullptr;
  std::unique_ptr<DeviceRequests> requests_;
  OfferedOperation retrieveOperation_;
  ActionState* retrieveState_ = nullptr;
  int64_t reachQueries_ = 0;
  bool offered_ = false;
};

class BattleTimer;

/// Takes a thrown object back: the hands switch to its item, then, when the object is still in the battle,
/// the retrieve request, the item inactive, action 23 and its report, the object told; the end after
/// 0.667 s (at once without the object) returns the hands to the slot item.
class ObjectRetrieveState : public ActionState {
 public:
  void RequestEnter() override;
  void OnUpdate() override;
  void OnExit() override;
  /// The hands are on the item: the retrieve asked for runs, once (a switch that reports its end again
  /// takes nothing back a second time).
  void OnSwitched();
  bool IsRetrieving() const { return timer_ != nullptr; }

 protected:
  /// The object chosen when the retrieve was asked for.
  virtual ecs::PackedId GetTargetId() const = 0;
  virtual DeviceRequests* GetRequests() const = 0;
  /// The stowed state asked for, the state done and the hands back to the slot item.
  virtual void Finish();
  /// The retrieve request went out for an object still in the battle (not called when there was no
  /// request object to send it with).
  virtual void OnRetrieveSent() {}

 private:
  BattleTimer* timer_ = nullptr;
  bool asked_ = false;
};

class ThrownDeviceRetrieveState final : public ObjectRetrieveState {
 public:
  void RequestEnter() override;

 protected:
  ecs::PackedId GetTargetId() const override { return targetId_; }
  DeviceRequests* GetRequests() const override;
  void OnRetrieveSent() override;

 private:
  ecs::PackedId targetId_;
};

}  // namespace kestrel::character

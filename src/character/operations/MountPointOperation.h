#pragma once
// The buttons of an item installed on the level's mount points. Every frame,
// while the item is in hand, it looks for a free mount point the character
// can reach (nearest first, the smaller angle on a tie; a blocked box or path
// leaves hint 39); while another item is in hand, for an installed device to
// take back. Presses go to the item's controller as input 9 (with the point)
// and 10 (with the device). Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "character/items/MountPoint.h"
#include "character/operations/AgentOperation.h"

#include "engine/Object.h"

namespace kestrel::engine {
class Component;
class GameObject;
}

namespace kestrel::settings {
class MountDeployableConfig;
}

namespace kestrel::character {

class ItemModeController;

class MountPlaceRequest final : public CounterHolder {
 public:
  explicit MountPlaceRequest(ItemModeController* controller) : controller_(controller) {}
  bool IsActive() const { return active_; }
  void Activate() { active_ = true; }
  void Clear() { active_ = false; }
  bool IsAllowedInMotionState() const;
  /// The place operation of the item's config (A or B).
  void SetOperationFromConfigA();
  void SetOperationFromConfigB();
  static int32_t GetPendingHint();
  static void SetPendingHint(int32_t id);

 private:
  ItemModeController* controller_;
  bool active_ = false;
};

class MountRetrieveRequest final : public CounterHolder {
 public:
  /// The operation value of its own operation's row.
  static constexpr int32_t kOperationId = 28001;
  explicit MountRetrieveRequest(ItemModeController* controller);
  int16_t GetOperationValue() const { return value_; }
  void SetOperationValue(int16_t value) { value_ = value; }
  bool IsActive() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  void Activate() { active_ = true; }
  void Clear() { active_ = false; }
  MountedObject* GetTarget() const { return target_; }
  void SetTarget(MountedObject* target) { target_ = target; }
  /// The operation's value, then the look test's score of the device.
  OrderKey GetOrderKey() const override { return LookKey(value_); }
  /// No target, not active.
  void ClearTarget() {
    target_ = nullptr;
    active_ = false;
  }
  /// The tool config of the controller's item (none without a controller or config).
  const settings::MountDeployableConfig* GetItemConfig() const;
  /// The request keeps no count: a set is logged as not supported and the count stays.
  void SetCounter(int32_t value) override;

 private:
  ItemModeController* controller_;
  int16_t value_ = 0;
  bool active_ = false;
  MountedObject* target_ = nullptr;
};

class MountPointOperation final : public AgentOperation {
 public:
  /// The tag a level object's game object carries when it is a mount point.
  static constexpr const char* kMountPointTag = "MountPoint";
  /// The hint of a stand place whose box or path is blocked.
  static constexpr int32_t kBlockedHint = 39;
  /// The share of the body's half height the path test sweeps with.
  static constexpr float kPathScale = 0.55f;

  /// The controller of the item, set up at once (none without an item); the requests; the controller's
  /// change event hides the hint, the agent's item switch gives the held point back. The level's objects
  /// with the mount-point tag are added at once.
  MountPointOperation(LocalCharacterAgent& agent, Equipment* item);
  ~MountPointOperation() override;

  ItemModeController* GetController() const { return controller_; }
  MountPlaceRequest& GetPlaceRequest() { return place_; }
  MountRetrieveRequest& GetRetrieveRequest() { return retrieve_; }
  const std::vector<MountPoint*>& GetMountPoints() const { return points_; }
  bool IsUsePending() const { return usePending_; }

  /// A level object: kept when its game object has the mount-point tag and a mount-point component, until
  /// the component goes.
  void OnMountPointAdded(engine::GameObject* object);
  void OnMountPointRemoved(engine::GameObject* object);
  /// Direct forms (the level's own list, tests).
  void AddMountPoint(MountPoint* point);
  void RemoveMountPoint(MountPoint* point);
  /// The controller's change event: the hint goes.
  void OnControllerEvent();
  /// The agent's item switch: once the item leaves the hands, the point the search held is given back.
  void OnHeldControllerRemoved(EquipmentController* controller);
  /// The use button: a pending switch to the item (its use operation) or back (its second operation).
  void RequestUse();
  /// What the button shows: the item's second operation (back) while it is in hand, else its use operation.
  int32_t GetOperationId() const override;
  /// The panel's button is held like every item's: the finger down is the use button (the hands take the
  /// item up), and lifting it while the item is in hand is the item's use let go (the controller's flag 0),
  /// which installs at the point the search holds, or sends the hands back without one.
  void Press() override { RequestUse(); }
  bool TakesHold() const override { return true; }
  void LetGo() override;
  void Update() override;
  void Release() override;
  void ResetRequests();
  /// The controller's motion-state rule and the item's count (false and 0 without a controller).
  bool IsAllowedInMotionState() const { return place_.IsAllowedInMotionState(); }
  int32_t GetCount() const;
  void SetCount(int32_t value);
  /// The controller's choice of the operation a use starts now (0 without a controller).
  int32_t SelectOperationId() const;

  /// The mount-point search: true when a stand place was taken as the controller's mount point.
  bool SearchMountPoints();
  /// The retrieve search: true when a device was found and offered.
  bool SearchRetrieve();
  /// Draws each tested retrieve box (green free, red blocked) for debugging; off by default, since the
  /// debug sink keeps every line it is given.
  static void SetDrawRetrieveBoxes(bool on) { drawBoxes_ = on; }

 private:
  struct RetrieveRecord {
    MountedObject* device = nullptr;
    float score1 = 0;
    float score2 = 0;
  };
  void ClearMountPoint();
  void WithdrawRetrieve();
  /// Drops the level's mount points whose components were destroyed.
  void DropGonePoints();

  MountRetrieveRequest retrieve_;
  MountPlaceRequest place_;
  ItemModeController* controller_ = nullptr;
  std::vector<MountPoint*> points_;
  // The level's points added by their objects, watched so that a destroyed one is dropped.
  std::vector<std::pair<MountPoint*, engine::Ref<engine::Component>>> levelPoints_;
  bool usePending_ = false;
  // Kept between frames so that a search allocates nothing once they have grown.
  std::vector<MountCandidate> candidates_;
  std::vector<RetrieveRecord> records_;
  static inline bool drawBoxes_ = false;
};

}  // namespace kestrel::character

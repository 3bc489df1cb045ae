#pragma once
// The agent of every character but the local player's: received messages
// drive it. It keeps one remote item module per item slot (the first module
// made for a slot keeps it), the module of the item in use, one item timer
// its modules share, and the two battle times from which received poses may
// move and turn the character (a pose sequence of its own holds them back).
// Received item notices go to the modules through Dispatch. Main thread only.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "character/core/BattleTimer.h"
#include "character/core/CharacterAgent.h"
#include "core/RingBuffer.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::character {

class IPoseEntry;
class RemoteEquipmentModule;

/// One decoded item notice about another player (what the battle message
/// handlers hand the agent). Fields a kind does not use are ignored.
struct RemoteItemNotice {
  enum Kind : uint8_t {
    kRaised,       ///< Flag
    kUseStage,     ///< Slot, Value (the stage), optional Position and Euler
    kTarget,       ///< Slot
    kSignal,       ///< Slot, Value, Flag (the signal reaches the module only when set)
    kQuery,        ///< Slot, Value
    kEvent,        ///< Value (the active module)
    kWeaponEvent,  ///< Slot, Value (kind), Phase
    kBroadcast,
    kItemInUse,    ///< Slot
    kRopeDeploy,   ///< Slot, Mode, Position, Rotation
    kRopePlace,    ///< Slot, Index, Value (target id), Mode, Position, Rotation
    kRopeEnter,    ///< Slot, Index
    kRopeLeave,    ///< Slot, Index
    kRopeStage,    ///< Slot, Index, Value (the stage)
    kDevicePlaced, ///< Slot, Position, Rotation
    kDeviceStop,   ///< Slot
    kStationApproach,  ///< Slot, ObjectId
    kStationMount,     ///< Slot, ObjectId
    kStationLeave,     ///< Slot, ObjectId
    kStationUnlink,    ///< Slot
    kKindCount
  };
  Kind NoticeKind = kBroadcast;
  uint16_t Slot = 0;
  int32_t Value = 0;
  int32_t Phase = 0;
  int32_t Mode = 0;
  int32_t Index = 0;
  bool Flag = false;
  uint64_t ObjectId = 0;
  std::optional<engine::Vector3> Position;
  std::optional<engine::Vector3> Euler;
  engine::Quaternion Rotation = engine::Quaternion::identity();
};

class RemoteCharacterAgent : public CharacterAgent, public IRemoteCharacter {
 public:
  /// The received relays reach the agent through IRemoteCharacter; its position is the agent's own.
  engine::Vector3 GetPosition() const override { return CharacterAgent::GetPosition(); }
  static constexpr const char* kTypeName = "RemoteCharacterAgent";
  /// Seconds past now to which ClampPoseTimes lowers the pending pose times.
  static constexpr float kPoseResumeDelay = 0.15f;
  /// A queued entry falls due this long after it arrives (the two parts added in this order).
  static constexpr float kEntryDelayA = 0.125f;
  static constexpr float kEntryDelayB = 0.0625f;
  /// Pose kinds are 0 (none) to 29.
  static constexpr int32_t kPoseKindCount = 30;

  RemoteCharacterAgent();
  ~RemoteCharacterAgent() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RemoteCharacterAgent(*this));
  }

  // ---- the module table ----
  /// Makes a module of class T for the item; the agent owns it. The module
  /// files itself under its item's slot unless the slot is taken.
  template <class T, class... Args>
  T* MakeModule(Equipment& item, Args&&... args) {
    auto module = std::make_unique<T>(*this, item, std::forward<Args>(args)...);
    T* raw = module.get();
    owned_.push_back(std::move(module));
    return raw;
  }
  /// Adopts a module made elsewhere (the item classes' remote makers).
  RemoteEquipmentModule* AdoptModule(std::unique_ptr<RemoteEquipmentModule> module);
  /// Files a module under a slot; false (nothing changes) when the slot has one.
  bool RegisterModule(uint16_t slot, RemoteEquipmentModule* module);
  RemoteEquipmentModule* FindModule(uint16_t slot) const;
  /// The slot's module as T; null for none or another class (logged).
  template <class T>
  T* FindModuleAs(uint16_t slot, const char* what) const {
    RemoteEquipmentModule* m = FindModule(slot);
    T* typed = dynamic_cast<T*>(m);
    if (!typed) LogWrongModule(slot, what, m != nullptr);
    return typed;
  }
  const std::vector<std::pair<uint16_t, RemoteEquipmentModule*>>& GetModules() const { return table_; }
  RemoteEquipmentModule* GetActiveModule() const { return activeModule_; }
  void SetActiveModule(RemoteEquipmentModule* module) { activeModule_ = module; }
  /// The module of the character's item in use; none when it holds none.
  RemoteEquipmentModule* GetActiveItemModule() const;
  /// The modules of the character's items: the two loadout items by their
  /// class, the extra and the two entry items plain. Then the active module
  /// hears the current action. Once per character.
  void BuildModules();
  /// A module for an item handed over later, by its class; a missing item is logged.
  RemoteEquipmentModule* BuildModuleFor(Equipment* item);

  // ---- the shared item timer and the pose times ----
  BattleTimer*& ItemTimer() { return itemTimer_; }
  void StopItemTimer();
  /// Selects the item, then after the switch time makes it the item in use and
  /// runs `done`; answers the switch time. An item the character does not
  /// carry is logged and answers 0.
  float BeginTimedSwitch(Equipment* item, std::function<void()> done = {});
  void SetActiveItem(Equipment* item);
  /// Back to the first item of the selected item's swap pair.
  void RestoreItem();
  /// Lowers each pending pose time to now + 0.15 when it is later.
  void ClampPoseTimes();
  /// ClampPoseTimes, then motion state 1 unless the body override is set.
  void ResetMotion();
  /// Pose kind 0 and each chosen pose time to positive infinity.
  void SuspendPoseTimes(bool position, bool rotation);
  /// Resuming is ClampPoseTimes; else pose kind 0 and both times suspended.
  void SetFollow(bool resume);
  float GetPositionTime() const { return positionTime_; }
  float GetRotationTime() const { return rotationTime_; }
  void SetPoseTimes(float position, float rotation) {
    positionTime_ = position;
    rotationTime_ = rotation;
  }
  int32_t GetPoseCounter() const { return poseCounter_; }
  void SetPoseKind(int32_t kind) { poseCounter_ = kind; }
  const engine::Vector3& GetLastPosition() const { return lastPosition_; }
  void SetLastPosition(const engine::Vector3& p) { lastPosition_ = p; }
  const engine::Vector3& GetLastEuler() const { return lastEuler_; }
  void SetLastEuler(const engine::Vector3& e) { lastEuler_ = e; }

  // ---- the delayed queue of received poses ----
  /// A pose report: each present value replaces one part of the last
  /// recorded position or aim angles (yaw the y, pitch the x, roll the z).
  void EnqueuePose(std::optional<float> x, std::optional<float> y, std::optional<float> z, std::optional<float> yaw,
                   std::optional<float> pitch, std::optional<float> roll);
  /// A pose report that also sets the pose kind when due; a kind outside 0 to 29 is logged and dropped.
  void EnqueuePoseKind(int32_t kind, const engine::Vector3& position, const engine::Vector3& aimEuler);
  /// A blend record with its pose kind (0 to 29; another kind is logged and dropped).
  void EnqueueBlendSet(int32_t kind, const net::NetPoseDelta& record, const engine::Vector3& position,
                       const engine::Vector3& aimEuler);
  /// The motion state a blend record of this kind takes; -1 for none (kind 0).
  static int32_t BlendSetMotionState(int32_t kind);
  /// Stamps the entry with its due time and queues it (the agent disposes of it).
  void Push(IPoseEntry* entry);
  /// Once a frame: due entries apply oldest first; the first one not yet due begins and waits.
  void ProcessQueue();
  /// The motion state of the current pose kind, following resumed soon first.
  void ApplyPoseKind();
  size_t PendingPoseCount() const { return static_cast<size_t>(entries_.GetCount()); }
  IPoseEntry* GetCurrentEntry() const { return currentEntry_; }

  // ---- queries ----
  /// Whether the character's buffs hold an active blocking effect.
  bool HasBlockingBuff() const;
  /// Whether the character's attribute is not 0.
  bool HasAttribute(int32_t id) const;
  /// The item in use is a linked weapon in mode 1 and the character's weight is at least 1.
  bool IsAimingLinkedWeapon() const;
  /// False while blocked; else whether attribute 26 or 7 is set.
  bool HasSpecialVision() const;
  /// The active module hears the current action; nothing without one.
  void NotifyCurrentModule();

  // ---- received data ----
  /// Hands an item notice to the module it names (see RemoteItemNotice).
  void Dispatch(const RemoteItemNotice& notice);
  /// A received item effect: mode 2 on a selected item with an effect row
  /// (ConfigTable91) plays it at the pose through a submitted command.
  void OnItemEffect(int32_t mode, int32_t kind, const net::NetVector3& position, const net::NetQuaternion& rotation);

  /// Blends, timers, then the item timer and the pose commands that are due.
  void TickAgent() override;

 protected:
  RemoteCharacterAgent(const RemoteCharacterAgent& other);
  void OnReady() override;
  void OnReleasing() override;

 private:
  void LogWrongModule(uint16_t slot, const char* what, bool found) const;
  void OnActionChanged();
  void OnItemInUseChanged();
  RemoteEquipmentModule* ModuleForNotice(uint16_t slot, const char* what) const;

  std::vector<std::pair<uint16_t, RemoteEquipmentModule*>> table_;
  std::vector<std::unique_ptr<RemoteEquipmentModule>> owned_;
  RemoteEquipmentModule* activeModule_ = nullptr;
  Equipment* shownItem_ = nullptr;
  BattleTimer* itemTimer_ = nullptr;
  void DisposeEntries();
  /// A kind of 0 to 29; another is logged as dropped.
  bool AcceptPoseKind(int32_t kind, const char* what) const;

  float positionTime_ = -1;
  float rotationTime_ = -1;
  engine::Vector3 lastPosition_;
  engine::Vector3 lastEuler_;
  int32_t poseCounter_ = 0;
  RingBuffer<IPoseEntry*> entries_;
  IPoseEntry* currentEntry_ = nullptr;
  bool built_ = false;
  bool subscribed_ = false;
};

}  // namespace kestrel::character

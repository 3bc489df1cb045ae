#pragma once
// The audio request services behind BattleAudio: singletons that carry out
// one kind of request each. Battle code goes through BattleAudio; only tests
// and the battle systems' group reach these directly. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/audio/SoundGroupTable.h"
#include "core/RecordService.h"
#include "core/Singleton.h"
#include "core/SystemGroup.h"
#include "core/ThrottledQueue.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

using EmitterRef = engine::Ref<engine::GameObject>;

/// Posts an event on an emitter: the playing id, 0 without an emitter or for id 0.
class PlayRequestService final : public Singleton<PlayRequestService> {
 public:
  struct Request {
    uint32_t EventId = 0;
    uint32_t Reserved = 0;
    EmitterRef Emitter;
  };
  uint32_t Play(const Request& request);

 private:
  friend class Singleton<PlayRequestService>;
  PlayRequestService() = default;
};

/// Sets a switch on an emitter when it exists.
class SwitchRequestService final : public Singleton<SwitchRequestService> {
 public:
  struct Request {
    int32_t GroupId = 0;
    int32_t StateId = 0;
    EmitterRef Emitter;
  };
  void Set(const Request& request);

 private:
  friend class Singleton<SwitchRequestService>;
  SwitchRequestService() = default;
};

/// Sets a game parameter on an existing emitter, else globally.
class ParameterRequestService final : public Singleton<ParameterRequestService> {
 public:
  struct Request {
    int32_t ParameterId = 0;
    float Value = 0;
    EmitterRef Emitter;
  };
  void Set(const Request& request);

 private:
  friend class Singleton<ParameterRequestService>;
  ParameterRequestService() = default;
};

/// The default emitter: one persistent object for sounds without a place,
/// made by Init and destroyed by Release.
class DefaultEmitterHolder final : public ISystem, public Singleton<DefaultEmitterHolder> {
 public:
  static constexpr const char* kName = "DefaultSoundEmitter";
  void Init() override;
  void Update() override {}
  void Release() override;
  /// The default emitter; made on first use when Init has not run.
  EmitterRef GetEmitter();

 private:
  friend class Singleton<DefaultEmitterHolder>;
  DefaultEmitterHolder() = default;
  EmitterRef emitter_;
};

/// One emitter per emitter type 1 to 10, under a root of its own. Placement
/// requests are queued; each frame every type's best distance restarts and the
/// type's emitter goes to the request of that frame nearest (squared distance)
/// to the battle camera, so positional sounds of one type share one emitter at
/// the nearest recent source. Init makes the root and the slots, Release
/// destroys them and drops the pending requests.
struct EmitterPlacement {
  int32_t Type = 0;
  engine::Vector3 Position{};
};
class BattleEmitterPool final : public ThrottledQueue<BattleEmitterPool, EmitterPlacement>,
                                public Singleton<BattleEmitterPool> {
 public:
  static constexpr int kTypeCount = 10;
  static constexpr const char* kRootName = "BattleEmitterPool";
  static constexpr const char* kSlotPrefix = "PooledSoundEmitter";
  struct Slot {
    int32_t Type = 0;
    int32_t Spare = 0;
    EmitterRef Object;
    float BestDistance = std::numeric_limits<float>::max();
  };

  /// The transform the root hangs on at Init (the sound group's root); none leaves it at the top.
  void SetRootParent(engine::Ref<engine::Transform> parent) { rootParent_ = std::move(parent); }
  void Init() override;
  void Update() override;
  void Release() override;
  /// The type's slot, made (under the root when there is one) when missing; null outside 1 to 10.
  Slot* GetOrCreateSlot(int32_t type);
  /// The type's emitter object (its slot made when missing); null outside 1 to 10.
  EmitterRef GetEmitterObject(int32_t type);
  const EmitterRef& GetRoot() const { return root_; }
  int SlotCount() const { return static_cast<int>(slots_.size()); }

 protected:
  void Process(EmitterPlacement& request) override;

 private:
  friend class Singleton<BattleEmitterPool>;
  BattleEmitterPool() = default;
  engine::Ref<engine::Transform> rootParent_;
  EmitterRef root_;
  std::map<int32_t, Slot> slots_;
};

/// Game parameter settings carried out two a frame: on the target object while
/// it lives (the object-scoped value), else globally.
struct RtpcCommand {
  int32_t ParameterId = 0;
  float Value = 0;
  EmitterRef Target;
};
class RtpcCommandQueue final : public ThrottledQueue<RtpcCommandQueue, RtpcCommand>, public Singleton<RtpcCommandQueue> {
 public:
  int MaxPerFrame() const override { return 2; }

 protected:
  void Process(RtpcCommand& command) override;

 private:
  friend class Singleton<RtpcCommandQueue>;
  RtpcCommandQueue() = default;
};

/// Switch settings carried out twenty a frame; one whose object is gone is dropped.
struct SwitchCommand {
  int32_t GroupId = 0;
  int32_t StateId = 0;
  EmitterRef Target;
};
class SwitchCommandQueue final : public ThrottledQueue<SwitchCommandQueue, SwitchCommand>,
                                 public Singleton<SwitchCommandQueue> {
 public:
  int MaxPerFrame() const override { return 20; }

 protected:
  void Process(SwitchCommand& command) override;

 private:
  friend class Singleton<SwitchCommandQueue>;
  SwitchCommandQueue() = default;
};

/// One announcement at a time on the default emitter. While one plays, a
/// request becomes the single pending one unless the pending one lasts longer;
/// when the playing one's duration has passed, the pending one plays.
class AnnouncementQueue final : public ISystem, public Singleton<AnnouncementQueue> {
 public:
  struct Request {
    int32_t EventId = 0;
    float Duration = 0;
  };
  void Init() override {}
  void Update() override {}
  /// Forgets both announcements and cancels the timer.
  void Release() override { Clear(); }
  void Announce(const Request& request);
  bool IsPlaying() const { return current_.has_value(); }
  bool HasPending() const { return pending_.has_value(); }
  void Clear();

 private:
  friend class Singleton<AnnouncementQueue>;
  AnnouncementQueue() = default;
  void PlayCurrent();
  void Finished();
  std::optional<Request> current_;
  std::optional<Request> pending_;
  int32_t timer_ = 0;
};

/// One SoundGroupTable per group id; release clears every table (they stay registered).
class SoundGroupRegistry final : public ISystem, public Singleton<SoundGroupRegistry> {
 public:
  void Init() override {}
  void Update() override {}
  void Release() override { ClearAll(); }
  void Play(int32_t groupId, int kind, bool positional, const EmitterRef& emitter);
  SoundGroupTable* Find(int32_t groupId);
  const std::map<int32_t, std::unique_ptr<SoundGroupTable>>& GetTables() const { return tables_; }
  void ClearAll();

 private:
  friend class Singleton<SoundGroupRegistry>;
  SoundGroupRegistry() = default;
  std::map<int32_t, std::unique_ptr<SoundGroupTable>> tables_;
};

/// Events started with a value on an emitter, by id. The value is kept with
/// the play and handed to its callback when the play ends: when PlayStopService
/// ends it, or when its emitter is gone at an update.
struct ValuedPlay {
  uint32_t EventId = 0;
  EmitterRef Emitter;
  float Value = 0;
  std::function<void(int32_t id, float value)> Callback;
  uint32_t PlayingId = 0;
};
class ValuedPlayService final : public AutoIdRecordService<ValuedPlayService, ValuedPlay> {
 public:
  /// Starts the event and keeps the play; its id.
  int32_t Add(const ValuedPlay& play) override;
  void Visit(Entry& entry) override;
  /// Stops the play's event, runs its callback and drops it; false when unknown.
  bool End(int32_t id);

 private:
  friend class Singleton<ValuedPlayService>;
  ValuedPlayService() = default;
};

/// Ends, by id, what ValuedPlayService started.
class PlayStopService final : public ISystem, public Singleton<PlayStopService> {
 public:
  void Init() override {}
  void Update() override {}
  void Release() override {}
  void Remove(int32_t id) { ValuedPlayService::GetInstance().End(id); }

 private:
  friend class Singleton<PlayStopService>;
  PlayStopService() = default;
};

/// The trigger volumes and the members they watch: adding a volume offers it
/// every known member, adding a member offers it to every volume.
class IVolumeMember;

class ITriggerVolume {
 public:
  virtual ~ITriggerVolume() = default;
  virtual void Offer(IVolumeMember* member) = 0;
};
class VolumeRegistry final : public ISystem, public Singleton<VolumeRegistry> {
 public:
  void Init() override {}
  void Update() override {}
  void Release() override;
  void AddVolume(ITriggerVolume* volume);
  void RemoveVolume(ITriggerVolume* volume);
  /// Removes the volume and adds it again.
  void Reregister(ITriggerVolume* volume);
  void AddMember(IVolumeMember* member);
  void RemoveMember(IVolumeMember* member);
  int VolumeCount() const { return static_cast<int>(volumes_.size()); }
  int MemberCount() const { return static_cast<int>(members_.size()); }

 private:
  friend class Singleton<VolumeRegistry>;
  VolumeRegistry() = default;
  std::vector<ITriggerVolume*> volumes_;
  std::vector<IVolumeMember*> members_;
};

}  // namespace kestrel::battle

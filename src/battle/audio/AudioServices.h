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
#include <vector>

#include "battle/audio/SoundGroupTable.h"
#include "core/RecordService.h"
#include "core/Singleton.h"
#include "core/SystemGroup.h"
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

/// Ten emitters keyed 1 to 10 under the default emitter. Within one frame a
/// key's emitter goes to the requested position nearest to the battle camera.
class PlacedEmitterService final : public Singleton<PlacedEmitterService> {
 public:
  static constexpr int kCount = 10;
  struct Request {
    int32_t Key = 0;
    float X = 0, Y = 0, Z = 0;
  };
  void Place(const Request& request);
  /// The emitter of key 1 to 10 (made on first use); null for other keys.
  EmitterRef GetEmitter(int32_t key);
  /// Forgets the nearest distances (done at the first request of each frame).
  void ResetNearest();
  /// Drops the emitters (they are destroyed with the default emitter).
  void Clear();

 private:
  friend class Singleton<PlacedEmitterService>;
  PlacedEmitterService() { ResetNearest(); }
  std::array<EmitterRef, kCount> emitters_;
  std::array<float, kCount> nearest_{};
  int frame_ = -1;
};

/// The emitters registered for classification against the listener, keyed by
/// the emitter's instance id (0 for none). Classifying comes with the model
/// and scene utilities; the record is kept here.
struct EmitterRecord {
  EmitterRef Emitter;
  bool Flag = false;
  int LastClass = -1;
};
class EmitterRegistry final : public RecordService<EmitterRegistry, EmitterRecord> {
 public:
  int32_t GetId(const EmitterRecord& record) override;
  void Visit(Entry&) override {}

 private:
  friend class Singleton<EmitterRegistry>;
  EmitterRegistry() = default;
};

/// One announcement at a time on the default emitter. While one plays, a
/// request becomes the single pending one unless the pending one has a higher
/// priority; when the playing one's duration has passed, the pending one plays.
class AnnouncementService final : public Singleton<AnnouncementService> {
 public:
  struct Request {
    int32_t EventId = 0;
    float Duration = 0;
    int32_t Priority = 0;
  };
  void Announce(const Request& request);
  bool IsPlaying() const { return playing_; }
  bool HasPending() const { return hasPending_; }
  /// Forgets the playing and pending announcements and cancels the timer.
  void Clear();

 private:
  friend class Singleton<AnnouncementService>;
  AnnouncementService() = default;
  void Start(const Request& request);
  void Finished();
  bool playing_ = false;
  bool hasPending_ = false;
  Request pending_;
  int32_t timer_ = 0;
};

/// One SoundGroupTable per group id.
class SoundGroupService final : public Singleton<SoundGroupService> {
 public:
  void Play(int32_t groupId, int kind, bool positional, const EmitterRef& emitter);
  SoundGroupTable* Find(int32_t groupId);
  /// Clears every table.
  void Clear();

 private:
  friend class Singleton<SoundGroupService>;
  SoundGroupService() = default;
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

#pragma once
// The battle's sound facade. Battle code never calls the sound engine: each
// operation fills a small request and hands it to one of the audio services
// (AudioServices.h) or the emitter pool (SoundEmitterPool.h). Every sound
// engine call is skipped while the settings' sound switch is off. Main thread
// only; no instances.

#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

#include "battle/audio/AudioServices.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::config {
class ConfigRow80;
}

namespace kestrel::battle {

/// Whatever holds an item with sounds (a character's equipment): the sound
/// rows of its current item for a flag.
class IItemSoundSource {
 public:
  virtual ~IItemSoundSource() = default;
  virtual std::vector<const config::ConfigRow80*> GetItemSoundRows(bool flag) const = 0;
};

class BattleAudio {
 public:
  BattleAudio() = delete;

  /// Registers the object with the sound engine under its instance id.
  static void BindEmitter(const EmitterRef& emitter);
  static uint32_t Play(uint32_t eventId, const EmitterRef& emitter);
  static uint32_t PlayOnDefault(uint32_t eventId);
  /// The switch (group, state) and then the event on the battle manager's
  /// impact anchor where it is; nothing without a manager or anchor.
  static void PlayNamedOnBattleEmitter(const std::string& eventName, uint32_t groupId, uint32_t stateId);
  static void PlayOnBattleEmitter(uint32_t eventId, uint32_t groupId, uint32_t stateId);
  /// A pooled emitter at the point for `lifetime` seconds.
  static void PlayAtPoint(uint32_t eventId, engine::Vector3 point, float lifetime);
  static void PlayAtPose(uint32_t eventId, engine::Vector3 position, engine::Quaternion rotation, float lifetime);
  /// A pooled emitter that follows `target` for `lifetime` seconds.
  static void PlayOnTracked(uint32_t eventId, const EmitterRef& target, float lifetime);
  /// Plays on the pooled emitter of type `key` (1 to 10) where it stands now
  /// and queues the position; the emitter goes to the frame's request nearest
  /// to the battle camera when the pool updates. Null for other keys.
  static EmitterRef PlayAt(int32_t key, uint32_t eventId, engine::Vector3 position);
  static void RegisterEmitter(const EmitterRef& emitter, bool flag);
  static void UnregisterEmitter(const EmitterRef& emitter);
  static void SetSwitch(int32_t groupId, int32_t stateId, const EmitterRef& emitter);
  static void SetGlobalParameter(int32_t parameterId, float value);
  /// The global game parameters 11, 13, 21 and 24 of the sound project.
  static void SetParameter11(int value);
  static void SetParameter13(int value);
  static void SetParameter21(int value);
  static void SetParameter24(int value);
  /// Starts the event with a value; the id ReleasePlaying takes.
  static int32_t PlayWithValue(uint32_t eventId, const EmitterRef& emitter, float value);
  static void ReleasePlaying(int32_t id);
  /// Lends a pooled emitter that follows the target; the key UntrackTarget takes.
  static int32_t TrackTarget(const EmitterRef& target);
  static void UntrackTarget(int32_t key);
  /// Queues the announcement (AnnouncementQueue); the priority is not used.
  static void Announce(int32_t eventId, int32_t priority, float duration);
  static void PlayGroup(int32_t groupId, int kind, bool positional, const EmitterRef& emitter);
  /// Posts the item's sound rows for the flag on the object.
  static void PostItemSounds(const IItemSoundSource& holder, const EmitterRef& emitter, bool flag);
  static SoundGroupTable::EntryList BuildGroupEntries(int32_t groupId, int kind, bool positional) {
    return SoundGroupTable::BuildGroupEntries(groupId, kind, positional);
  }
};

}  // namespace kestrel::battle

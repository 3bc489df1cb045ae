#pragma once
// The sound emitters whose floor relation to the listener the sound project
// filters on. Each update re-evaluates every emitter against the battle
// camera and sets the emitter's floor game parameter when the relation
// changed: 0 same floor (within the tolerance) or in sight, 1 one floor
// below the listener, 2 one floor above, 3 further apart. Keyed by the
// emitter's instance id. Main thread only.

#include <cstdint>
#include <limits>

#include "core/RecordService.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

struct EmitterFloorEntry {
  engine::Ref<engine::GameObject> Emitter;
  /// Selects the second floor parameter.
  bool Flag = false;
  int32_t LastRelation = std::numeric_limits<int32_t>::min();
};

class EmitterFloorTracker final : public RecordService<EmitterFloorTracker, EmitterFloorEntry> {
 public:
  static constexpr int32_t kNeverReported = std::numeric_limits<int32_t>::min();
  /// Sound parameter table positions of the two floor parameters.
  static constexpr int kParameterEntry = 14;
  static constexpr int kFlaggedParameterEntry = 15;

  /// The instance id; 0 for none or a destroyed object.
  static int32_t GetKey(const engine::Object* object);

  /// Adds or replaces the emitter's entry, always as never reported so the
  /// next update sets the parameter; its key. A null or destroyed emitter is
  /// logged and not registered (key 0).
  int32_t Register(const EmitterFloorEntry& entry);
  int32_t Add(const EmitterFloorEntry& entry) override { return Register(entry); }
  using RecordService::Contains;
  bool Contains(const engine::Object* object) const { return Contains(GetKey(object)); }
  /// Nothing when the object has no entry.
  void Unregister(const engine::Object* object) { Remove(GetKey(object)); }
  /// Relates the entry's emitter to the battle camera and reports a change;
  /// nothing for a gone emitter or without a battle camera.
  void UpdateEntry(EmitterFloorEntry& entry);

  int32_t GetId(const EmitterFloorEntry& entry) override { return GetKey(entry.Emitter.get()); }
  void Visit(Entry& entry) override { UpdateEntry(entry.RecordValue); }

 private:
  friend class Singleton<EmitterFloorTracker>;
  EmitterFloorTracker() = default;
};

}  // namespace kestrel::battle

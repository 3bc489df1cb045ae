#pragma once
// Debug helpers of the battle screen: a recorder of object and point events
// with the frame and the distance from the local player, and an overlay
// switch with two events a lobby script subscribes to, which also labels an
// object's buffs at their sources through the debug-text hook (which draws
// nothing in this build). Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class BuffSet;

struct DebugRecord {
  /// 1 for an object event, 0 for a point event.
  int32_t kind = 0;
  engine::Ref<engine::GameObject> object;
  uint64_t value = 0;
  engine::Vector3 point;
  int32_t frame = 0;
  /// From the local player; -1 for an object event without an object.
  float distance = -1;
};

class DebugRecorder {
 public:
  /// Nothing without a battle whose local player has a character.
  void RecordObjectEvent(const engine::Ref<engine::GameObject>& object, uint64_t value);
  void RecordPointEvent(uint64_t value, const engine::Vector3& point);
  const std::vector<DebugRecord>& GetRecords() const { return records_; }

 private:
  std::vector<DebugRecord> records_;
};

class DebugOverlay final : public Singleton<DebugOverlay> {
 public:
  using TextHook = std::function<void(const engine::Vector3& at, const std::string& text, engine::Color color)>;
  /// Where labels go (nothing is drawn unless a hook is installed).
  static TextHook& DebugText();

  /// Labels each buff of the set at its source: a scene object (kind 9) or a
  /// character by its owner slot (kind 10), raised 0.1 m per label placed.
  void LabelBuffs(const BuffSet& buffs);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  int add_EventA(std::function<void(bool)> listener);
  void remove_EventA(int token);
  int add_EventB(std::function<void()> listener);
  void remove_EventB(int token);

 private:
  friend class Singleton<DebugOverlay>;
  DebugOverlay() = default;
  bool enabled_ = true;
  int nextToken_ = 1;
  std::vector<std::pair<int, std::function<void(bool)>>> eventA_;
  std::vector<std::pair<int, std::function<void()>>> eventB_;
};

}  // namespace kestrel::battle

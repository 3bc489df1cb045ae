#pragma once
// A battle object that aim assist may lock on to: its aim points, its team,
// whether it may be aimed at now, and its own parts (which do not hide its
// points). Objects list themselves by type id while they take part in the
// battle and leave before they go. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Transform.h"

namespace kestrel::battle {

class IBattleSystem {
 public:
  virtual ~IBattleSystem() = default;
  virtual int32_t GetSystemTypeId() const = 0;
  /// Null when the object has no aim points.
  virtual const std::vector<engine::Ref<engine::Transform>>* GetAimPoints() const = 0;
  virtual int32_t GetSystemTeamId() const = 0;
  virtual bool IsAimable() const = 0;
  virtual const std::vector<engine::Ref<engine::Transform>>* GetOwnTransforms() const = 0;
};

class BattleSystemList {
 public:
  /// A null object or a type id already listed is logged and refused.
  static bool Add(IBattleSystem* system);
  static void Remove(const IBattleSystem* system);
  /// By type id.
  static const std::map<int32_t, IBattleSystem*>& All();
};

}  // namespace kestrel::battle

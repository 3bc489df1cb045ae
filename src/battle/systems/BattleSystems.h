#pragma once
// The battle's system group: the singleton services that start, update and end
// with the battle, in this order: timers (plain, with an int, with an object),
// valued-play stop and start, the volume registry, timed emitters, the emitter
// pool, the text colour pulse, the default emitter, the hints and the
// objective event counter, then the members registered by higher layers (the
// world's volume grid) in the order registered. Init adds any member missing
// (never twice) and initialises all; Release releases all in order and empties
// the group.

#include "core/Singleton.h"
#include "core/SystemGroup.h"

#include <vector>

namespace kestrel::battle {

class BattleSystems final : public SystemGroup<BattleSystems>, public Singleton<BattleSystems> {
 public:
  static constexpr int kMemberCount = 12;
  void Init();
  /// A member of a higher layer, added on every Init from now on (once however
  /// often it is registered).
  void Register(ISystem* member);
  void Unregister(ISystem* member);
  void Update() { UpdateAll(); }
  void Release() { ReleaseAll(); }

 private:
  friend class Singleton<BattleSystems>;
  BattleSystems() = default;
  std::vector<ISystem*> registered_;
};

}  // namespace kestrel::battle

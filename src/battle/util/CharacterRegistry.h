#pragma once
// The session's members that take its per-frame passes: the battle's
// characters and the scene items the battle manager registers. A member may
// be removed during a pass (by its own tick, say): its entry becomes a hole
// that the rest of the pass skips and that is compacted when the pass ends.
// Main thread only.

#include <vector>

namespace kestrel::battle {

class RegistryMember {
 public:
  virtual ~RegistryMember() = default;
  virtual void Tick() {}
  virtual void LateTick() {}
  virtual void Release() {}
};

class CharacterRegistry {
 public:
  /// Appends the member (no duplicate check: a member added twice ticks twice).
  void Add(RegistryMember* member);
  /// Takes out the first entry of the member and calls its Release; nothing when it is not registered.
  void Remove(RegistryMember* member);
  void Tick();
  void LateTick();
  /// Calls Release on every member, which stay listed; refused (logged) during a pass.
  void ReleaseAll();

  int Count() const { return static_cast<int>(members_.size()); }
  bool IsRunning() const { return running_; }

 private:
  template <class F>
  void Pass(F&& visit);
  void EndPass();
  bool running_ = false;
  bool dirty_ = false;
  std::vector<RegistryMember*> members_;
};

}  // namespace kestrel::battle

#pragma once
// Pooled sound emitters. SoundEmitterPool keeps idle emitter objects on a
// stack under one persistent root (60 made by Init) and lends one per entry:
// an entry's emitter follows its target each update. TimedEmitters lends one
// for a lifetime and gives it back when that has passed. Both are battle
// systems. Main thread only.

#include <cstdint>
#include <vector>

#include "battle/audio/AudioServices.h"
#include "core/RecordService.h"

namespace kestrel::battle {

struct EmitterLease {
  EmitterRef Target;   ///< what the emitter follows, or none
  EmitterRef Emitter;  ///< the lent emitter
};

class SoundEmitterPool final : public AutoIdRecordService<SoundEmitterPool, EmitterLease> {
 public:
  static constexpr const char* kRootName = "SoundEmitterPool";
  struct AddRequest {
    EmitterRef Target;
  };

  /// Prepares the entries, then makes the root and the emitters made ahead.
  void Init() override;
  /// Destroys the idle emitters and the root (lent ones go with it), then the entries.
  void Release() override;

  /// A new entry holding an emitter (at the target when there is one); its key.
  int32_t Add(const AddRequest& request);
  using AutoIdRecordService::Add;
  /// Gives the entry's emitter back to the stack and drops the entry.
  void Remove(const int32_t& key) override;
  /// The entry's emitter; null for a key without an entry.
  EmitterRef GetEmitter(int32_t key) const;
  void Visit(Entry& entry) override { UpdateEntry(entry.RecordValue); }
  void UpdateEntry(EmitterLease& entry);

  int IdleCount() const { return static_cast<int>(idle_.size()); }
  EmitterRef GetRoot() const { return root_; }
  int GetAdvanceCount() const { return advance_; }

 private:
  friend class Singleton<SoundEmitterPool>;
  SoundEmitterPool() { idle_.reserve(advance_); }
  void Prewarm();
  EmitterRef CreateEmitter();
  EmitterRef Take();
  void Recycle(const EmitterRef& emitter);
  void DestroyAll();

  std::vector<EmitterRef> idle_;
  EmitterRef root_;
  int advance_ = 60;
};

class TimedEmitters final : public ISystem, public Singleton<TimedEmitters> {
 public:
  void Init() override {}
  void Update() override {}
  void Release() override {}
  /// Lends an emitter (following `target` when given) for `lifetime` seconds.
  EmitterRef Acquire(const EmitterRef& target, float lifetime);
  /// Ends a lease.
  static void ReleaseLease(int32_t key);

 private:
  friend class Singleton<TimedEmitters>;
  TimedEmitters() = default;
};

}  // namespace kestrel::battle

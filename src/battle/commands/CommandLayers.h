#pragma once
// The generic layers every battle command derives from. T is the concrete
// command class itself, so Get hands out a T and Dispose returns the object to
// the pool of T (core's ListPool, one pool per type). Each layer's Dispose
// clears what the layer added and then calls the layer below.
//
//   PooledCommand<T>              time stamp, pool, disposal
//   CharacterCommand<T, Target>   the object acted on, through one interface
//   ValueCommand<T, Target, V>    sets one property; restores the value it replaced
//   BlendCommand<T, Target, V>    starts a timed blend of one channel
//   StopBlendCommand<T, Target>   ends a running blend
//   KeyedCommand<T>               addressed by an id-index key instead of a reference
//   MessageCommand<T, M>          applies one received battle message
//
// Targets are plain pointers: the objects a battle's commands act on live
// until the session's timeline is cleared at the end of the battle, but for a
// player removed mid-battle, whose commands the session drops first.

#include <memory>
#include <string>
#include <type_traits>

#include "battle/session/ITimelineCommand.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/TypeName.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

class BattleSession;
class BattleContext;

template <class T>
class PooledCommand : public ITimelineCommand {
 public:
  /// A pooled or new T with its time at -1 and every payload cleared.
  static T* Get() {
    T* command = TypePool<T>::GetInstance().Get().release();
    command->idle_ = false;
    return command;
  }
  static void Prewarm(int count) { TypePool<T>::GetInstance().Prewarm(count); }
  static size_t PooledCount() { return TypePool<T>::HasInstance() ? TypePool<T>::GetInstance().Count() : 0; }

  bool IsRecorded() const override { return true; }
  float GetTime() const override { return time_; }
  void SetTime(float time) override { time_ = time; }
  void Dispose() override {
#if KESTREL_DEBUG_CHECKS
    if (idle_) {
      Log::Error("battle command " + Describe() + " was disposed twice; the second dispose is ignored");
      return;
    }
#endif
    SetTime(-1);
    idle_ = true;
    TypePool<T>::GetInstance().ReleaseTrusted(std::unique_ptr<T>(static_cast<T*>(this)));
  }
  std::string Describe() const override { return TypeName<T>(); }

 protected:
  PooledCommand() = default;

 private:
  float time_ = -1;
  bool idle_ = true;
};

template <class T, class Target>
class CharacterCommand : public PooledCommand<T> {
 public:
  T* Init(Target* target) {
    target_ = target;
    // Taken while the target is alive: a removed owner's commands are found by it after the target is gone.
    if constexpr (std::is_polymorphic_v<Target>) {
      targetObject_ = target ? dynamic_cast<const void*>(target) : nullptr;
    } else {
      targetObject_ = target;
    }
    return static_cast<T*>(this);
  }
  Target* GetTarget() const { return target_; }
  const void* GetTargetObject() const override { return targetObject_; }
  void Dispose() override {
    target_ = nullptr;
    targetObject_ = nullptr;
    PooledCommand<T>::Dispose();
  }

 protected:
  Target* target_ = nullptr;

 private:
  const void* targetObject_ = nullptr;
};

/// The previous value is captured on the first execution only, so a replay's
/// re-execution never overwrites what PrepareReplay restores.
template <class T, class Target, class V>
class ValueCommand : public CharacterCommand<T, Target> {
 public:
  using Value = V;
  T* Init(Target* target, const V& value) {
    CharacterCommand<T, Target>::Init(target);
    value_ = value;
    return static_cast<T*>(this);
  }
  const V& GetCarriedValue() const { return value_; }
  const V& GetPrevious() const { return previous_; }
  bool IsExecuted() const { return executed_; }

  void Execute() override {
    if (!executed_) {
      CapturePrevious();
      executed_ = true;
    }
    SetValue(value_);
  }
  void PrepareReplay() override { SetValue(previous_); }
  void Dispose() override {
    value_ = V();
    executed_ = false;
    previous_ = V();
    CharacterCommand<T, Target>::Dispose();
  }

 protected:
  /// Reads the property from the target.
  virtual V GetValue() = 0;
  /// Writes the property on the target.
  virtual void SetValue(const V& value) = 0;
  virtual void CapturePrevious() { previous_ = GetValue(); }

  V value_{};
  bool executed_ = false;
  V previous_{};
};

template <class T>
class KeyedCommand : public PooledCommand<T> {
 public:
  T* Init(const ecs::IdIndexPair& key) {
    key_ = key;
    return static_cast<T*>(this);
  }
  ecs::IdIndexPair& GetKeyRef() { return key_; }
  void Dispose() override {
    key_ = ecs::IdIndexPair();
    PooledCommand<T>::Dispose();
  }

 protected:
  ecs::IdIndexPair key_;
};

/// M is the received message type. Init with a pointer borrows the message
/// (its owner keeps it alive); Init with ownership keeps it until Dispose.
template <class T, class M>
class MessageCommand : public PooledCommand<T> {
 public:
  T* Init(const M* message) {
    owned_.reset();
    message_ = message;
    return static_cast<T*>(this);
  }
  T* Init(std::unique_ptr<M> message) {
    owned_ = std::move(message);
    message_ = owned_.get();
    return static_cast<T*>(this);
  }
  const M* GetMessage() const { return message_; }
  void Dispose() override {
    message_ = nullptr;
    owned_.reset();
    PooledCommand<T>::Dispose();
  }
  static BattleSession* GetSession();
  static BattleContext* GetBattleContext();

 protected:
  const M* message_ = nullptr;

 private:
  std::unique_ptr<M> owned_;
};

}  // namespace kestrel::battle

#include "battle/session/ActiveBattle.h"

namespace kestrel::battle {

template <class T, class M>
BattleSession* MessageCommand<T, M>::GetSession() {
  return ActiveBattle::GetSession();
}
template <class T, class M>
BattleContext* MessageCommand<T, M>::GetBattleContext() {
  return ActiveBattle::GetContext();
}

}  // namespace kestrel::battle

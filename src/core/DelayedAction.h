#pragma once
// Callbacks with stored arguments, run once a delay has passed on the frame
// clock (the engine's scaled frame time): each update adds the frame time to
// every pending action, and an action whose waited time is strictly greater
// than its delay runs and is dropped, also when it has no callback. With the
// time scale at 0 nothing falls due.
//
//   IntTimerService::GetInstance().Add({0.5f, [](int key) { ... }, 7});

#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

#include "core/RecordService.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace kestrel {

template <class... TArgs>
struct DelayedAction {
  float Delay = 0;
  std::function<void(TArgs...)> Callback;
  std::tuple<TArgs...> Arguments{};
  float Elapsed = 0;

  DelayedAction() = default;
  DelayedAction(float delay, std::function<void(TArgs...)> callback, TArgs... args)
      : Delay(delay), Callback(std::move(callback)), Arguments(std::move(args)...) {}

  void Invoke() const {
    if (Callback) std::apply(Callback, Arguments);
  }
};

template <class... TArgs>
class DelayedActionRunner final : public AutoIdRecordService<DelayedActionRunner<TArgs...>, DelayedAction<TArgs...>> {
  using Base = AutoIdRecordService<DelayedActionRunner<TArgs...>, DelayedAction<TArgs...>>;

 public:
  /// Schedules `callback(args...)` after `delay` seconds; the id Remove takes.
  int32_t Schedule(float delay, std::function<void(TArgs...)> callback, TArgs... args) {
    return this->Add(DelayedAction<TArgs...>(delay, std::move(callback), std::move(args)...));
  }

  void Visit(typename Base::Entry& entry) override {
    DelayedAction<TArgs...>& action = entry.RecordValue;
    action.Elapsed += engine::Time::deltaTime();
    if (action.Elapsed <= action.Delay) return;
    const int32_t id = entry.RecordId;
    // Dropped before the call: a callback may schedule or cancel, and the
    // callback object stays alive in the retired entry until the walk ends.
    this->Remove(id);
    action.Invoke();
  }

 private:
  friend class Singleton<DelayedActionRunner>;
  DelayedActionRunner() = default;
};

/// Delayed calls with one int (emitter leases).
using IntTimerService = DelayedActionRunner<int32_t>;
/// Delayed calls with one engine object (emitter unregistration).
using ObjectTimerService = DelayedActionRunner<engine::Ref<engine::Object>>;
/// Delayed calls with two objects, and with an unsigned id and an object.
using ObjectPairTimerService = DelayedActionRunner<engine::Ref<engine::Object>, engine::Ref<engine::Object>>;
using IdObjectTimerService = DelayedActionRunner<uint32_t, engine::Ref<engine::Object>>;

}  // namespace kestrel

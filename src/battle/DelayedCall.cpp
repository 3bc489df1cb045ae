/*
 * Keeps one static queue of callbacks and a countdown to the moment the queue next needs looking
 * at. Scheduling lowers the countdown and adds an entry; Tick takes the elapsed time off it and
 * runs the queue once it reaches zero. Due times count from the clock read at the last Tick, Init
 * or Clear, so a span starts there rather than at the moment of the request.
 */
#include "battle/DelayedCall.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace kestrel::battle {

namespace {
// Taking a frame's time off a number this large rounds back to the same number, so an idle
// countdown does not wear down.
constexpr float kNever = std::numeric_limits<float>::max();
/// A countdown that ends on the next tick.
constexpr float kNextTick = 1e-6f;
struct State {
  float lastTime = 0;
  float countdown = kNever;
  render::DelayedCallQueue queue;
  std::unordered_map<int, DelayedCall::Handle> byHandle;
  int nextHandle = 1;
};
State& GetState() {
  static State state;
  return state;
}

// Whether the call ran at once.
bool Prepare(const DelayedCall::Callback& callback, float seconds) {
  if (!callback) throw std::invalid_argument("DelayedCall needs a callback");
  if (seconds <= 0.0f) {
    callback();
    return true;
  }
  State& state = GetState();
  // Zero or less means the countdown is used up, as it is while Tick runs callbacks, so it must
  // not win the minimum. For a call in 0.5 seconds, 2 left becomes 0.5, and so does -0.1.
  state.countdown = state.countdown <= 0 ? seconds : std::min(state.countdown, seconds);
  return false;
}
}  // namespace

void DelayedCall::Run(Callback callback, float seconds) {
  if (Prepare(callback, seconds)) return;
  State& state = GetState();
  std::unique_ptr<render::DelayedCallEntry> entry = ListPool::Get<render::DelayedCallEntry>();
  entry->Init(std::move(callback), state.lastTime + seconds);
  state.queue.Add(std::move(entry));
}

DelayedCall::Handle DelayedCall::RunCancellable(Callback callback, float seconds) {
  if (Prepare(callback, seconds)) return nullptr;
  State& state = GetState();
  auto entry = std::make_shared<render::DelayedCallEntry>(std::move(callback), state.lastTime + seconds);
  state.queue.Add(entry);
  return entry;
}

int DelayedCall::Schedule(const Request& request) {
  if (!request.Call) {
    Log::Error("DelayedCall: a request without a callback");
    return 0;
  }
  State& state = GetState();
  const int handle = state.nextHandle++;
  if (state.nextHandle <= 0) state.nextHandle = 1;
  Callback call = request.Call;
  // With a delay of zero or less the lambda runs inside this call, before the handle is listed:
  // its erase finds nothing, and the null result becomes 0.
  Handle h = RunCancellable(
      [handle, call] {
        GetState().byHandle.erase(handle);
        call();
      },
      request.Delay);
  if (!h) return 0;
  state.byHandle[handle] = std::move(h);
  return handle;
}

void DelayedCall::Cancel(int& handle) {
  State& state = GetState();
  if (auto it = state.byHandle.find(handle); it != state.byHandle.end()) {
    // The queue shares this entry, so the flag, not the erase, is what skips the callback.
    it->second->Cancelled = true;
    state.byHandle.erase(it);
  }
  handle = -1;
}

void DelayedCall::Tick() {
  State& state = GetState();
  const float now = engine::Time::time();
  state.countdown -= now - state.lastTime;
  state.lastTime = now;
  if (state.countdown > 0) return;
  const float next = state.queue.RunDue(state.lastTime);
  // A callback may have scheduled a call during the run and set the countdown itself; the smaller
  // span is kept so that neither is looked at late.
  state.countdown = state.countdown <= 0 ? next : std::min(state.countdown, next);
}

void DelayedCall::Init() {
  State& state = GetState();
  state.lastTime = engine::Time::time();
  // Calls already waiting are looked at on the next tick; "never" would leave them waiting for good. Not
  // zero: a countdown of zero or less reads as "nothing pending" to the next call's Run.
  state.countdown = state.queue.Count() > 0 ? kNextTick : kNever;
  ListPool::Prewarm<render::DelayedCallEntry>(10);
}

size_t DelayedCall::Pending() { return static_cast<size_t>(GetState().queue.Count()); }

void DelayedCall::Clear() {
  State& state = GetState();
  state.queue.Clear();
  state.byHandle.clear();
  state.countdown = kNever;
  state.lastTime = engine::Player::HasCurrent() ? engine::Time::time() : 0.0f;
}

}  // namespace kestrel::battle

/*
 * Runs a character's one-shot timers on the battle clock and blends its two-component value along
 * with one of them. StartTimer takes a timer from the pool. Update then measures the running
 * timers at one battle time, feeds the bound one to the listener, and moves the done ones through
 * finished_ back to pool_ before calling their callbacks. timers_ owns the timers, while the other
 * lists hold plain pointers into it. There is a single listener, so a new binding takes the blend
 * over from the timer bound before.
 */
#include "character/CharacterTimers.h"

#include <exception>
#include <string>
#include <utility>

#include "battle/session/ActiveBattle.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {

// An exception that escaped here would leave Update before finished_ is cleared, and the next
// update would put the same timers into the pool a second time.
template <class F, class... A>
void CallLogged(const F& callback, A... args) {
  try {
    callback(args...);
  } catch (const std::exception& e) {
    Log::Error(std::string("CharacterTimerScheduler: a completion callback failed: ") + e.what());
  } catch (...) {
    Log::Error("CharacterTimerScheduler: a completion callback failed");
  }
}

}  // namespace

void BattleClockTimer::Start(float duration) {
  ClearCallbacks();
  startTime_ = battle::ActiveBattle::Now();
  duration_ = duration;
}

BattleClockTimer& BattleClockTimer::UpdateProgress(float now) {
  // A rewound clock can stand before the start, and the timer then waits instead of ending.
  // Started at 10 with duration 0.4, it has progress -1 at 9.9, 0.25 at 10.1, and 1.25 with done
  // set at 10.5.
  if (startTime_ > now) {
    progress_ = -1;
    done_ = false;
  } else if (duration_ <= 0) {
    progress_ = 1;
    done_ = true;
  } else {
    progress_ = (now - startTime_) / duration_;
    done_ = progress_ >= 1;
  }
  return *this;
}

BattleClockTimer& BattleClockTimer::OnComplete(std::function<void()> callback) {
  if (callback) onComplete_.push_back(std::move(callback));
  return *this;
}

BattleClockTimer& BattleClockTimer::OnCompleteLate(std::function<void(float)> callback) {
  if (callback) onCompleteLate_.push_back(std::move(callback));
  return *this;
}

BattleClockTimer& BattleClockTimer::BindProgress(float x, float y) { return BindProgress(engine::Vector2{x, y}); }

BattleClockTimer& BattleClockTimer::BindProgress(engine::Vector2 to) {
  owner_->BindProgressListener(to, *this);
  return *this;
}

void BattleClockTimer::ClearCallbacks() {
  onComplete_.clear();
  onCompleteLate_.clear();
}

void Vector2ProgressListener::Prepare(engine::Vector2 to) {
  // Reading the current value at binding time lets a blend that replaces another go on from where
  // that one got to, without a jump.
  from_ = target_->GetBlendVector();
  to_ = to;
}

void Vector2ProgressListener::OnProgress(bool done, float progress) {
  // Progress is often past 1 by the frame that ends the timer, so interpolating with it would
  // overshoot the target.
  if (done) {
    target_->SetBlendVector(to_);
    return;
  }
  target_->SetBlendVector({from_.x + (to_.x - from_.x) * progress, from_.y + (to_.y - from_.y) * progress});
}

CharacterTimerScheduler::CharacterTimerScheduler(IBlendVectorTarget& agent) : listener_(agent), listeners_{&listener_} {}

BattleClockTimer& CharacterTimerScheduler::StartTimer(float duration) {
  BattleClockTimer& timer = TakeFromPool();
  timer.Start(duration);
  running_.push_back(&timer);
  return timer;
}

BattleClockTimer& CharacterTimerScheduler::TakeFromPool() {
  if (pool_.empty()) {
    timers_.push_back(std::make_unique<BattleClockTimer>(*this));
    return *timers_.back();
  }
  BattleClockTimer* timer = pool_.back();
  pool_.pop_back();
  return *timer;
}

bool CharacterTimerScheduler::CollectIfDone(BattleClockTimer& timer) {
  if (!timer.IsDone()) return false;
  finished_.push_back(&timer);
  return true;
}

void CharacterTimerScheduler::BindProgressListener(engine::Vector2 to, BattleClockTimer& timer) {
  listener_.Prepare(to);
  listener_.boundTimer = &timer;
}

void CharacterTimerScheduler::Update() {
  if (running_.empty()) return;
  const float now = battle::ActiveBattle::Now();
  for (BattleClockTimer* timer : running_) timer->UpdateProgress(now);
  for (TimerProgressListener* listener : listeners_) {
    BattleClockTimer* bound = listener->boundTimer;
    if (!bound || bound->GetProgress() < 0) continue;
    listener->OnProgress(bound->IsDone(), bound->GetProgress());
    // Unbound before the timer returns to the pool; otherwise its next use would drive the blend
    // towards the old target.
    if (bound->IsDone()) listener->boundTimer = nullptr;
  }
  std::erase_if(running_, [&](BattleClockTimer* timer) { return CollectIfDone(*timer); });

  // Each timer is back in the pool before its callbacks run, so one they
  // start may reuse it; its callbacks were taken out first, so none runs twice.
  for (size_t i = 0; i < finished_.size(); ++i) {
    BattleClockTimer& timer = *finished_[i];
    onComplete_.swap(timer.onComplete_);
    onCompleteLate_.swap(timer.onCompleteLate_);
    // Taken before any callback runs, because a callback may start this same timer again and
    // overwrite its start and duration. With an end time of 10.4 and now at 10.5, late is 0.1.
    const float late = onCompleteLate_.empty() ? 0.0f : now - timer.GetEndTime();
    ReturnToPool(timer);
    for (const auto& callback : onComplete_) CallLogged(callback);
    for (const auto& callback : onCompleteLate_) CallLogged(callback, late);
    onComplete_.clear();
    onCompleteLate_.clear();
  }
  finished_.clear();
}

void CharacterTimerScheduler::CancelAll() {
  for (BattleClockTimer* timer : running_) {
    timer->ClearCallbacks();
    ReturnToPool(*timer);
  }
  running_.clear();
  for (TimerProgressListener* listener : listeners_) listener->boundTimer = nullptr;
}

void CharacterTimerScheduler::DetachCallbacks() {
  // The blend binding is left alone, so a bound blend still runs on to its target.
  for (BattleClockTimer* timer : running_) timer->ClearCallbacks();
}

}  // namespace kestrel::character

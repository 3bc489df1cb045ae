/*
 * Runs one-shot timers on two static pools that are filled on first use. A handle borrows an entry
 * for one run: Start or Restart creates it, Update polls it, and it leaves the handle through the
 * finished callback or through a cancel. The entry compares its clock with a start time and a
 * duration instead of counting down, so a late poll loses no time. On both ways out the callbacks
 * are moved to locals and the entry is pooled before they run, so a callback may start the next
 * timer at once and may even be given the same entry.
 */
#include "character/core/BattleTimer.h"

#include <cassert>
#include <memory>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
constexpr size_t kPrewarmed = 16;

// Without a manager or a session the time reads 0, so a timer created then counts from 0.
float SessionNow() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  battle::BattleSession* session = manager ? manager->GetSession() : nullptr;
  return session ? session->GetNow() : 0.0f;
}
}  // namespace

// The pools own every handle and entry ever made; the stacks hold the idle ones.
struct BattleTimerPools {
  // Because the objects sit behind unique_ptr, growth of `all` does not move them and the raw
  // pointers in `idle` stay valid. An empty stack makes a new object rather than failing.
  template <class T>
  struct Pool {
    std::vector<std::unique_ptr<T>> all;
    std::vector<T*> idle;
    Pool() {
      idle.reserve(kPrewarmed);
      for (size_t i = 0; i < kPrewarmed; ++i) idle.push_back(Make());
    }
    T* Make() {
      all.push_back(std::unique_ptr<T>(new T()));
      return all.back().get();
    }
    T* Rent() {
      if (idle.empty()) return Make();
      T* t = idle.back();
      idle.pop_back();
      return t;
    }
  };
  static Pool<BattleTimer>& Handles() {
    static Pool<BattleTimer> pool;
    return pool;
  }
  static Pool<BattleTimerEntry>& Entries() {
    static Pool<BattleTimerEntry> pool;
    return pool;
  }
};

// ---- handle ----

BattleTimer::BattleTimer() : detach_([this] { DetachEntry(); }) {}

void BattleTimer::Prewarm() {
  (void)BattleTimerPools::Handles();
  (void)BattleTimerPools::Entries();
}

BattleTimer* BattleTimer::Rent() { return BattleTimerPools::Handles().Rent(); }
// A handle must come back once per Rent; pushed twice, it would be rented to two owners.
void BattleTimer::Return(BattleTimer* handle) { BattleTimerPools::Handles().idle.push_back(handle); }
size_t BattleTimer::PooledHandles() { return BattleTimerPools::Handles().idle.size(); }
size_t BattleTimer::PooledEntries() { return BattleTimerPools::Entries().idle.size(); }

BattleTimer* BattleTimer::Renew(BattleTimer*& variable) {
  Stop(variable);
  variable = Rent();
  return variable;
}

BattleTimer* BattleTimer::Start(BattleTimer*& variable, std::optional<float> start, float duration) {
  BattleTimer* h = Renew(variable);
  h->entry_ = BattleTimerEntry::Create(start, duration);
  return h;
}

void BattleTimer::Stop(BattleTimer*& variable) {
  BattleTimer* h = variable;
  if (!h) return;
  // The cancel callback runs in here, while the variable still holds the handle but the handle has
  // no run any more.
  h->CancelEntry();
  Return(h);
  variable = nullptr;
}

void BattleTimer::Update() {
  if (entry_) entry_->Update(detach_);
}

// Callbacks and clock live in the entry, so they must be set again after a restart.
BattleTimer* BattleTimer::Restart(std::optional<float> start, float duration) {
  CancelEntry();
  entry_ = BattleTimerEntry::Create(start, duration);
  return this;
}

void BattleTimer::CancelEntry() {
  if (BattleTimerEntry* e = entry_) {
    entry_ = nullptr;
    e->Cancel();
  }
}

bool BattleTimer::Check(const char* what) const {
  if (entry_) return true;
  assert(!"a battle timer callback set on a handle without a run");
  Log::ErrorFormat("BattleTimer: {0} on a timer that does not run; ignored", what);
  return false;
}

BattleTimer* BattleTimer::OnCompleteWithTime(CompletedHandler handler) {
  if (Check("OnCompleteWithTime")) entry_->SetCompletedWithTime(std::move(handler));
  return this;
}

BattleTimer* BattleTimer::OnComplete(std::function<void()> handler) {
  if (Check("OnComplete")) entry_->SetCompleted(std::move(handler));
  return this;
}

BattleTimer* BattleTimer::OnCancel(std::function<void()> handler) {
  if (Check("OnCancel")) entry_->SetCancel(std::move(handler));
  return this;
}

BattleTimer* BattleTimer::OnProgress(std::function<void(float)> handler) {
  if (Check("OnProgress")) entry_->SetProgress(std::move(handler));
  return this;
}

BattleTimer* BattleTimer::WithClock(Clock clock, std::optional<float> start) {
  if (!Check("WithClock")) return this;
  if (!clock && !start) {
    assert(!"a battle timer clock without a clock or a start time");
    Log::Error("BattleTimer: WithClock without a clock or a start time; ignored");
    return this;
  }
  entry_->SetClock(std::move(clock), start);
  return this;
}

// ---- entry ----

BattleTimerEntry* BattleTimerEntry::Rent() { return BattleTimerPools::Entries().Rent(); }
void BattleTimerEntry::Return(BattleTimerEntry* entry) { BattleTimerPools::Entries().idle.push_back(entry); }

BattleTimerEntry* BattleTimerEntry::Create(std::optional<float> start, float duration) {
  BattleTimerEntry* e = Rent();
  e->start_ = start ? *start : SessionNow();
  e->duration_ = duration;
  return e;
}

void BattleTimerEntry::SetClock(BattleTimer::Clock clock, std::optional<float> start) {
  clock_ = std::move(clock);
  if (start) start_ = *start;
  else if (clock_) start_ = clock_();
}

void BattleTimerEntry::ClearCallbacks() {
  timed_ = nullptr;
  plain_ = nullptr;
  progress_ = nullptr;
  cancel_ = nullptr;
  clock_ = nullptr;
}

float BattleTimerEntry::Now() const { return clock_ ? clock_() : SessionNow(); }

void BattleTimerEntry::Update(const std::function<void()>& finished) {
  const float now = Now();
  if (now < start_) return;
  float progress = 1;
  bool done = true;
  if (duration_ > 0) {
    // Not clamped: start 10, duration 0.4 and a poll at 10.5 report 1.25. A duration of 0 or less
    // skips the division and completes at the first poll with progress 1.
    progress = (now - start_) / duration_;
    done = progress >= 1;
  }
  if (progress_) progress_(progress);
  if (!done) return;
  // Clears the handle's pointer first, so a completion that calls Start or Stop on the same
  // variable does not cancel an entry that is already pooled.
  if (finished) finished();
  BattleTimer::CompletedHandler timed = std::move(timed_);
  std::function<void()> plain = std::move(plain_);
  // Copied because the completion may rent this entry again and overwrite its fields. The end is
  // the nominal 10.4 of the example, not the poll time 10.5, so chained timers do not drift.
  const float end = start_ + duration_;
  const float duration = duration_;
  ClearCallbacks();
  Return(this);
  if (timed) timed(end, duration);
  else if (plain) plain();
}

void BattleTimerEntry::Cancel() {
  std::function<void()> cancel = std::move(cancel_);
  ClearCallbacks();
  Return(this);
  if (cancel) cancel();
}

}  // namespace kestrel::character

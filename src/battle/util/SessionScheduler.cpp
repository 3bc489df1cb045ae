/*
 * Holds callbacks sorted by session time and runs them from Update. The static RunAfter, RunAt and
 * Update check CanSchedule first and then work on one lazily made instance; ScheduleAfter,
 * ScheduleAt and AdvanceTo do not check it themselves. Work that is already due bypasses the queue
 * and runs inside the scheduling call.
 */
#include "battle/util/SessionScheduler.h"

#include <memory>
#include <stdexcept>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"

namespace kestrel::battle {

namespace {
std::unique_ptr<SessionScheduler>& Instance() {
  static std::unique_ptr<SessionScheduler> instance;
  return instance;
}
}  // namespace

SessionScheduler& SessionScheduler::GetInstance() {
  if (!Instance()) Instance() = std::make_unique<SessionScheduler>();
  return *Instance();
}

bool SessionScheduler::CanSchedule() {
  BattleSession* session = ActiveBattle::GetSession();
  if (!session) {
    Log::Error("SessionScheduler: no battle session");
    return false;
  }
  if (session->IsReplaying()) {
    Log::Error("SessionScheduler: the battle session is replaying");
    return false;
  }
  return true;
}

void SessionScheduler::RunAfter(Callback callback, float delay) {
  if (CanSchedule()) GetInstance().ScheduleAfter(std::move(callback), delay);
}

void SessionScheduler::RunAt(Callback callback, float sessionTime) {
  if (CanSchedule()) GetInstance().ScheduleAt(std::move(callback), sessionTime);
}

void SessionScheduler::Update() {
  if (CanSchedule()) GetInstance().AdvanceTo(ActiveBattle::GetSession()->GetNow());
}

void SessionScheduler::Reset() {
  // Emptied rather than destroyed at once: Reset may come from inside a call
  // that AdvanceTo is running.
  if (!Instance()) return;
  Instance()->calls_.Clear();
  Instance()->now_ = 0;
}

void SessionScheduler::ScheduleAfter(Callback callback, float delay) {
  if (!callback) throw std::invalid_argument("SessionScheduler needs a callback");
  if (delay <= 0) {
    callback();
    return;
  }
  // The delay counts from the last AdvanceTo, not from the session's current time: after an
  // advance to 10, a delay of 2 is due at 12.
  Insert(now_ + delay, std::move(callback));
}

void SessionScheduler::ScheduleAt(Callback callback, float time) {
  if (!callback) throw std::invalid_argument("SessionScheduler needs a callback");
  if (time <= now_) {
    callback();
    return;
  }
  Insert(time, std::move(callback));
}

void SessionScheduler::Insert(float time, Callback callback) {
  // AdvanceTo looks only at the front, so the earliest time has to stay there.
  calls_.InsertSorted(ScheduledCall{time, std::move(callback)}, [](const ScheduledCall& a, const ScheduledCall& b) {
    return a.time > b.time ? 1 : (a.time < b.time ? -1 : 0);
  });
}

void SessionScheduler::AdvanceTo(float time) {
  // Set before the loop, so a callback that schedules more work measures it from the new time.
  now_ = time;
  while (!calls_.Empty() && calls_.PeekFront().time <= now_) {
    // Taken off the queue before it runs, because the callback may insert calls or Reset the
    // scheduler; the loop then looks at the queue afresh.
    Callback callback = calls_.PopFront().callback;
    callback();
  }
}

}  // namespace kestrel::battle

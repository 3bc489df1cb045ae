/*
 * Keeps a copy of the server's clock in whole seconds and drives the keyed timers from it.
 * OnKeepAlive sets timestamp_, and Update advances it and then runs TickTimers. That pass fires
 * due timers, then erases the expired ones, then applies the adds queued meanwhile, so a callback
 * can add or stop timers without changing the map being walked. A new server time does not tick
 * the timers itself; they see the jump at the next whole second.
 */
#include "session/ServerTime.h"

#include <exception>

#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::session {

namespace {
constexpr int kKeepAliveTag = 101;

// The largest duration that still ends before the never-due second, from `now`.
int64_t NeverDueGap(int64_t now) { return now >= 0 ? ServerTime::kNeverDue - now : ServerTime::kNeverDue; }

std::function<int()>& HourOffset() {
  static std::function<int()> source;
  return source;
}
}  // namespace

ServerTime::ServerTime()
    : keepAliveListener_(Callback<net::TaggedMessage*>::Bind<&ServerTime::OnKeepAliveMessage>(*this)) {}

void ServerTime::SetHourOffsetSource(std::function<int()> source) { HourOffset() = std::move(source); }

int64_t ServerTime::LocalSeconds() {
  return (engine::DateTime::Now().Ticks() - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerSecond;
}

void ServerTime::AddListeners() {
  if (listening_) return;
  listening_ = true;
  EventMessenger::AddListener<net::TaggedMessage*>(kKeepAliveTag, keepAliveListener_);
}

void ServerTime::RemoveListeners() {
  if (!listening_) return;
  listening_ = false;
  EventMessenger::RemoveListener<net::TaggedMessage*>(kKeepAliveTag, keepAliveListener_);
}

void ServerTime::OnKeepAliveMessage(net::TaggedMessage* const& message) {
  auto* reply = dynamic_cast<net::Lobby101Response*>(message);
  if (reply && reply->HasField0()) OnKeepAlive(reply->GetField0());
}

void ServerTime::OnKeepAlive(int64_t serverSeconds) {
  const int64_t d = serverSeconds - timestamp_;
  // With the copy at 100, answers of 99 to 101 leave both timestamp_ and offset_ alone; 102
  // rewrites both.
  if (d >= -1 && d <= 1) return;  // small drift is tolerated
  timestamp_ = serverSeconds;
  offset_ = serverSeconds - LocalSeconds();
}

void ServerTime::Update() { Update(engine::Time::unscaledDeltaTime()); }

void ServerTime::Update(float unscaledDelta) {
  // Frames before the first server time are not accumulated either, so the clock does not start
  // with a backlog.
  if (timestamp_ < 1) return;
  accumulator_ += unscaledDelta;
  if (!(accumulator_ > 1.0f)) return;
  // After a long frame with 2.5 accumulated, the clock moves by 2 and 0.5 stays for later. The
  // timers are ticked once for the whole step, not once per second.
  const int64_t n = static_cast<int64_t>(accumulator_);
  timestamp_ += n;
  accumulator_ -= static_cast<float>(n);
  TickTimers();
}

bool ServerTimer::Tick(const std::shared_ptr<ServerTimer>& timer, int64_t now) {
  timer->lastTick = now;
  // A stopped timer has count 0, so it skips firing even when due and falls through to the
  // progress call.
  if (now >= timer->dueTime && timer->count != 0) {
    // The next due time runs from now, not from the missed one: due at 100 with interval 10 but
    // ticked at 103, it becomes 113. It is set before the callback, which therefore sees the next
    // due time. An interval too large to add without overflow becomes never due.
    timer->dueTime = timer->interval > NeverDueGap(now) ? ServerTime::kNeverDue : now + timer->interval;
    timer->remaining = 0;
    if (timer->onFire) {
      try {
        timer->onFire(timer);
      } catch (...) {
        if (timer->count > 0) --timer->count;  // a firing that raised still counts
        throw;
      }
    }
    // Counted after the callback, which still sees this firing included. The check keeps a timer
    // stopped by its own callback at 0; going to -1 would make it repeat without end.
    if (timer->count > 0) --timer->count;
    return timer->count == 0;
  }
  timer->remaining = timer->dueTime - now;
  if (timer->onProgress) timer->onProgress(timer);
  return timer->count == 0;
}

void ServerTime::TickTimers() {
  ticking_ = true;
  for (auto& [key, timer] : timers_) {
    try {
      if (ServerTimer::Tick(timer, timestamp_)) expiredKeys_.push_back(key);
    } catch (const std::exception& e) {
      Log::Error("Server timer " + key + ": " + e.what());
      // The exception skipped Tick's return value, so a timer whose last firing raised is marked
      // as expired here.
      if (timer->count == 0) expiredKeys_.push_back(key);
    }
  }
  ticking_ = false;
  // Erasing waits until the loop is over, because removing the current entry would invalidate the
  // loop's iterator.
  for (auto it = expiredKeys_.rbegin(); it != expiredKeys_.rend(); ++it) timers_.erase(*it);
  expiredKeys_.clear();
  std::vector<TimerRequest> pending;
  // Applied after the erase, so a one-shot timer that adds its own key again from its callback
  // gets a fresh entry instead of being removed with the old one.
  pending.swap(pendingAdds_);
  for (TimerRequest& request : pending) Apply(std::move(request));
}

void ServerTime::AddTimer(const std::string& key, int64_t duration, int32_t count, ServerTimerCallback onFire,
                          ServerTimerCallback onProgress) {
  TimerRequest request{key, duration, count, std::move(onFire), std::move(onProgress)};
  if (ticking_) {
    pendingAdds_.push_back(std::move(request));
    return;
  }
  Apply(std::move(request));
}

void ServerTime::Apply(TimerRequest request) {
  // A new key yields an empty pointer, filled on the next line. A known key keeps its object, so
  // holders of the shared pointer see the new values.
  std::shared_ptr<ServerTimer>& timer = timers_[request.key];
  if (!timer) timer = std::make_shared<ServerTimer>();
  timer->key = request.key;
  timer->interval = request.duration;
  timer->remaining = request.duration;
  timer->count = request.count;
  timer->onFire = std::move(request.onFire);
  timer->onProgress = std::move(request.onProgress);
  // A never-due duration stays never due, also for a timer updated in place.
  timer->dueTime = request.duration > NeverDueGap(timestamp_) ? kNeverDue : timestamp_ + request.duration;
}

void ServerTime::Reset() {
  accumulator_ = 0.0f;
  timestamp_ = 0;
  offset_ = 0;
  // listening_ is left as it is: an attached listener stays attached, and the next answer sets the
  // clock again.
  timers_.clear();
  pendingAdds_.clear();
  expiredKeys_.clear();
}

void ServerTime::StopTimer(const std::string& key) {
  auto it = timers_.find(key);
  // Only marked here; the erase is left to TickTimers, so the entry still counts in HasTimer until
  // then.
  if (it != timers_.end()) it->second->count = 0;
}

int64_t ServerTime::GetRemaining(const std::string& key) const {
  auto it = timers_.find(key);
  return it == timers_.end() ? -1 : it->second->remaining;
}

engine::DateTime ServerTime::ServerNowLocal() const {
  return engine::DateTime(engine::DateTime::UnixEpochTicks).ToLocalTime().AddSeconds(static_cast<double>(timestamp_));
}

engine::DateTime ServerTime::ToLocalDateTime() const {
  // Asked on each call, so a changed offset shows at once; without a source it is 0 hours.
  const int hours = HourOffset() ? HourOffset()() : 0;
  return engine::DateTime(engine::DateTime::UnixEpochTicks)
      .ToLocalTime()
      .ToUniversalTime()
      .AddSeconds(static_cast<double>(timestamp_))
      .AddHours(hours);
}

}  // namespace kestrel::session

/*
 * Keeps a running count of the server's time in whole Unix seconds. Keep-alive replies set the
 * count, and the per-frame update carries it forward between replies from unscaled frame time. The
 * two conversions at the end turn the count into a date, one in local time and one shifted by a
 * configurable number of hours.
 */
#include "battle/ServerTime.h"

#include "core/EventMessenger.h"
#include "engine/Time.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::battle {

namespace {
constexpr int kKeepAliveTag = 101;

// A function-local static, so one source serves every ServerTime and exists from its first use.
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
  // With a count of 1000, a reply of 1001 changes nothing, while 1002 replaces the count and
  // refreshes the offset.
  if (d >= -1 && d <= 1) return;  // small drift is tolerated
  timestamp_ = serverSeconds;
  offset_ = serverSeconds - LocalSeconds();
}

void ServerTime::Update() { Update(engine::Time::unscaledDeltaTime()); }

void ServerTime::Update(float unscaledDelta) {
  // Nothing is counted until a reply has given a positive time.
  if (timestamp_ < 1) return;
  accumulator_ += unscaledDelta;
  if (!(accumulator_ > 1.0f)) return;
  // With 2.5 gathered, 2 seconds move to the count and 0.5 stays for later frames.
  const int64_t n = static_cast<int64_t>(accumulator_);
  timestamp_ += n;
  accumulator_ -= static_cast<float>(n);
}

engine::DateTime ServerTime::ServerNowLocal() const {
  return engine::DateTime(engine::DateTime::UnixEpochTicks).ToLocalTime().AddSeconds(static_cast<double>(timestamp_));
}

engine::DateTime ServerTime::ToLocalDateTime() const {
  const int hours = HourOffset() ? HourOffset()() : 0;
  return engine::DateTime(engine::DateTime::UnixEpochTicks)
      .ToLocalTime()
      .ToUniversalTime()
      .AddSeconds(static_cast<double>(timestamp_))
      .AddHours(hours);
}

}  // namespace kestrel::battle

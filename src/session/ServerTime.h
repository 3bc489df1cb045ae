#pragma once
// The lobby server's clock on the client. The server's Unix time in seconds
// comes with every answer to the lobby keep-alive (tag 101); between answers
// the copy advances by whole seconds of unscaled frame time. An answer within
// one second of the copy is taken as drift and ignored. The timestamp is 0
// until the first answer. Main thread only.
//
// Named countdown timers run on this clock: a timer fires its callback when
// its due server second is reached and then every interval, `count` times (a
// negative count repeats until stopped), and tells its progress callback the
// seconds left at the ticks in between. Timers added while the timers are
// being ticked start after that tick; a timer whose callback raises is logged
// and the tick goes on. Timers survive sign-out.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "engine/DateTime.h"

namespace kestrel::net {
class TaggedMessage;
}

namespace kestrel::session {

class ServerTimer;
using ServerTimerCallback = std::function<void(const std::shared_ptr<ServerTimer>&)>;

class ServerTimer {
 public:
  std::string key;
  /// Server second of the next firing.
  int64_t dueTime = 0;
  /// Seconds until the due time, as of the last tick.
  int64_t remaining = 0;
  /// Firings left; negative never runs out.
  int32_t count = 0;
  int64_t interval = 100;
  int64_t lastTick = 0;
  ServerTimerCallback onFire;
  ServerTimerCallback onProgress;

  int64_t GetRemaining() const { return remaining; }
  /// One tick at `now`; true when the timer has no firing left.
  static bool Tick(const std::shared_ptr<ServerTimer>& timer, int64_t now);
};

class ServerTime final : public Singleton<ServerTime> {
 public:
  int64_t GetTimestamp() const { return timestamp_; }
  void SetTimestamp(int64_t seconds) { timestamp_ = seconds; }
  /// Timestamp minus the local clock's seconds at the last resynchronisation.
  int64_t GetOffset() const { return offset_; }
  void SetOffset(int64_t offset) { offset_ = offset; }
  /// Whole seconds from 1970-01-01 to the local clock's date and time (local, not universal).
  static int64_t LocalSeconds();

  /// Listens to the keep-alive answers on the messenger, or stops.
  void AddListeners();
  void RemoveListeners();
  /// The keep-alive answer's server time (field 0 of the tag-101 response).
  void OnKeepAlive(int64_t serverSeconds);
  /// Per frame: adds the frame's unscaled time, a whole second at a time.
  void Update();
  void Update(float unscaledDelta);

  /// A timer with this duration never fires.
  static constexpr int64_t kNeverDue = std::numeric_limits<int64_t>::max();
  /// Adds the timer, or updates the one of the key in place (due `duration`
  /// seconds from now; a never-due duration, or one that runs past the end
  /// of time, stays never due).
  void AddTimer(const std::string& key, int64_t duration, int32_t count, ServerTimerCallback onFire,
                ServerTimerCallback onProgress);
  /// No firing left: the timer goes at its next tick, after one last progress call.
  void StopTimer(const std::string& key);
  /// The timer's seconds left, or -1 without a timer of the key.
  int64_t GetRemaining(const std::string& key) const;
  bool HasTimer(const std::string& key) const { return timers_.count(key) != 0; }
  /// Back to the state of a new process: no server time, no timers.
  void Reset();
  size_t TimerCount() const { return timers_.size(); }

  /// The server time in the local time zone.
  engine::DateTime ServerNowLocal() const;
  /// The server time as a local date and time, with the player's hour offset.
  engine::DateTime ToLocalDateTime() const;
  /// The player's hour offset (from the player data once it exists; 0 until then).
  static void SetHourOffsetSource(std::function<int()> source);

 private:
  friend class Singleton<ServerTime>;
  ServerTime();
  void OnKeepAliveMessage(net::TaggedMessage* const& message);
  struct TimerRequest {
    std::string key;
    int64_t duration;
    int32_t count;
    ServerTimerCallback onFire, onProgress;
  };
  void Apply(TimerRequest request);
  void TickTimers();

  std::vector<TimerRequest> pendingAdds_;
  std::map<std::string, std::shared_ptr<ServerTimer>> timers_;
  bool ticking_ = false;
  std::vector<std::string> expiredKeys_;

  float accumulator_ = 0.0f;
  int64_t timestamp_ = 0;
  int64_t offset_ = 0;
  bool listening_ = false;
  Callback<net::TaggedMessage*> keepAliveListener_;
};

}  // namespace kestrel::session

#pragma once
// The lobby server's clock on the client. The server's Unix time in seconds
// comes with every answer to the lobby keep-alive (tag 101); between answers
// the copy advances by whole seconds of unscaled frame time. An answer within
// one second of the copy is taken as drift and ignored. The timestamp is 0
// until the first answer. Main thread only.
//
// (The named countdown timers that run on this clock are not built yet.)

#include <cstdint>
#include <functional>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "engine/DateTime.h"

namespace kestrel::net {
class TaggedMessage;
}

namespace kestrel::battle {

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

  float accumulator_ = 0.0f;
  int64_t timestamp_ = 0;
  int64_t offset_ = 0;
  bool listening_ = false;
  Callback<net::TaggedMessage*> keepAliveListener_;
};

}  // namespace kestrel::battle

#pragma once
// The lobby connection's latency as the player sees it: the connection
// manager stamps each keep-alive send here, and the keep-alive reply (tag
// 101) turns the time since then into half the round trip in milliseconds.
// The same handler set shows the record hint the lobby asks for (tag 305).

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::app {

class LobbyLatency final : public Singleton<LobbyLatency> {
 public:
  static constexpr int kRecordHint = 421;

  /// Real time in seconds of the last keep-alive send.
  void SetSendTime(double seconds) {
    sendTime_ = seconds;
    stamped_ = true;
  }
  double GetSendTime() const { return sendTime_; }
  int GetLatency() const { return latencyMs_; }
  void SetLatency(int ms) { latencyMs_ = ms; }
  /// The latency of a reply at `now`: half the time since the send, in whole
  /// milliseconds (truncated); unchanged while nothing was sent.
  void OnReply(double now);
  /// Back to before the first send.
  void Reset() {
    sendTime_ = 0;
    stamped_ = false;
    latencyMs_ = 0;
  }

 private:
  friend class Singleton<LobbyLatency>;
  LobbyLatency() = default;
  // Double, not float: a float stamp loses milliseconds after some hours of uptime.
  double sendTime_ = 0;
  bool stamped_ = false;
  int latencyMs_ = 0;
};

/// Tags 101 (the keep-alive reply) and 305 (a record hint).
class LatencyHandlers final : public Singleton<LatencyHandlers>, public net::LobbyHandlerSet {
 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<LatencyHandlers>;
  LatencyHandlers() : LobbyHandlerSet({101, 305}) {}
};

}  // namespace kestrel::app

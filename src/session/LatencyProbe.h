#pragma once
// The round-trip time to battle servers. A LatencyProbe opens a battle
// channel of its own to one server ("host:port"), with itself as the
// channel's handler object (the probe pair of ids 1 and 2, one number each),
// sends up to five timestamped pings, one per Step, and reports the mean of
// the echoed round trips rounded up to whole milliseconds. Each stage
// (connecting, waiting for echoes) has a deadline of 3.0 s; a deadline that
// passes, a failed connect or a lost connection ends the probe without a
// result. LatencyProbeSet runs one probe per target and repeats the whole
// measurement once when the selected server's value is still not usable.
//
// Main thread only: the channel set hands the callbacks and messages out in
// its per-frame update. Time is the engine's real time since start-up, or a
// clock put in its place.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/battle/runtime/BattleMessageRegistry.h"

namespace kestrel::net {
class IMessageChannelSet;
}

namespace kestrel::session {

class LatencyProbe final : public net::IBattleHandlerObject {
 public:
  static constexpr int PingCount = 5;
  static constexpr double DefaultTimeout = 3.0;
  enum State { Idle = 0, Connecting = 1, Connected = 2, Finished = 3 };

  /// Seconds of real time; null restores the engine's real time since start-up.
  using Clock = std::function<double()>;
  static void SetClock(Clock clock);
  static double Now();

  LatencyProbe(net::IMessageChannelSet& channels, std::string address, int regionId, double timeout = DefaultTimeout);
  ~LatencyProbe() override;

  /// Parses the address and connects a channel of its own; a bad address or
  /// port (outside 1 to 65535) is logged and finishes the probe.
  void Start();
  /// "host:port" split at its first ':' (the host not empty, the port a
  /// decimal from 1 to 65535 and nothing after it); false for anything else.
  static bool ParseAddress(std::string_view address, std::string& host, int& port);
  /// One update: while connected, one ping (five at most); then the deadline.
  /// True once the probe is finished.
  bool Step();
  bool IsDone() const { return state_ == Finished; }
  /// Closes the probe's channel.
  void Close();

  void OnConnected();
  void OnError(int code);
  void OnClosed();
  /// An echo of a ping's time stamp.
  void OnMessage(uint32_t echoed);

  void RegisterHandlers(net::BattleMessageRegistry& registry) override;

  State GetState() const { return state_; }
  int RegionId() const { return regionId_; }
  const std::string& Address() const { return address_; }
  int ChannelId() const { return channelId_; }
  int Sent() const { return sent_; }
  int Received() const { return received_; }
  /// The mean round trip once five echoes came back, else -1.
  int ResultMs() const { return result_; }

  /// Told the region and its mean when five echoes came back.
  std::function<void(int regionId, int milliseconds)> onResult;

 private:
  bool CheckDeadline();
  void SendPing();

  net::IMessageChannelSet& channels_;
  std::string address_;
  int regionId_;
  double timeout_;
  double deadline_ = 0;
  int channelId_ = -1;
  State state_ = Idle;
  int sent_ = 0;
  int received_ = 0;
  double totalMs_ = 0;
  int result_ = -1;
  bool channelOpen_ = false;
};

class LatencyProbeSet {
 public:
  using TargetSource = std::function<void(LatencyProbeSet& set)>;
  using ResultSink = std::function<void(int regionId, int milliseconds)>;

  explicit LatencyProbeSet(net::IMessageChannelSet& channels);
  ~LatencyProbeSet();

  /// Who adds the targets (once per Start); without one, the targets added before Start are kept.
  void SetTargetSource(TargetSource source) { targets_ = std::move(source); }
  /// Where each measured value goes.
  void SetResultSink(ResultSink sink) { sink_ = std::move(sink); }
  /// The selected region's value after a measurement (-1 when unmeasured).
  void SetSelectedValueSource(std::function<int()> source) { selected_ = std::move(source); }

  void AddTarget(const std::string& address, int regionId);
  /// Asks the target source for targets and starts every probe in order.
  void Start();
  /// Steps every probe; a finished one is closed and removed (the last moves into its place).
  void Update();
  /// Closes every probe and forgets them.
  void Stop();
  bool IsFinished() const { return finished_; }
  int Retries() const { return retries_; }
  const std::vector<std::unique_ptr<LatencyProbe>>& Probes() const { return probes_; }

  /// The event broadcast (no argument) when the selected value stays unusable after the repeat.
  static int UnusableEventId();

 private:
  net::IMessageChannelSet& channels_;
  TargetSource targets_;
  ResultSink sink_;
  std::function<int()> selected_;
  std::vector<std::unique_ptr<LatencyProbe>> probes_;
  bool finished_ = false;
  int retries_ = 0;
};

}  // namespace kestrel::session

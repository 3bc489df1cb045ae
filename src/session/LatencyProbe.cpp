/*
 * Measures the delay to battle servers by timing echoed pings, with one channel per target. Start
 * connects, the channel's callbacks move the probe's state on, and Step, called from the set's
 * Update, sends the pings and watches the deadline. Echoes arrive through the registered handlers
 * in OnMessage, which after the fifth passes the mean through onResult to the set's sink. Once no
 * probe is left, the set judges the selected value and then rests, measures again or broadcasts an
 * event.
 */
#include "session/LatencyProbe.h"

#include <charconv>
#include <cmath>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/battle/messages/messages_probe.gen.h"
#include "net/channels/IMessageChannelSet.h"

namespace kestrel::session {

namespace {

// One clock serves the probes together; while it is empty, Now falls back to the engine's time.
LatencyProbe::Clock& TheClock() {
  static LatencyProbe::Clock clock;
  return clock;
}

constexpr int kUnusableEventIndex = 78;

}  // namespace

void LatencyProbe::SetClock(Clock clock) { TheClock() = std::move(clock); }

double LatencyProbe::Now() {
  const Clock& c = TheClock();
  return c ? c() : engine::Time::realtimeSinceStartupAsDouble();
}

LatencyProbe::LatencyProbe(net::IMessageChannelSet& channels, std::string address, int regionId, double timeout)
    : channels_(channels), address_(std::move(address)), regionId_(regionId), timeout_(timeout) {}

LatencyProbe::~LatencyProbe() { Close(); }

void LatencyProbe::Start() {
  // A probe is good for one run: a finished one is refused here too, so a repeated measurement
  // needs new probes.
  if (state_ != Idle) {
    Log::ErrorFormat("Latency probe of region {0} ({1}) started twice", regionId_, address_);
    return;
  }
  std::string host;
  int port = 0;
  if (!ParseAddress(address_, host, port)) {
    Log::ErrorFormat("Latency probe of region {0}: \"{1}\" is no host:port address; nothing is measured", regionId_,
                     address_);
    state_ = Finished;
    return;
  }
  channelId_ = channels_.NextSerial();
  channels_.RegisterHandlers(channelId_, Callback<>([this] { OnConnected(); }),
                             Callback<int>([this](const int& code) { OnError(code); }),
                             Callback<>([this] { OnClosed(); }), nullptr);
  try {
    channels_.Connect(channelId_, host, port, this);
  } catch (const std::exception& e) {
    Log::ErrorFormat("Latency probe of region {0} could not connect: {1}", regionId_, e.what());
    state_ = Finished;
    return;
  }
  channelOpen_ = true;
  state_ = Connecting;
  deadline_ = Now() + timeout_;
}

bool LatencyProbe::ParseAddress(std::string_view address, std::string& host, int& port) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  int value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // The end check rejects trailing text: "host:80:1" parses 80, stops at the second colon and
  // fails. "host:70000" fits an int but fails the range, and a number too large for int sets ec.
  // The outputs are written only after this test, so a failure leaves them as they were.
  if (ec != std::errc() || end != last || first == last || value < 1 || value > 65535) return false;
  host = std::string(address.substr(0, colon));
  port = value;
  return true;
}

void LatencyProbe::OnConnected() {
  state_ = Connected;
  // The wait for echoes gets a full timeout of its own, however long connecting took. Single
  // echoes do not extend it, so the five pings and their echoes share it.
  deadline_ = Now() + timeout_;
}

void LatencyProbe::OnError(int code) {
  Log::Notice("Latency probe of region " + std::to_string(regionId_) + ": the connection failed (" +
              std::to_string(code) + ")");
  state_ = Finished;
}

void LatencyProbe::OnClosed() {
  Log::Notice("Latency probe of region " + std::to_string(regionId_) + ": the connection closed");
  state_ = Finished;
}

bool LatencyProbe::Step() {
  switch (state_) {
    case Connecting:
      return CheckDeadline();
    case Connected:
      if (sent_++ < PingCount) SendPing();
      return CheckDeadline();
    case Finished:
      return true;
    default:
      return false;
  }
}

bool LatencyProbe::CheckDeadline() {
  if (Now() < deadline_) return false;
  Log::Notice("Latency probe of region " + std::to_string(regionId_) + " timed out in state " +
              std::to_string(static_cast<int>(state_)));
  state_ = Finished;
  return true;
}

void LatencyProbe::SendPing() {
  net::BattleMessage1B ping;
  // The step through uint64_t gives the wrap modulo 2^32; converting a double beyond the uint32_t
  // range directly would be undefined.
  ping.Data.Field1 = static_cast<uint32_t>(static_cast<uint64_t>(Now() * 1000.0));
  channels_.Send(channelId_, ping);
}

void LatencyProbe::OnMessage(uint32_t echoed) {
  if (state_ == Finished) {
    Log::Notice("Latency probe of region " + std::to_string(regionId_) + ": a late echo is ignored");
    return;
  }
  // The ping carries the clock's milliseconds modulo 2^32, so the difference is
  // taken modulo 2^32 too: a wrap between ping and echo stays a small delay.
  constexpr double kWrap = 4294967296.0;
  double rtt = std::fmod(Now() * 1000.0, kWrap) - static_cast<double>(echoed);
  // For example, a ping stamped 4294967290 whose echo arrives when the wrapped clock reads 20
  // gives -4294967270, and adding 2^32 makes it 26 ms.
  if (rtt < 0) rtt += kWrap;
  Log::InfoFormat("Latency probe of region {0}: echo {1} after {2} ms", regionId_, received_, rtt);
  totalMs_ += rtt;
  if (++received_ < PingCount) return;
  state_ = Finished;
  // Rounds up: echoes totalling 101 ms have a mean of 20.2 and report 21.
  result_ = static_cast<int>(std::ceil(totalMs_ / PingCount));
  if (onResult) onResult(regionId_, result_);
}

void LatencyProbe::RegisterHandlers(net::BattleMessageRegistry& registry) {
  // The server may echo the ping (id 1) or answer with id 2; both carry the one number.
  registry.Add<net::BattleMessage1B>(this, [this](net::BattleSocketClient&, net::BattleMessage1B& m) {
    OnMessage(m.Data.Field1.value);
  });
  registry.Add<net::BattleMessage2B>(this, [this](net::BattleSocketClient&, net::BattleMessage2B& m) {
    OnMessage(m.Data.Field1.value);
  });
}

void LatencyProbe::Close() {
  if (!channelOpen_) return;
  // Clearing the flag first makes a second call do nothing, which matters because Update closes a
  // finished probe and its destructor then calls Close again.
  channelOpen_ = false;
  channels_.RemoveHandlers(channelId_);
  channels_.CloseChannel(channelId_);
}

LatencyProbeSet::LatencyProbeSet(net::IMessageChannelSet& channels) : channels_(channels) {}

LatencyProbeSet::~LatencyProbeSet() { Stop(); }

void LatencyProbeSet::AddTarget(const std::string& address, int regionId) {
  auto probe = std::make_unique<LatencyProbe>(channels_, address, regionId);
  probe->onResult = [this](int region, int ms) {
    if (sink_) sink_(region, ms);
  };
  probes_.push_back(std::move(probe));
}

void LatencyProbeSet::Start() {
  finished_ = false;
  if (targets_) targets_(*this);
  for (auto& probe : probes_) probe->Start();
}

void LatencyProbeSet::Update() {
  if (finished_) return;
  for (size_t i = 0; i < probes_.size(); ++i) {
    if (!probes_[i]->Step()) continue;
    probes_[i]->Close();
    if (i + 1 < probes_.size()) probes_[i] = std::move(probes_.back());
    probes_.pop_back();
  }
  if (!probes_.empty()) return;
  finished_ = true;
  const int value = selected_ ? selected_() : -1;
  // Only 1 to 499 ms counts as usable; 0, 500 and the -1 of a missing source lead to the repeat
  // or, after it, to the broadcast. As finished_ is already set, later updates return early and
  // the event is not sent every frame.
  if (value >= 1 && value <= 499) return;
  if (retries_ < 1) {
    ++retries_;
    Start();
    return;
  }
  EventMessenger::Broadcast(UnusableEventId());
}

void LatencyProbeSet::Stop() {
  for (auto& probe : probes_) probe->Close();
  probes_.clear();
}

int LatencyProbeSet::UnusableEventId() { return EventIds::At(kUnusableEventIndex); }

}  // namespace kestrel::session

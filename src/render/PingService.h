#pragma once
// Latency measurements on demand: an echo ping of a host, or the round trip
// of a web request to an address, each reported once in whole milliseconds
// of real time to a callback. A measurement that passes its limit reports the
// time it waited. Web round trips keep a running value per address: each new
// sample weighs one half. A scene singleton; its pending measurements are
// checked once a frame. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"

namespace kestrel::engine {
class Ping;
class WebRequest;
}  // namespace kestrel::engine

namespace kestrel::render {

class PingService final : public engine::Behaviour, public ComponentSingleton<PingService> {
 public:
  /// Put before the address of a web round trip.
  static constexpr const char* kWebPrefix = "http://";

  using Callback = std::function<void(int milliseconds)>;
  /// A running measurement; it no longer reports once stopped.
  struct Measurement {
    bool stopped = false;
    bool finished = false;
  };
  using Handle = std::shared_ptr<Measurement>;

  static engine::Ref<PingService> GetInstance() { return ComponentSingleton<PingService>::GetInstance(); }

  Handle PingHost(const std::string& host, int limitMs, Callback callback);
  Handle PingWeb(const std::string& address, int limitMs, Callback callback);
  /// Nothing for a null or finished handle.
  void Stop(const Handle& handle);
  /// (sample + kept) / 2 for an address seen before, else the sample; kept and returned.
  int Average(const std::string& url, int sample);
  size_t PendingCount() const { return pending_.size(); }

  void Update() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  struct Pending {
    Handle handle;
    Callback callback;
    int limitMs = 0;
    double start = 0;
    std::string url;
    std::shared_ptr<engine::Ping> ping;
    std::shared_ptr<engine::WebRequest> request;
  };
  Handle Add(Pending p);
  int ElapsedMs(const Pending& p) const;

  std::vector<Pending> pending_;
  std::map<std::string, int> averages_;
};

}  // namespace kestrel::render

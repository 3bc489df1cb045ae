#pragma once
// The update system's web request queue, pumped once per frame. Requests
// start one per frame (the start interval is tested against a clock read once
// per pump), at most 100 in flight and 50 started per frame; burst mode skips
// the interval and doubles both limits. Each started request runs as a
// coroutine on CoroutineHost: HEAD or a GET into memory, time-out 300 s. A
// network or HTTP error is retried RetryDelay seconds later, up to the
// request's retry limit (12 when unset), and only then reported. While the
// internet is unreachable requests are not started: they go back to the end
// of the queue without counting a retry. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Singleton.h"
#include "core/ThrottledQueue.h"
#include "engine/Enumerator.h"

namespace kestrel::engine {
class WebRequest;
}

namespace kestrel::app {

using WebRequestCallback = std::function<void(const std::shared_ptr<engine::WebRequest>&)>;

/// One queued request (copied into the queue).
struct WebRequestData {
  std::string Url;
  bool IsHead = false;
  /// After the request is made, before it is sent (headers go here).
  WebRequestCallback OnCreated;
  /// Completed without network or HTTP error.
  WebRequestCallback OnSuccess;
  /// With the failed request, each time a retry starts.
  WebRequestCallback OnRetry;
  /// With the failed request, once no retry is left.
  WebRequestCallback OnFailure;
  std::optional<int32_t> mRetryLimit;
  int32_t RetryCount = 0;
  /// Most bytes the response body may have: a longer body stops the transfer
  /// and fails the request instead of filling memory. Unset: no limit.
  std::optional<uint64_t> MaxBodySize;

  int32_t RetryLimit() const { return mRetryLimit.value_or(12); }
};

class WebRequestQueue : public ThrottledQueue<WebRequestQueue, WebRequestData>, public Singleton<WebRequestQueue> {
 public:
  // Pump replaces the base's frame step, so the base's limits are not overridden: these are the queue's own.
  int MaxRunning() const { return burstMode_ ? 200 : 100; }
  int MaxStartsPerFrame() const { return burstMode_ ? 100 : 50; }
  float MinStartInterval() const { return 0.0f; }

  void Update() override { Pump(); }
  /// The per-frame step.
  void Pump();
  /// Starts one request (Pump has counted it as running).
  void Start(const WebRequestData& data);

  int Running() const { return activeCount_; }
  int StartedThisFrame() const { return processedThisFrame_; }
  float LastStartTime() const { return lastProcessTime_; }
  bool BurstMode() const { return burstMode_; }
  void SetBurstMode(bool on) { burstMode_ = on; }
  float RetryDelay() const { return retryDelay_; }
  void SetRetryDelay(float seconds) { retryDelay_ = seconds; }
  /// Seconds each request may take (300 by default; hosts and tests may lower it).
  int RequestTimeout() const { return requestTimeout_; }
  void SetRequestTimeout(int seconds) { requestTimeout_ = seconds; }

 protected:
  void Process(WebRequestData& request) override { Start(request); }

 private:
  friend class Singleton<WebRequestQueue>;
  WebRequestQueue() = default;

  engine::Routine RequestRoutine(std::shared_ptr<WebRequestData> kept);
  void OnRequestFailed(const std::shared_ptr<WebRequestData>& kept, const std::shared_ptr<engine::WebRequest>& request);

  float retryDelay_ = 1.0f;
  int requestTimeout_ = 300;
  bool burstMode_ = false;
};

}  // namespace kestrel::app

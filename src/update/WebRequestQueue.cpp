/*
 * Moves queued requests through a start, a coroutine and, on error, a timed return to the queue.
 * Pump takes a running slot before each Start, and whichever step ends that attempt gives the slot
 * back exactly once. A request waiting for its retry is neither queued nor counted as running.
 */
#include "update/WebRequestQueue.h"

#include <algorithm>
#include <exception>

#include "update/CoroutineHost.h"
#include "core/TimerService.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"

namespace kestrel::app {

namespace {

// An exception from a callback is logged here, so it can't end the request's coroutine or the pump
// loop.
void Call(const WebRequestCallback& callback, const std::shared_ptr<engine::WebRequest>& request) {
  if (!callback) return;
  try {
    callback(request);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

}  // namespace

void WebRequestQueue::Pump() {
  processedThisFrame_ = 0;
  const float now = Now();
  while (!queue_.empty()) {
    if (processedThisFrame_ >= MaxStartsPerFrame()) break;
    if (activeCount_ >= MaxRunning()) break;
    // With an interval of 0 the first pass starts a request and sets the last time to now; the
    // second tests 0 < 0 and leaves the loop.
    if (!burstMode_) {
      // A clock that went back (a new player) has let the interval pass.
      if (now >= lastProcessTime_ && !(MinStartInterval() < now - lastProcessTime_)) break;
      lastProcessTime_ = now;
    }
    ++activeCount_;
    ++processedThisFrame_;
    WebRequestData request = queue_.pop_front();
    try {
      Start(request);
    } catch (const std::exception& e) {
      --activeCount_;
      Log::Exception(e);
      Log::Error("WebRequestQueue: a request could not be started");
      if (request.OnFailure) Call(request.OnFailure, nullptr);
    }
  }
}

void WebRequestQueue::Start(const WebRequestData& data) {
  if (engine::Network::internetReachability() == engine::NetworkReachability::NotReachable) {
    --activeCount_;
    // The start still counts for this frame, so in burst mode the frame limit ends Pump's loop
    // although the queue never empties.
    queue_.push_back(data);
    return;
  }
  auto kept = std::make_shared<WebRequestData>(data);
  engine::Ref<CoroutineHost> host = CoroutineHost::GetInstance();
  if (!host || !host->Run(RequestRoutine(kept))) {
    --activeCount_;
    Log::Error("WebRequestQueue: no coroutine host to run a request on");
    Call(kept->OnFailure, nullptr);
  }
}

engine::Routine WebRequestQueue::RequestRoutine(std::shared_ptr<WebRequestData> kept) {
  std::string url = kept->Url;
  std::replace(url.begin(), url.end(), '\\', '/');
  std::shared_ptr<engine::WebRequest> request = kept->IsHead ? engine::WebRequest::Head(url) : engine::WebRequest::Get(url);
  if (kept->MaxBodySize) {
    if (auto* buffer = dynamic_cast<engine::DownloadHandlerBuffer*>(request->downloadHandler().get())) {
      buffer->SetLimit(*kept->MaxBodySize);
    }
  }
  // Runs before the send, while the request can still be changed.
  Call(kept->OnCreated, request);
  request->SetTimeout(requestTimeout_);
  std::shared_ptr<engine::WebRequestAsyncOperation> op = request->SendWebRequest();
  co_yield op;
  // Freed before the callbacks run, so they see a count without this request.
  --activeCount_;
  if (request->isNetworkError() || request->isHttpError()) {
    OnRequestFailed(kept, request);
  } else {
    Call(kept->OnSuccess, request);
  }
  co_yield nullptr;
}

void WebRequestQueue::OnRequestFailed(const std::shared_ptr<WebRequestData>& kept,
                                      const std::shared_ptr<engine::WebRequest>& request) {
  // With a limit of 12 the first attempt has count 0 and the retries 1 to 12, so the 13th failure
  // is the one reported.
  if (kept->RetryCount >= kept->RetryLimit()) {
    Call(kept->OnFailure, request);
    return;
  }
  TimerService::GetInstance().Schedule(retryDelay_, [this, kept, request] {
    ++kept->RetryCount;
    Call(kept->OnRetry, request);
    Enqueue(*kept);
  });
}

}  // namespace kestrel::app

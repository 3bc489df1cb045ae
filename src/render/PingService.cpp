/*
 * Each probe is a Pending entry: PingHost and PingWeb fill one in, and Add stamps its start time
 * and queues it. Update first moves the due entries out of the queue and only then reports them,
 * while Stop just sets a flag that the next Update acts on. Caller and queue share the handle, so
 * both see the same two flags.
 */
#include "render/PingService.h"

#include "engine/Ping.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"

namespace kestrel::render {

PingService::Handle PingService::Add(Pending p) {
  p.handle = std::make_shared<Measurement>();
  p.start = engine::Time::realtimeSinceStartupAsDouble();
  Handle h = p.handle;
  pending_.push_back(std::move(p));
  return h;
}

int PingService::ElapsedMs(const Pending& p) const {
  // The cast cuts off the fraction: 0.0459 s gives 45 ms.
  return static_cast<int>((engine::Time::realtimeSinceStartupAsDouble() - p.start) * 1000.0);
}

PingService::Handle PingService::PingHost(const std::string& host, int limitMs, Callback callback) {
  Pending p;
  p.callback = std::move(callback);
  p.limitMs = limitMs;
  p.ping = std::make_shared<engine::Ping>(host);
  return Add(std::move(p));
}

PingService::Handle PingService::PingWeb(const std::string& address, int limitMs, Callback callback) {
  Pending p;
  p.callback = std::move(callback);
  p.limitMs = limitMs;
  p.url = kWebPrefix + address;
  p.request = engine::WebRequest::Get(p.url);
  p.request->SetTimeoutMilliseconds(limitMs > 0 ? limitMs : 0);
  p.request->SendWebRequest();
  return Add(std::move(p));
}

void PingService::Stop(const Handle& handle) {
  if (!handle || handle->finished) return;
  handle->stopped = true;
}

int PingService::Average(const std::string& url, int sample) {
  auto it = averages_.find(url);
  if (it == averages_.end()) {
    averages_.emplace(url, sample);
    return sample;
  }
  // Integer halves: a kept 80 and a sample of 41 give 121 / 2 = 60.
  it->second = (sample + it->second) / 2;
  return it->second;
}

void PingService::Update() {
  // Callbacks may start new measurements: finish the due ones from a snapshot.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    const bool answered = it->ping ? it->ping->isDone() : it->request->isDone();
    // The limit itself is still in time: with limitMs 500 an unanswered probe waits on at 500 and
    // falls due at 501.
    if (it->handle->stopped || answered || ElapsedMs(*it) > it->limitMs) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) {
    // Set before the callback runs, so a Stop from inside it does nothing.
    p.handle->finished = true;
    const bool answered = p.request && p.request->isDone();
    if (p.request && !answered) p.request->Abort();  // a late answer is dropped
    // A stopped probe leaves here, before its time could enter the address's running value.
    if (p.handle->stopped || !p.callback) continue;
    const int elapsed = ElapsedMs(p);
    int value = elapsed;
    if (p.request) {
      // An answer with an error counts as a failed probe and reports the limit;
      // a success, or no answer in time, joins the address's running value.
      value = answered && !p.request->error().empty() ? p.limitMs : Average(p.url, elapsed);
    }
    p.callback(value);
  }
}

void PingService::OnDestroy() {
  for (Pending& p : pending_) {
    // Pending callbacks are dropped uncalled.
    if (p.request && !p.request->isDone()) p.request->Abort();
  }
  pending_.clear();
  Deregister(this);
}

std::unique_ptr<engine::Component> PingService::Clone() const {
  return std::unique_ptr<engine::Component>(new PingService());
}

}  // namespace kestrel::render

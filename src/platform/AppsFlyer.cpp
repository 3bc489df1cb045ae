/*
 * Records what the game reports to the tracker and lets a test read it back, with one mutex
 * guarding all of the state. Reports are stored as they come, and the readers return copies. Link
 * requests are the exception: GenerateInviteUrl only queues its two callbacks, and neither runs
 * until CompleteInvite takes the request off the queue.
 */
#include "platform/AppsFlyer.h"

#include <thread>

namespace kestrel::platform {

TrackerSettings AppsFlyerStandIn::Settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

void AppsFlyerStandIn::Configure(const TrackerSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = settings;
}

void AppsFlyerStandIn::TrackAppLaunch() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++launches_;
}

void AppsFlyerStandIn::TrackEvent(const std::string& name, const std::string& valuesJson) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.emplace_back(name, valuesJson);
}

bool AppsFlyerStandIn::ContinueUserActivity(const std::string& webpageUrl) {
  std::lock_guard<std::mutex> lock(mutex_);
  urls_.push_back(webpageUrl);
  // The address is recorded whichever answer is set, in the same list that HandleOpenUrl fills, so
  // urls() shows both kinds in order of arrival.
  return continueAnswer_;
}

void AppsFlyerStandIn::HandleOpenUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  urls_.push_back(url);
}

void AppsFlyerStandIn::RegisterUninstall(const std::string& deviceToken) {
  std::lock_guard<std::mutex> lock(mutex_);
  tokens_.push_back(deviceToken);
}

void AppsFlyerStandIn::SetInviteOneLink(const std::string& oneLinkId) {
  std::lock_guard<std::mutex> lock(mutex_);
  oneLink_ = oneLinkId;
}

void AppsFlyerStandIn::GenerateInviteUrl(Generator generator, LinkDone done) {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_.push_back({std::move(generator), std::move(done)});
}

void AppsFlyerStandIn::TrackInvite(const std::optional<std::string>& channel, const std::string& parametersJson) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A missing channel and an empty one are recorded alike, as "".
  invites_.emplace_back(channel.value_or(""), parametersJson);
}

// Serves requests first in, first out. The request leaves the queue under the lock, but its
// callbacks run after the release, so they may call back into this object, for example to request
// another link.
std::optional<InviteLinkGenerator> AppsFlyerStandIn::CompleteInvite(const std::optional<std::string>& url,
                                                                   bool onWorker) {
  Waiting w;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty()) return std::nullopt;
    w = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
  }
  InviteLinkGenerator generator;
  // Runs on the calling thread even when onWorker is set; only the done callback moves to the
  // worker.
  if (w.generator) w.generator(generator);
  auto finish = [&] {
    if (w.done) w.done(url);
  };
  if (onWorker) {
    // Joining at once keeps the locals that finish captures by reference alive, and means done has
    // returned before this call does. A done callback that waits for the calling thread would
    // therefore never end.
    std::thread(finish).join();
  } else {
    finish();
  }
  return generator;
}

void AppsFlyerStandIn::SetContinueAnswer(bool answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  continueAnswer_ = answer;
}

int AppsFlyerStandIn::launches() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return launches_;
}

std::vector<std::pair<std::string, std::string>> AppsFlyerStandIn::events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<std::string> AppsFlyerStandIn::urls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return urls_;
}

std::vector<std::string> AppsFlyerStandIn::uninstallTokens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_;
}

std::string AppsFlyerStandIn::oneLink() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return oneLink_;
}

std::vector<std::pair<std::string, std::string>> AppsFlyerStandIn::invites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return invites_;
}

}  // namespace kestrel::platform

/*
 * Records in memory what callers ask of the analytics kit so that a test can read it back. Start
 * queues its callback and AnswerStart takes callbacks first in, first out, so two starts need two
 * answers. One mutex guards all the state, and the getters return copies that stay valid while
 * other threads go on recording.
 */
#include "platform/DataKit.h"

namespace kestrel::platform {

DataKitSettings DataKitStandIn::Settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

void DataKitStandIn::SetSettings(const DataKitSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = settings;
}

void DataKitStandIn::Start(std::function<void(int)> done) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts every request, answered or not; AnswerStart shrinks waiting_ but leaves this total
  // alone.
  ++starts_;
  waiting_.push_back(std::move(done));
}

void DataKitStandIn::StartService() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++serviceStarts_;
}

void DataKitStandIn::Upload(const std::string& event, const std::string& dataJson) {
  std::lock_guard<std::mutex> lock(mutex_);
  uploads_.emplace_back(event, dataJson);
}

void DataKitStandIn::Commit(const std::string& event, const std::string& dataJson) {
  std::lock_guard<std::mutex> lock(mutex_);
  commits_.emplace_back(event, dataJson);
}

bool DataKitStandIn::AnswerStart(int state) {
  std::function<void(int)> done;
  {
    // The lock covers only the dequeue. The mutex is not recursive, so a callback that called
    // Start or Settings while it was held would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty()) return false;
    done = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
  }
  // An empty callback still uses up its start: nothing runs, and the result is true.
  if (done) done(state);
  return true;
}

int DataKitStandIn::starts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_;
}

int DataKitStandIn::serviceStarts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return serviceStarts_;
}

std::vector<std::pair<std::string, std::string>> DataKitStandIn::uploads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return uploads_;
}

std::vector<std::pair<std::string, std::string>> DataKitStandIn::commits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commits_;
}

}  // namespace kestrel::platform

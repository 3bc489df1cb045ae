/*
 * Answers device queries from a settable set of facts and logs the actions requested of the
 * device, without performing them. Facts and actions are separate state: opening a URL or asking
 * for a rotation leaves the facts as they were. One mutex guards both, and readers receive copies.
 */
#include "platform/Device.h"

namespace kestrel::platform {

DeviceFacts DeviceStandIn::Facts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return facts_;
}

// Replaces the whole set. To change one field, take a copy from Facts, edit it and pass it back;
// the two calls lock separately, so another thread's SetFacts in between would be overwritten.
void DeviceStandIn::SetFacts(DeviceFacts facts) {
  std::lock_guard<std::mutex> lock(mutex_);
  facts_ = std::move(facts);
}

void DeviceStandIn::SetBatteryMonitoring(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  battery_ = on;
}

bool DeviceStandIn::batteryMonitoring() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return battery_;
}

bool DeviceStandIn::CanOpenUrl(const std::string& url) const {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return facts_.openableSchemes.count(url.substr(0, colon)) != 0;
}

void DeviceStandIn::OpenUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged whether or not CanOpenUrl would accept it.
  opened_.push_back(url);
}

std::vector<std::string> DeviceStandIn::openedUrls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

bool DeviceStandIn::SetAudioCategory(const std::string& category) {
  static const std::set<std::string> known = {
      "AVAudioSessionCategoryAmbient",       "AVAudioSessionCategorySoloAmbient", "AVAudioSessionCategoryPlayback",
      "AVAudioSessionCategoryRecord",        "AVAudioSessionCategoryPlayAndRecord",
      "AVAudioSessionCategoryMultiRoute"};
  // An unknown name leaves the earlier category in place. The set is const after its one-time
  // initialization, so reading it needs no lock.
  if (!known.count(category)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  audioCategory_ = category;
  return true;
}

std::string DeviceStandIn::AudioCategory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return audioCategory_;
}

void DeviceStandIn::SetAudioActive(bool active) {
  std::lock_guard<std::mutex> lock(mutex_);
  audioActive_ = active;
}

void DeviceStandIn::SetDeviceOrientation(int orientation) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Repeated values are kept, so setting 3, 3, 1 yields three entries. statusBarOrientation in the
  // facts does not follow; only SetFacts changes it.
  orientations_.push_back(orientation);
}

void DeviceStandIn::AttemptRotationToDeviceOrientation() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++rotations_;
}

std::vector<int> DeviceStandIn::deviceOrientations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orientations_;
}

int DeviceStandIn::rotationRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rotations_;
}

bool DeviceStandIn::audioActive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return audioActive_;
}

}  // namespace kestrel::platform

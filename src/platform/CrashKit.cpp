/*
 * Records the crash reporter's calls and replies with answers a test has set beforehand. Start,
 * upload and check calls share one list, so their relative order can be verified; headers and
 * custom logs go to lists of their own. One mutex guards everything.
 */
#include "platform/CrashKit.h"

namespace kestrel::platform {

bool CrashKitStandIn::Start(const CrashKitConfig& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++starts_;
  config_ = config;
  calls_.push_back("start");
  // The answer does not affect the recording: a start that returns false is still counted and its
  // configuration kept.
  return startAnswer_;
}

void CrashKitStandIn::UploadLogFiles() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back("upload");
}

void CrashKitStandIn::CheckCrashState(bool upgrade, bool experienceOff) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Writes both flags as digits, so an upgrade with experienceOff false becomes "check:1:0".
  calls_.push_back(std::string("check:") + (upgrade ? "1" : "0") + ":" + (experienceOff ? "1" : "0"));
}

void CrashKitStandIn::SetHeaderInfo(const std::string& key, const std::string& valueJson) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Appends without replacing, so a key set twice appears twice, in call order.
  headers_.emplace_back(key, valueJson);
}

bool CrashKitStandIn::GenerateCustomLog(const CrashCustomLog& log) {
  std::lock_guard<std::mutex> lock(mutex_);
  logs_.push_back(log);
  return logAnswer_;
}

void CrashKitStandIn::SetAnswers(bool start, bool customLog) {
  std::lock_guard<std::mutex> lock(mutex_);
  startAnswer_ = start;
  logAnswer_ = customLog;
}

int CrashKitStandIn::starts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_;
}

CrashKitConfig CrashKitStandIn::config() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

std::vector<std::string> CrashKitStandIn::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::pair<std::string, std::string>> CrashKitStandIn::headers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return headers_;
}

std::vector<CrashCustomLog> CrashKitStandIn::logs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logs_;
}

}  // namespace kestrel::platform

#pragma once
// The publisher's crash-reporting kit: a shared configuration, a reporter
// that starts, uploads stored logs and checks its crash state, header fields
// for its reports and custom logs. No kit is here: the stand-in records what
// it was given and answers the start and the custom logs as the test sets.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct CrashKitConfig {
  std::string appName, version, subVersion, deviceId, buildDate, bid;
  bool userActivityTracing = false;
  bool crashCaptureDisabled = false;
  bool international = false;
};

struct CrashCustomLog {
  std::string logType;
  std::string detail;
  std::vector<std::pair<std::string, std::string>> userInfo;  ///< in the report's key order
};

class ICrashKit {
 public:
  virtual ~ICrashKit() = default;
  /// Starts the reporter with the configuration; its success.
  virtual bool Start(const CrashKitConfig& config) = 0;
  virtual void UploadLogFiles() = 0;
  virtual void CheckCrashState(bool upgrade, bool experienceOff) = 0;
  /// A header field of later reports; the value as JSON text.
  virtual void SetHeaderInfo(const std::string& key, const std::string& valueJson) = 0;
  /// Its success.
  virtual bool GenerateCustomLog(const CrashCustomLog& log) = 0;
};

class CrashKitStandIn final : public ICrashKit {
 public:
  bool Start(const CrashKitConfig& config) override;
  void UploadLogFiles() override;
  void CheckCrashState(bool upgrade, bool experienceOff) override;
  void SetHeaderInfo(const std::string& key, const std::string& valueJson) override;
  bool GenerateCustomLog(const CrashCustomLog& log) override;

  void SetAnswers(bool start, bool customLog);
  int starts() const;
  CrashKitConfig config() const;
  /// "upload", "check:0:1" and the start, in order.
  std::vector<std::string> calls() const;
  std::vector<std::pair<std::string, std::string>> headers() const;
  std::vector<CrashCustomLog> logs() const;

 private:
  mutable std::mutex mutex_;
  bool startAnswer_ = true, logAnswer_ = true;
  int starts_ = 0;
  CrashKitConfig config_;
  std::vector<std::string> calls_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::vector<CrashCustomLog> logs_;
};

using CrashKit = ServiceSlot<ICrashKit, CrashKitStandIn>;

}  // namespace kestrel::platform

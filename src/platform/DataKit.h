#pragma once
// The publisher's business-analytics data kit: settings of the account,
// channel and game role, a start that reports one state (1: success), a
// service start, immediate uploads and buffered commits of named events. No
// kit is here: the stand-in keeps the settings, records the events, and keeps
// a start waiting until the test answers it.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct DataKitRole {
  std::string zoneId, zoneName, roleId, roleName;
};

struct DataKitSettings {
  std::string serverAddress, channelId, subChannelId, appId, bizSource;
  std::string forbiddenKeysJson;  ///< as given
  int logLevel = 0;
  std::string accountId, channelUserId, channelUserType;
  std::optional<DataKitRole> role;
};

class IDataKit {
 public:
  virtual ~IDataKit() = default;
  virtual DataKitSettings Settings() const = 0;
  virtual void SetSettings(const DataKitSettings& settings) = 0;
  /// `done` runs once with the start's state, on any thread.
  virtual void Start(std::function<void(int state)> done) = 0;
  virtual void StartService() = 0;
  virtual void Upload(const std::string& event, const std::string& dataJson) = 0;
  virtual void Commit(const std::string& event, const std::string& dataJson) = 0;
};

class DataKitStandIn final : public IDataKit {
 public:
  DataKitSettings Settings() const override;
  void SetSettings(const DataKitSettings& settings) override;
  void Start(std::function<void(int state)> done) override;
  void StartService() override;
  void Upload(const std::string& event, const std::string& dataJson) override;
  void Commit(const std::string& event, const std::string& dataJson) override;

  /// Answers the oldest waiting start; false when none waits.
  bool AnswerStart(int state);
  int starts() const;
  int serviceStarts() const;
  std::vector<std::pair<std::string, std::string>> uploads() const;
  std::vector<std::pair<std::string, std::string>> commits() const;

 private:
  mutable std::mutex mutex_;
  DataKitSettings settings_;
  std::vector<std::function<void(int)>> waiting_;
  int starts_ = 0, serviceStarts_ = 0;
  std::vector<std::pair<std::string, std::string>> uploads_, commits_;
};

using DataKit = ServiceSlot<IDataKit, DataKitStandIn>;

}  // namespace kestrel::platform

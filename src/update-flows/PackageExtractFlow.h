#pragma once
// Makes the resource folder hold the files shipped in the application
// package: reads the package version, compares it with the record of the
// last extraction, and when the package is new to this device copies every
// listed file (but those named in SkipNames) from the package into the
// resource folder, each checked against its MD5 before it is written. Reads
// go through WebRequestQueue (in burst mode while copying), writes through
// FileWriteQueue. The package version it reads is the one the patch flow
// compares with the server. The version files are written last. Every
// failure ends in the fatal prompt. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/boot/UpdateRecords.h"
#include "update/UpdateEventHub.h"
#include "engine/Behaviour.h"

namespace kestrel::engine {
class WebRequest;
}

namespace kestrel::app {

class PackageExtractFlow : public engine::Behaviour {
 public:
  std::vector<std::string> SkipNames;
  std::optional<ServerVersionInfo> PackageVersion;
  std::optional<ServerVersionInfo> InstalledVersion;
  std::optional<ResourceList> PackageList;
  int32_t Total = 0;
  int32_t Done = 0;
  int32_t Failed = 0;
  HubEvent<bool> OnChecked;
  HubEvent<> OnUpToDate;
  HubEvent<> OnExtractionNeeded;
  HubEvent<bool> OnFinished;
  HubEvent<> OnFailed;
  HubEvent<> OnSucceeded;

  /// Entry point with the package's version file.
  void RequestPackageVersion();
  void RequestPackageVersionFrom(const std::string& address);
  /// True when the package's files must be copied.
  bool CompareInstalled();
  void RequestPackageList();
  void CopyFiles();
  void SetDoneCount(int32_t n);
  void SetFailedCount(int32_t n);
  void ShowProgress();
  void CheckFinished();

  bool finished() const { return finished_; }

 private:
  using RequestPtr = std::shared_ptr<engine::WebRequest>;
  void OnPackageVersionLoaded(const RequestPtr& request);
  void OnPackageListLoaded(const RequestPtr& request);
  void OnFileLoaded(const ResourceEntry& entry, const std::string& target, const RequestPtr& request);
  void OnFileWritten(const ResourceEntry& entry, const std::string& target, bool ok);
  void OnFileFailed();
  void Fatal();

  bool finished_ = false;
};

}  // namespace kestrel::app

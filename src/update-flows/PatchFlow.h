#pragma once
// Brings the resource folder up to the version published on the update
// server: reads the server's version record (following its redirect to
// another version file at most kMaxRedirects times), compares it with the
// package version, then stops for an application update from the store,
// finishes at once when the package is newer (only when allowed), or fetches
// the resource list, downloads every file whose content differs from the
// device's copy into the staging folder, checks each download's MD5, and
// installs through ReleaseInstall, so that a crash at any point leaves the
// previous release or the new one in force.
//
// Progress goes only to UpdateEventHub; each step is told to the scripts.
// Every failure ends in the fatal prompt, OnFailed and OnFinished(false).
// Entries whose folder or name would leave the resource folder, a list whose
// MD5 is not the version's list hash, a record that still redirects after
// kMaxRedirects redirects, and unreadable records are failures. MD5 texts
// compare without regard to case.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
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

class PatchFlow : public engine::Behaviour {
 public:
  static constexpr int kMaxRedirects = 3;
  /// Caps on the bodies of the version record and the resource list: a
  /// server sending more fails the request instead of filling memory.
  static constexpr uint64_t kMaxVersionRecordSize = 64 * 1024;
  static constexpr uint64_t kMaxResourceListSize = 16 * 1024 * 1024;

  std::optional<ServerVersionInfo> ServerVersion;
  std::optional<ResourceList> ServerList;
  int32_t Total = 0;
  int32_t Done = 0;
  int32_t Failed = 0;
  HubEvent<> OnSucceeded;
  HubEvent<> OnFailed;
  HubEvent<bool> OnFinished;

  /// Entry point, once the package version is known.
  void RequestVersion();
  void RequestResourceList();
  void StartDownloads(const std::vector<ResourceEntry>& entries);
  void SetDoneCount(int32_t n);
  void SetFailedCount(int32_t n);
  void ShowProgress();
  void CheckFinished();
  void Install(const ServerVersionInfo& version, const ResourceList& list);
  /// Asks before downloading: the size question, with StartDownloads as its action.
  bool ConfirmDownload(const std::vector<ResourceEntry>& entries);
  /// "512 B", "1.50 KB", "2.00 MB".
  static std::string FormatSize(int64_t bytes);

  /// The start-up steps reported so far (script event ids), in order.
  std::vector<int> ReportedSteps;
  /// Where every step also goes (the scripts' start-up report).
  static void SetStepReporter(std::function<void(int)> reporter);

  /// Version requests sent by this flow (redirects included).
  int versionRequests() const { return versionRequests_; }
  /// True once an outcome (success or failure) was raised.
  bool finished() const { return finished_; }
  /// Why the flow failed (the first error it met); empty while it has not.
  const std::string& failure() const { return failure_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  using RequestPtr = std::shared_ptr<engine::WebRequest>;
  void OnVersionLoaded(const RequestPtr& request);
  void OnVersionFailed(const RequestPtr& request);
  void OnResourceListLoaded(const RequestPtr& request);
  void OnListFailed(const RequestPtr& request);
  void OnUpToDate();
  void OnAppUpdateRequired(const ServerVersionInfo& server);
  void DownloadEntry(const ResourceEntry& entry);
  void OnEntryDownloaded(const ResourceEntry& entry, const std::string& path);
  void OnEntryFailed();
  /// Logs an error of the flow and keeps the first as the failure's reason.
  void Error(const std::string& message);
  void Fail();
  void Succeed();

  int versionRequests_ = 0;
  int redirects_ = 0;
  bool finished_ = false;
  std::string failure_;
};

}  // namespace kestrel::app

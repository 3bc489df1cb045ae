/*
 * Drives an update as a chain of callbacks: the version answer leads to the resource list request,
 * the list to the set of files to fetch, and the last download to the install. Counters tie the
 * downloads together: each ending raises Done or Failed, and CheckFinished moves on once their sum
 * reaches Total. UpdateState must hold the package version before the server's answer arrives, and
 * it is given the server's version in return. Fail and Succeed raise the outcome events, and
 * finished_ lets only the first of them through. Request callbacks hold a Ref to the flow and test
 * it before use.
 */
#include "update-flows/PatchFlow.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/boot/AppPaths.h"
#include "app/boot/ScriptEvents.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "update/ChunkedDownloader.h"
#include "update/WebRequestQueue.h"
#include "update-flows/ReleaseInstall.h"
#include "update-flows/UpdateFlowUtil.h"
#include "core/Log.h"
#include "core/YamlUtil.h"
#include "engine/WebRequest.h"

namespace kestrel::app {

namespace fs = std::filesystem;
using namespace flowutil;

namespace {
// Allocated on first use and not destroyed, so a step reported while static objects are torn down
// still finds a valid function.
std::function<void(int)>& Reporter() {
  static auto* reporter = new std::function<void(int)>();
  return *reporter;
}
// Points into the flow that woke last. Being global, it lets Step record from the retry callbacks,
// which hold no flow.
std::vector<int>* gSteps = nullptr;
void Step(ScriptEventId id) {
  if (gSteps) gSteps->push_back(static_cast<int>(id));
  if (Reporter()) Reporter()(static_cast<int>(id));
}

std::string Body(const std::shared_ptr<engine::WebRequest>& request) {
  if (!request || !request->downloadHandler()) return {};
  const auto& data = request->downloadHandler()->data();
  return std::string(data.begin(), data.end());
}

// Empty text is blank too: find_first_not_of finds nothing in it and returns npos.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Staged and installed copies share the entry's relative path under two roots.
// OnResourceListLoaded runs IsSafeEntry over the whole list before it builds either path.
std::string StagedPath(const ResourceEntry& e) {
  return AppPaths::Combine(UpdatePaths::StagingRoot(), e.RelativePath());
}
std::string InstalledPath(const ResourceEntry& e) {
  return AppPaths::Combine(UpdatePaths::ResourceRoot(), e.RelativePath());
}
}  // namespace

void PatchFlow::SetStepReporter(std::function<void(int)> reporter) { Reporter() = std::move(reporter); }

void PatchFlow::Awake() { gSteps = &ReportedSteps; }
// The pointer is cleared only while it still names this flow's list, so the end of an older flow
// does not cut off a newer one.
void PatchFlow::OnDestroy() {
  if (gSteps == &ReportedSteps) gSteps = nullptr;
}

// Also runs once for each redirect followed, after OnVersionLoaded has stored the new address, so
// everything here must bear repeating within one update.
void PatchFlow::RequestVersion() {
  Step(ScriptEventId::VersionRequestSent);
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  hub.RaiseStatusId(UpdateEventHub::kTextRequestingVersion);
  hub.RaiseProgressChanged(0.0f);
  hub.RaisePercentChanged("");
  ++versionRequests_;
  char stamp[32];
  // The seconds in the query make the URL differ from earlier ones, so an HTTP cache does not
  // answer with an old version record.
  std::snprintf(stamp, sizeof stamp, "%" PRId64, static_cast<int64_t>(UpdateUtil::UnixSeconds()));
  WebRequestData data;
  data.Url = Slashes(UpdatePaths::GetVersionFileAddress() + "?t=" + stamp);
  data.MaxBodySize = kMaxVersionRecordSize;
  engine::Ref<PatchFlow> self(this);
  data.OnSuccess = [self](const RequestPtr& r) {
    if (self) self->OnVersionLoaded(r);
  };
  data.OnFailure = [self](const RequestPtr& r) {
    if (self) self->OnVersionFailed(r);
  };
  data.OnRetry = [](const RequestPtr&) { Step(ScriptEventId::VersionRequestRetry); };
  WebRequestQueue::GetInstance().Enqueue(data);
}

void PatchFlow::OnVersionLoaded(const RequestPtr& request) {
  Step(ScriptEventId::VersionReceived);
  std::optional<ServerVersionInfo> record = YamlUtil::Deserialize<ServerVersionInfo>(Body(request));
  if (!record) {
    Error("the server version record cannot be read");
    Fail();
    return;
  }
  ServerVersion = record;
  UpdateState::GetInstance().ServerVersion = record;

  // A record that names the address it was read from ends the chain. The comparison works because
  // the time stamp is added to the request URL only, not to the stored address.
  if (!IsBlank(record->VersionFileAddress)) {
    std::string next = Slashes(record->VersionFileAddress);
    if (next != Slashes(UpdatePaths::GetVersionFileAddress())) {
      if (!IsWebAddress(next)) {
        Error("the server redirects the version file to an address that is not http or https");
        Fail();
        return;
      }
      // With a limit of 3, the first three redirects are followed and the fourth record that still
      // points elsewhere fails, so one update sends at most four version requests through this
      // path.
      if (redirects_ < kMaxRedirects) {
        ++redirects_;
        UpdatePaths::SetVersionFileAddress(next);
        RequestVersion();
        return;
      }
      // A record that still points elsewhere is no version to act on.
      Error("the version file was redirected " + std::to_string(redirects_) + " times and still points elsewhere");
      Fail();
      return;
    }
  }

  // Filled before this flow starts, by the package extraction or by StartupUpdate's fallback
  // version. Without it there is nothing to compare the server's record with.
  const std::optional<ServerVersionInfo>& package = UpdateState::GetInstance().PackageVersion;
  if (!package) {
    Error("the package version is not known");
    Fail();
    return;
  }
  // Above zero means the package is newer than the server. That is a failure unless newer clients
  // are allowed; then the flag is stored and the decision below still picks the path.
  int cmp = UpdateUtil::CompareVersions(*package, *record);
  bool newerAllowed = UpdatePaths::IsNewerClientAllowed();
  if (newerAllowed) UpdateState::GetInstance().SetClientNewer(cmp > 0);
  if (cmp > 0 && !newerAllowed) {
    Error("the package " + package->VersionText() + " is newer than the server " + record->VersionText());
    Fail();
    return;
  }
  switch (UpdateUtil::UpdateDecision(&*package, &*record)) {
    case 2: RequestResourceList(); break;
    case 1: OnAppUpdateRequired(*record); break;
    default: OnUpToDate(); break;
  }
}

void PatchFlow::OnVersionFailed(const RequestPtr& request) {
  Error("the version request failed: " + (request ? request->error() : std::string("no request")));
  Step(ScriptEventId::VersionRequestFailed);
  Fail();
}

void PatchFlow::OnUpToDate() { Succeed(); }

// With a usable address the flow stops here without an outcome event, and finished() stays false.
// StartupUpdate learns of this end through the hub's AppUpdateShown event.
void PatchFlow::OnAppUpdateRequired(const ServerVersionInfo& server) {
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  hub.RaiseProgressChanged(1.0f);
  hub.RaiseStatusId(UpdateEventHub::kTextAppUpdateRequired);
  // Only a web page may be opened from what the server sent.
  if (server.StoreAddress.empty() || !IsWebAddress(server.StoreAddress)) {
    Error("no usable store address for the application update: '" + server.StoreAddress + "'");
    hub.RaiseStatusId(UpdateEventHub::kTextStoreAddressMissing);
    hub.ShowFatalPrompt();
    return;
  }
  hub.RaiseAppUpdateShown(true);
  hub.RaiseAppUpdateAddressChanged(server.StoreAddress);
}

void PatchFlow::RequestResourceList() {
  if (!ServerVersion || ServerVersion->ListHash.empty()) {
    Error("the server version has no resource list");
    Fail();
    return;
  }
  // The hash becomes the last part of the download URL and later the checksum of the body, so it
  // must have the form of an MD5 before either use.
  if (!IsMd5Text(ServerVersion->ListHash)) {
    Error("the server's list hash is not an MD5");
    Fail();
    return;
  }
  WebRequestData data;
  data.Url = Slashes(JoinUrl(UpdatePaths::GetFilesBase(), ServerVersion->ListHash));
  data.MaxBodySize = kMaxResourceListSize;
  Step(ScriptEventId::ListRequestSent);
  engine::Ref<PatchFlow> self(this);
  data.OnSuccess = [self](const RequestPtr& r) {
    if (self) self->OnResourceListLoaded(r);
  };
  data.OnFailure = [self](const RequestPtr& r) {
    if (self) self->OnListFailed(r);
  };
  data.OnRetry = [](const RequestPtr&) { Step(ScriptEventId::ListRequestRetry); };
  WebRequestQueue::GetInstance().Enqueue(data);
}

void PatchFlow::OnListFailed(const RequestPtr& request) {
  Error("the resource list request failed: " + (request ? request->error() : std::string("no request")));
  Step(ScriptEventId::ListRequestFailed);
  Fail();
}

void PatchFlow::OnResourceListLoaded(const RequestPtr& request) {
  Step(ScriptEventId::ListReceived);
  std::string body = Body(request);
  // The hash covers the raw bytes, so it is compared before parsing; text that was parsed and
  // written out again could differ.
  if (!UpdateUtil::SameMd5(UpdateUtil::Md5OfBytes(body), ServerVersion->ListHash)) {
    Error("the resource list does not match the version's list hash");
    Fail();
    return;
  }
  std::optional<ResourceList> list = YamlUtil::Deserialize<ResourceList>(body);
  if (!list) {
    Error("the resource list cannot be read");
    Fail();
    return;
  }
  // One bad entry rejects the whole list. This has to come before the loop below, which joins each
  // entry's path to the staging and resource roots.
  for (const ResourceEntry& e : list->Entries) {
    if (!IsSafeEntry(e)) {
      Error("the resource list names a file outside the resource folder: '" + e.Folder + "' '" +
                 e.Name + "'");
      Fail();
      return;
    }
  }
  ServerList = list;
  std::vector<ResourceEntry> selected;
  for (const ResourceEntry& e : list->Entries) {
    std::string staged = StagedPath(e), installed = InstalledPath(e);
    // A staged copy is judged ahead of the installed one, because ReleaseInstall::Make takes any
    // listed file found in staging and Run does not hash it again. If the staged copy is damaged
    // and the installed one is good, the file is still fetched, which replaces the damaged copy.
    std::string check = FileExists(staged) ? staged : FileExists(installed) ? installed : std::string();
    if (check.empty() || !UpdateUtil::SameMd5(UpdateUtil::Md5OfFile(check), e.Hash)) selected.push_back(e);
  }
  Total = static_cast<int32_t>(selected.size());
  // Nothing to fetch still means an install: files staged by an earlier run may be waiting, and
  // the bundle list and version file have to be written.
  if (Total == 0) {
    Install(*ServerVersion, *ServerList);
  } else {
    StartDownloads(selected);
  }
}

// Total must already hold the number of entries, as this method does not set it and CheckFinished
// relies on it.
void PatchFlow::StartDownloads(const std::vector<ResourceEntry>& entries) {
  Step(ScriptEventId::DownloadsStarted);
  UpdateEventHub::GetInstance().RaiseProgressChanged(0.0f);
  SetDoneCount(0);
  // The status says downloading from the first file on, not only once one has landed.
  ShowProgress();
  // Clears the failures of an earlier round. Done is 0 by now, so the check returns without an
  // outcome as long as Total is above zero.
  if (Failed != 0) {
    Failed = 0;
    CheckFinished();
  }
  ChunkedDownloader::GetInstance().SetStagingRoot(UpdatePaths::StagingRoot());
  for (const ResourceEntry& e : entries) DownloadEntry(e);
}

// Files are fetched under their hash as name; the entry's folder and name come into play only when
// OnEntryDownloaded stages the result. The callback keeps its own copy of the entry, since the
// caller's vector may be gone when it runs.
void PatchFlow::DownloadEntry(const ResourceEntry& entry) {
  DownloadTask task;
  task.Url = Slashes(JoinUrl(UpdatePaths::GetFilesBase(), entry.Hash));
  task.FileName = entry.Hash;
  task.ExpectedMd5 = entry.Hash;
  // The list's size bounds what the server may send for this file.
  task.ExpectedSize = entry.Size;
  engine::Ref<PatchFlow> self(this);
  task.OnSuccess = [self, entry](const std::string& path) {
    if (self) self->OnEntryDownloaded(entry, path);
  };
  task.OnFailure = [self](const DownloadError& e) {
    if (!self) return;
    self->Error("a download failed: " + e.Message);
    self->OnEntryFailed();
  };
  task.OnRetry = [](const RequestPtr&) { Step(ScriptEventId::DownloadRetry); };
  ChunkedDownloader::GetInstance().AddTask(task);
}

void PatchFlow::OnEntryDownloaded(const ResourceEntry& entry, const std::string& path) {
  std::error_code ec;
  if (!UpdateUtil::SameMd5(UpdateUtil::Md5OfFile(path), entry.Hash)) {
    Error("the download of '" + entry.Name + "' does not match its hash");
    fs::remove(path, ec);
    OnEntryFailed();
    return;
  }
  std::string target = StagedPath(entry);
  fs::create_directories(fs::path(target).parent_path(), ec);
  // If the download already sits at its target, copying it onto itself would fail and the remove
  // after it would delete the staged file.
  if (fs::absolute(path, ec) != fs::absolute(target, ec)) {
    ec.clear();
    // Copy and remove, unlike a rename, also work when the two paths lie on different volumes.
    // Only the copy's error counts; a leftover source does no harm to the staged file.
    fs::copy_file(path, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      Error("cannot stage '" + entry.Name + "': " + ec.message());
      OnEntryFailed();
      return;
    }
    fs::remove(path, ec);
  }
  // Must stay last: for the final file this call runs on through CheckFinished into Install, which
  // needs the file in staging.
  SetDoneCount(Done + 1);
}

// A failed file does not stop the others. With Total 5, four done and one failed add up to 5, and
// only then does the flow fail.
void PatchFlow::OnEntryFailed() {
  ++Failed;
  CheckFinished();
}

void PatchFlow::SetDoneCount(int32_t n) {
  if (n == Done) return;
  Done = n;
  ShowProgress();
  CheckFinished();
}

void PatchFlow::SetFailedCount(int32_t n) {
  if (n == Failed) return;
  Failed = n;
  CheckFinished();
}

// Done 3 of Total 4 gives a progress of 0.75. A Total of zero reports 0 instead of dividing by it.
void PatchFlow::ShowProgress() {
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  hub.RaiseStatusId(UpdateEventHub::kTextDownloading);
  hub.RaisePercentChanged(PercentText(Done, Total));
  hub.RaiseProgressChanged(Total > 0 ? static_cast<float>(Done) / static_cast<float>(Total) : 0.0f);
}

void PatchFlow::CheckFinished() {
  if (finished_ || Done + Failed < Total) return;
  if (Failed == 0) {
    UpdateState& state = UpdateState::GetInstance();
    state.ResourceVersion = ServerVersion;
    state.ServerList = ServerList;
    Install(*ServerVersion, *ServerList);
  } else {
    std::string counts = std::to_string(Failed) + " of " + std::to_string(Total) + " downloads failed";
    Log::Error("update: " + counts);
    // Error would keep an earlier message unchanged, so the text is joined here by hand: "2 of 10
    // downloads failed (first: ...)".
    failure_ = failure_.empty() ? counts : counts + " (first: " + failure_ + ")";
    Fail();
  }
}

void PatchFlow::Install(const ServerVersionInfo& version, const ResourceList& list) {
  if (finished_) return;
  // For callers that come here directly: a release with missing files must not reach the journal.
  if (Failed != 0) {
    Step(ScriptEventId::InstallFailed);
    Fail();
    return;
  }
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  try {
    // Through a journal: a crash at any point leaves the old release or the new one.
    ReleaseInstall::Run(ReleaseInstall::Make(version, list));
  } catch (const std::exception& e) {
    Error(std::string("the installation failed: ") + e.what());
    Step(ScriptEventId::InstallFailed);
    Fail();
    return;
  }
  // Needed for the path without downloads, where CheckFinished did not store the version.
  UpdateState::GetInstance().ResourceVersion = version;
  Step(ScriptEventId::InstallFinished);
  hub.RaiseStatusId(UpdateEventHub::kTextInstalled);
  hub.RaiseProgressChanged(1.0f);
  Succeed();
}

// Returns true once the question is raised, not when it is accepted. The action and the text are
// set before the prompt is shown, and the action keeps its own copy of the entries because the
// answer comes later.
bool PatchFlow::ConfirmDownload(const std::vector<ResourceEntry>& entries) {
  int64_t size = 0;
  for (const ResourceEntry& e : entries) size += e.Size;
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  engine::Ref<PatchFlow> self(this);
  hub.ConfirmActionChanged.Raise(UpdateAction([self, entries] {
    if (self) self->StartDownloads(entries);
  }));
  hub.ConfirmTextChanged.Raise(UpdateEventHub::kTextDownloadSize, {FormatSize(size)});
  hub.RaiseConfirmShown(true);
  return true;
}

// Units change at 1024 and 1048576 bytes, so 1536 becomes "1.50 KB" and 2097152 becomes "2.00 MB".
std::string PatchFlow::FormatSize(int64_t n) {
  char buf[64];
  if (n < 1024) {
    std::snprintf(buf, sizeof buf, "%.2f B", static_cast<double>(n));
  } else if (n < 1048576) {
    std::snprintf(buf, sizeof buf, "%.2f KB", static_cast<double>(n) / 1024.0);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(n) / 1048576.0);
  }
  return buf;
}

void PatchFlow::Error(const std::string& message) {
  Log::Error("update: " + message);
  if (failure_.empty()) failure_ = message;
}

// Call Error first: StartupUpdate reads failure() while OnFailed is raised. finished_ is set
// before the events, so a handler that calls back into the flow cannot cause a second outcome.
void PatchFlow::Fail() {
  if (finished_) return;
  finished_ = true;
  UpdateEventHub::GetInstance().ShowFatalPrompt();
  OnFailed.Raise();
  OnFinished.Raise(false);
}

// Does nothing after a failure. OnFinished(true) is what makes StartupUpdate mark the start screen
// ready.
void PatchFlow::Succeed() {
  if (finished_) return;
  finished_ = true;
  OnSucceeded.Raise();
  OnFinished.Raise(true);
}

}  // namespace kestrel::app

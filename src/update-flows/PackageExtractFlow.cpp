/*
 * Copies the package's resources into the resource folder when they differ from the installed
 * record. RequestPackageVersion leads through loading to CompareInstalled, which raises the
 * verdict; RequestPackageList is a separate entry that verifies the list and starts CopyFiles.
 * Each file is then loaded, hashed, queued for writing and hashed again on disk. Done and Failed
 * are counted against Total, and CheckFinished ends the run once they add up. The finished_ flag
 * lets only one outcome be raised, and callbacks hold a Ref so a late answer does not touch a
 * destroyed flow.
 */
#include "update-flows/PackageExtractFlow.h"

#include <algorithm>
#include <filesystem>

#include "app/boot/AppPaths.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "update/FileWriteQueue.h"
#include "update/WebRequestQueue.h"
#include "update-flows/UpdateFlowUtil.h"
#include "core/Log.h"
#include "core/YamlUtil.h"
#include "engine/WebRequest.h"

namespace kestrel::app {

namespace fs = std::filesystem;
using namespace flowutil;

namespace {
std::string Body(const std::shared_ptr<engine::WebRequest>& request) {
  // A request without a handler reads as empty text, which the callers then hash or parse like any
  // other body.
  if (!request || !request->downloadHandler()) return {};
  const auto& data = request->downloadHandler()->data();
  return std::string(data.begin(), data.end());
}

void WriteVersion(const std::string& path, const ServerVersionInfo& version) {
  std::error_code ec;
  // The error_code form does not throw when the folder cannot be made; an exception from the write
  // itself is caught in CheckFinished.
  fs::create_directories(fs::path(path).parent_path(), ec);
  YamlUtil::SerializeFile(path, version.ToRecord());
}
}  // namespace

void PackageExtractFlow::RequestPackageVersion() { RequestPackageVersionFrom(UpdatePaths::PackageVersionFile()); }

void PackageExtractFlow::RequestPackageVersionFrom(const std::string& address) {
  UpdateEventHub::GetInstance().RaiseStatusId(UpdateEventHub::kTextReadingPackageVersion);
  WebRequestData data;
  data.Url = AsAddress(address);
  engine::Ref<PackageExtractFlow> self(this);
  data.OnSuccess = [self](const RequestPtr& r) {
    if (self) self->OnPackageVersionLoaded(r);
  };
  data.OnFailure = [self](const RequestPtr&) {
    Log::Error("update: the package version file cannot be read");
    if (self) self->Fatal();
  };
  WebRequestQueue::GetInstance().Enqueue(data);
}

void PackageExtractFlow::OnPackageVersionLoaded(const RequestPtr& request) {
  std::optional<ServerVersionInfo> record = YamlUtil::Deserialize<ServerVersionInfo>(Body(request));
  if (!record) {
    Log::Error("update: the package version file does not parse");
    UpdateEventHub::GetInstance().RaiseStatusId(UpdateEventHub::kTextPackageVersionUnreadable);
    Fatal();
    return;
  }
  PackageVersion = record;
  UpdateState::GetInstance().PackageVersion = record;
  // Set before CompareInstalled, which takes its file locations from UpdatePaths. An empty channel
  // keeps the current one.
  if (!record->Channel.empty()) UpdatePaths::SetChannel(record->Channel);
  CompareInstalled();
}

bool PackageExtractFlow::CompareInstalled() {
  if (!PackageVersion) {
    OnChecked.Raise(false);
    return false;
  }
  bool needs = true;
  if (FileExists(UpdatePaths::InstalledPackageFile())) {
    // An unreadable record counts as no record: the package is copied again.
    try {
      InstalledVersion = YamlUtil::DeserializeFile<ServerVersionInfo>(UpdatePaths::InstalledPackageFile());
    } catch (const std::exception& e) {
      Log::Warning(std::string("update: the installed package record cannot be read: ") + e.what());
      InstalledVersion.reset();
    }
    // Version and list hash must both match. The same version with another list hash is extracted
    // again, and so is any version difference, even when the installed one is newer.
    if (InstalledVersion && UpdateUtil::CompareVersions(*InstalledVersion, *PackageVersion) == 0 &&
        UpdateUtil::SameMd5(InstalledVersion->ListHash, PackageVersion->ListHash)) {
      needs = false;
    }
  }
  UpdateState& state = UpdateState::GetInstance();
  state.NeedsExtraction = needs;
  if (needs) {
    OnExtractionNeeded.Raise();
  } else {
    // A local version file that cannot be read only logs a warning: the package still counts as up
    // to date and ResourceVersion keeps its earlier value.
    try {
      if (FileExists(UpdatePaths::LocalVersionFile())) {
        state.ResourceVersion = YamlUtil::DeserializeFile<ServerVersionInfo>(UpdatePaths::LocalVersionFile());
      }
    } catch (const std::exception& e) {
      Log::Warning(std::string("update: the local version file cannot be read: ") + e.what());
    }
    OnUpToDate.Raise();
  }
  OnChecked.Raise(needs);
  return needs;
}

void PackageExtractFlow::RequestPackageList() {
  WebRequestData data;
  data.Url = AsAddress(UpdatePaths::PackageListFile());
  engine::Ref<PackageExtractFlow> self(this);
  data.OnSuccess = [self](const RequestPtr& r) {
    if (self) self->OnPackageListLoaded(r);
  };
  data.OnFailure = [self](const RequestPtr&) {
    Log::Error("update: the package resource list cannot be read");
    if (self) self->Fatal();
  };
  WebRequestQueue::GetInstance().Enqueue(data);
}

void PackageExtractFlow::OnPackageListLoaded(const RequestPtr& request) {
  std::string body = Body(request);
  // The hash covers the raw bytes, so it is checked before parsing. Without a package version
  // there is nothing to compare with and the check is skipped.
  if (PackageVersion && !UpdateUtil::SameMd5(UpdateUtil::Md5OfBytes(body), PackageVersion->ListHash)) {
    Log::Error("update: the package resource list does not match the package version's list hash");
    Fatal();
    return;
  }
  std::optional<ResourceList> list = YamlUtil::Deserialize<ResourceList>(body);
  if (!list) {
    Log::Error("update: the package resource list does not parse");
    Fatal();
    return;
  }
  // All entries are checked before the list is stored or any file is copied, because each relative
  // path is later joined to the resource root as a write target.
  for (const ResourceEntry& e : list->Entries) {
    if (!IsSafeEntry(e)) {
      Log::Error("update: the package list names a file outside the resource folder: '" + e.Folder + "' '" +
                 e.Name + "'");
      Fatal();
      return;
    }
  }
  PackageList = list;
  UpdateState::GetInstance().PackageList = list;
  CopyFiles();
}

void PackageExtractFlow::CopyFiles() {
  try {
    // Burst mode stays on until CheckFinished or Fatal turns it off.
    WebRequestQueue::GetInstance().SetBurstMode(true);
    UpdateEventHub::GetInstance().RaiseStatusId(UpdateEventHub::kTextCopyingPackage);
    std::vector<ResourceEntry> selected;
    if (PackageList) {
      for (const ResourceEntry& e : PackageList->Entries) {
        if (std::find(SkipNames.begin(), SkipNames.end(), e.Name) == SkipNames.end()) selected.push_back(e);
      }
    }
    // Total must be set before the first request or count, since CheckFinished measures against
    // it. Entries named in SkipNames are not counted.
    Total = static_cast<int32_t>(selected.size());
    SetDoneCount(0);
    if (Failed != 0) {
      Failed = 0;
      CheckFinished();
    }
    // With nothing to copy no answer would ever arrive, so an empty list is written and the run is
    // finished directly.
    if (Total < 1) {
      std::error_code ec;
      fs::create_directories(fs::path(UpdatePaths::LocalVersionFile()).parent_path(), ec);
      YamlUtil::SerializeFile(UpdatePaths::LocalListFile(), ResourceList{});
      CheckFinished();
      return;
    }
    engine::Ref<PackageExtractFlow> self(this);
    for (const ResourceEntry& e : selected) {
      std::string source = AppPaths::Combine(UpdatePaths::PackageSource(), e.RelativePath());
      std::string target = AppPaths::Combine(UpdatePaths::ResourceRoot(), e.RelativePath());
      // A file already in place with the right hash counts as done without a request, so an
      // interrupted copy picks up where it stopped. With 3 files and 2 present, Done starts at 2
      // and one request goes out.
      if (FileExists(target) && UpdateUtil::SameMd5(UpdateUtil::Md5OfFile(target), e.Hash)) {
        SetDoneCount(Done + 1);
        continue;
      }
      WebRequestData data;
      data.Url = AsAddress(source);
      // The entry and target are captured by copy because the selected list is gone when the
      // answer comes.
      data.OnSuccess = [self, e, target](const RequestPtr& r) {
        if (self) self->OnFileLoaded(e, target, r);
      };
      data.OnFailure = [self](const RequestPtr&) {
        if (self) self->OnFileFailed();
      };
      WebRequestQueue::GetInstance().Enqueue(data);
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("update: copying the package failed: ") + e.what());
    Fatal();
  }
}

void PackageExtractFlow::OnFileLoaded(const ResourceEntry& entry, const std::string& target,
                                      const RequestPtr& request) {
  const std::vector<uint8_t>& bytes = request->downloadHandler()->data();
  // A package file that is not what the list says is never written.
  if (!UpdateUtil::SameMd5(
          UpdateUtil::Md5OfBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
          entry.Hash)) {
    Log::Error("update: the package file '" + entry.RelativePath() + "' does not match its hash");
    OnFileFailed();
    return;
  }
  FileWriteRequest write;
  write.Path = target;
  write.Data = bytes;
  write.WholeFile = true;
  engine::Ref<PackageExtractFlow> self(this);
  write.OnDone = [self, entry, target](bool ok) {
    if (self) self->OnFileWritten(entry, target, ok);
  };
  FileWriteQueue::GetInstance().Enqueue(write);
}

void PackageExtractFlow::OnFileWritten(const ResourceEntry& entry, const std::string& target, bool ok) {
  // The file is hashed again from disk, as a successful write report alone does not prove its
  // content.
  if (ok && UpdateUtil::SameMd5(UpdateUtil::Md5OfFile(target), entry.Hash)) {
    SetDoneCount(Done + 1);
  } else {
    Log::Error("update: the package file '" + entry.RelativePath() + "' was not written");
    ++Failed;
    CheckFinished();
  }
}

void PackageExtractFlow::OnFileFailed() {
  ++Failed;
  CheckFinished();
}

void PackageExtractFlow::SetDoneCount(int32_t n) {
  // An unchanged count returns early and so never triggers the finish check. Otherwise progress is
  // shown first, so the last file's update precedes the final events.
  if (n == Done) return;
  Done = n;
  ShowProgress();
  CheckFinished();
}

void PackageExtractFlow::SetFailedCount(int32_t n) {
  if (n == Failed) return;
  Failed = n;
  CheckFinished();
}

void PackageExtractFlow::ShowProgress() {
  // Guards the division below. The casts keep the fraction: 3 of 4 gives 0.75, where integer
  // division would give 0.
  if (Total <= 0) return;
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  hub.RaisePercentChanged(PercentText(Done, Total));
  hub.RaiseProgressChanged(static_cast<float>(Done) / static_cast<float>(Total));
}

void PackageExtractFlow::CheckFinished() {
  // A failure does not end the run at once: with Total 10, Done 8 and Failed 1 it waits for the
  // tenth answer, then fails as a whole.
  if (finished_ || Done + Failed < Total) return;
  WebRequestQueue::GetInstance().SetBurstMode(false);
  if (Failed > 0) {
    Fatal();
    return;
  }
  try {
    UpdateState::GetInstance().ResourceVersion = PackageVersion;
    if (PackageVersion) {
      // The records are written only after every counted file succeeded. A run cut short keeps the
      // old record, so the next comparison still sees the difference.
      WriteVersion(UpdatePaths::InstalledPackageFile(), *PackageVersion);
      WriteVersion(UpdatePaths::LocalVersionFile(), *PackageVersion);
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("update: the package version files cannot be written: ") + e.what());
    Fatal();
    return;
  }
  // Set only after the writes, because Fatal returns at once when the flag is already set and the
  // failure above would go unreported.
  finished_ = true;
  OnSucceeded.Raise();
  OnFinished.Raise(true);
}

void PackageExtractFlow::Fatal() {
  if (finished_) return;
  // Set before the events, so a handler that leads back here does nothing. Answers still on their
  // way may change the counts but raise no second outcome.
  finished_ = true;
  WebRequestQueue::GetInstance().SetBurstMode(false);
  UpdateEventHub::GetInstance().ShowFatalPrompt();
  OnFailed.Raise();
  OnFinished.Raise(false);
}

}  // namespace kestrel::app

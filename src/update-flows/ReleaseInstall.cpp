/*
 * Moves staged files into the resource folder under a journal that Run writes first and
 * FinishInterrupted reads back. Both go through Carry, whose steps can be repeated: files are
 * copied out of staging, not moved, and the staging folder is cleared only after the journal is
 * gone. Run takes the staged files as they are, since PatchFlow has hashed them, while recovery
 * checks each one again. The step observer is process-wide and is called after each step
 * completes.
 */
#include "update-flows/ReleaseInstall.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/boot/AppPaths.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "update-flows/UpdateFlowUtil.h"
#include "core/Log.h"
#include "core/YamlUtil.h"

namespace kestrel::app {

namespace fs = std::filesystem;

namespace {

std::function<void(const std::string&)>& Observer() {
  static auto* observer = new std::function<void(const std::string&)>();
  return *observer;
}

void Done(const std::string& step) {
  if (Observer()) Observer()(step);
}

std::string StagedPath(const ResourceEntry& e) { return AppPaths::Combine(UpdatePaths::StagingRoot(), e.RelativePath()); }
std::string InstalledPath(const ResourceEntry& e) {
  return AppPaths::Combine(UpdatePaths::ResourceRoot(), e.RelativePath());
}

// A missing file counts as a mismatch, so callers need no separate existence test.
bool HasHash(const std::string& path, const std::string& hash) {
  return flowutil::FileExists(path) && UpdateUtil::SameMd5(UpdateUtil::Md5OfFile(path), hash);
}

/// `target` becomes a copy of `source` in one rename: readers see the old file or the new one.
void ReplaceFile(const std::string& source, const std::string& target) {
  fs::create_directories(fs::path(target).parent_path());
  // The temporary lies in the target's own folder, so the rename stays on one file system and can
  // replace the file in one step. A temporary left by an interrupted copy is overwritten.
  const std::string temp = target + ".installing";
  fs::copy_file(source, temp, fs::copy_options::overwrite_existing);
  fs::rename(temp, target);
}

void Carry(const ReleaseInstall::Plan& plan, bool checkStaged) {
  for (const ResourceEntry& e : plan.Files.Entries) {
    const std::string staged = StagedPath(e), target = InstalledPath(e);
    // Example: the cut came after two of five files. With their staged copies intact, those two
    // are simply copied again; with a staged copy lost, the entry passes only if the installed
    // file already has the new hash.
    if (checkStaged && !HasHash(staged, e.Hash)) {
      // Moved before the cut, or lost: only the new file itself will do.
      if (HasHash(target, e.Hash)) continue;
      throw std::runtime_error("no good copy of '" + e.RelativePath() + "' is left to install");
    }
    ReplaceFile(staged, target);
    Done("file " + e.RelativePath());
  }
  YamlUtil::SerializeFile(UpdatePaths::BundleListFile(), plan.Bundles);
  Done("bundle list");
  // The version file follows the files and the bundle list, so it does not announce a release
  // whose parts are still missing.
  YamlUtil::SerializeFile(UpdatePaths::LocalVersionFile(), plan.Version);
  Done("version file");
  // From here on a restart finds nothing to finish, so everything the release needs must be in
  // place before this line.
  fs::remove(ReleaseInstall::JournalFile());
  Done("journal removed");
  std::error_code ec;
  if (fs::exists(UpdatePaths::StagingRoot(), ec)) FileUtil::ClearDirectory(UpdatePaths::StagingRoot());
  Done("staging cleared");
}

}  // namespace

std::string ReleaseInstall::JournalFile() { return AppPaths::Combine(UpdatePaths::ResourceRoot(), kJournalFileName); }

void ReleaseInstall::SetStepObserver(std::function<void(const std::string&)> observer) {
  Observer() = std::move(observer);
}

ReleaseInstall::Plan ReleaseInstall::Make(const ServerVersionInfo& version, const ResourceList& list) {
  Plan plan;
  plan.Version = version.ToRecord();
  for (const ResourceEntry& e : list.Entries) {
    // Only the listed files move; the downloader's leftovers stay behind.
    if (flowutil::FileExists(StagedPath(e))) plan.Files.Entries.push_back(e);
    // Bundles are listed whether staged or not, because the written list describes the whole
    // release. With two bundles and only one of them downloaded, Files gets one entry and Bundles
    // gets both.
    if (e.Folder == AppPaths::kManifestBundleName) plan.Bundles.Entries.push_back(e);
  }
  return plan;
}

void ReleaseInstall::Run(const Plan& plan) {
  fs::create_directories(UpdatePaths::ResourceRoot());
  // Has to be on disk before the first installed file changes; without it a cut during Carry would
  // leave a mix that nobody could detect.
  YamlUtil::SerializeFile(JournalFile(), plan);
  Done("journal");
  Carry(plan, false);
}

ReleaseInstall::Recovery ReleaseInstall::FinishInterrupted() {
  const std::string journal = JournalFile();
  if (!flowutil::FileExists(journal)) return Recovery::Nothing;
  std::string why;
  try {
    Plan plan = YamlUtil::DeserializeFile<Plan>(journal);
    for (const ResourceEntry& e : plan.Files.Entries) {
      // The journal comes from disk, so its paths are checked again before any file is touched.
      if (!flowutil::IsSafeEntry(e)) throw std::runtime_error("the journal names a file outside the resource folder");
    }
    Carry(plan, true);
    Log::Notice("update: finished the install of " + std::to_string(plan.Version.Major) + "." +
                std::to_string(plan.Version.Minor) + "." + std::to_string(plan.Version.Patch) +
                " that was cut short");
    return Recovery::Finished;
  } catch (const std::exception& e) {
    why = e.what();
  }
  // Neither release can be put back together: use none of it.
  std::error_code ec;
  // These removals take an error code and do not throw, so one that fails does not keep the next
  // from being tried.
  fs::remove(UpdatePaths::LocalVersionFile(), ec);
  fs::remove(UpdatePaths::BundleListFile(), ec);
  fs::remove(journal, ec);
  Log::Error("update: an install that was cut short cannot be finished (" + why +
             "); the installed release is dropped and the package's files are used");
  return Recovery::Cleared;
}

}  // namespace kestrel::app

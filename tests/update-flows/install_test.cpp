// Installing a release so that a crash at any step leaves the old release or
// the new one: each step of an install is cut short in turn (the step
// observer throws what no handler catches, as a kill would stop the process
// there), then the next start's recovery runs and the result is checked.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "FlowFixture.h"
#include "app/boot/AppPaths.h"
#include "update-flows/PatchFlow.h"
#include "update-flows/ReleaseInstall.h"
#include "core/YamlUtil.h"
#include "support/LogCapture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;
using app::ReleaseInstall;
using app::UpdatePaths;

struct Crash {};  // not a std::exception: nothing on the way catches it

struct Release {
  app::ServerVersionInfo version;
  std::map<std::string, std::string> files;  // relative path -> bytes
  app::ResourceList list;
};

Release MakeRelease(int minor, std::map<std::pair<std::string, std::string>, std::string> files) {
  Release r;
  r.version = {1, minor, 0, "list" + std::to_string(minor), {}, {}, {}};
  for (const auto& [where, bytes] : files) {
    const auto& [folder, name] = where;
    r.list.Entries.push_back({name, peers::UpdatePeer::Md5Hex(bytes), static_cast<int64_t>(bytes.size()), folder});
    r.files[folder + "/" + name] = bytes;
  }
  return r;
}

class InstallTest : public FlowTest {
 protected:
  void TearDown() override {
    ReleaseInstall::SetStepObserver(nullptr);
    FlowTest::TearDown();
  }
  const std::string kBundles = app::AppPaths::kManifestBundleName;
  Release v1 = MakeRelease(1, {{{kBundles, "ui.bundle"}, "ui one"},
                               {{kBundles, "scene.bundle"}, "scene, same in both"},
                               {{"lang", "en.bytes"}, "english one"}});
  Release v2 = MakeRelease(2, {{{kBundles, "ui.bundle"}, "ui two, longer than before"},
                               {{kBundles, "scene.bundle"}, "scene, same in both"},
                               {{kBundles, "new.bundle"}, "a bundle only the new release has"},
                               {{"lang", "en.bytes"}, "english two"}});

  /// Stages the files of `r` whose installed copy differs, as the downloads would.
  void Stage(const Release& r) {
    for (const auto& [rel, bytes] : r.files) {
      fs::path installed = fs::path(UpdatePaths::ResourceRoot()) / rel;
      if (fs::exists(installed) && TempDir::Read(installed) == bytes) continue;
      fs::path staged = fs::path(UpdatePaths::StagingRoot()) / rel;
      fs::create_directories(staged.parent_path());
      std::ofstream(staged, std::ios::binary) << bytes;
    }
  }
  void Install(const Release& r) {
    auto flow = engine::GameObject::Create("patch")->AddComponent<app::PatchFlow>();
    flow->Install(r.version, r.list);
  }
  void FreshWithOldRelease() {
    fs::remove_all(dir.path() / "persistent");
    Stage(v1);
    Install(v1);
    ASSERT_EQ(InForce(), "1.1") << "the old release is installed";
  }

  /// "1.1" or "1.2" when that release is wholly in force (version file, bundle
  /// list and every file), "none" without a version file, else "mixed".
  std::string InForce() {
    if (!fs::exists(UpdatePaths::LocalVersionFile())) {
      return fs::exists(UpdatePaths::BundleListFile()) ? "mixed" : "none";
    }
    auto version = YamlUtil::DeserializeFile<app::VersionRecord>(UpdatePaths::LocalVersionFile());
    const Release* r = version == v1.version.ToRecord() ? &v1 : version == v2.version.ToRecord() ? &v2 : nullptr;
    if (!r) return "mixed";
    for (const auto& [rel, bytes] : r->files) {
      if (Installed(rel) != bytes) return "mixed";
    }
    auto bundles = YamlUtil::DeserializeFile<app::ResourceList>(UpdatePaths::BundleListFile());
    app::ResourceList expected;
    for (const auto& e : r->list.Entries) {
      if (e.Folder == kBundles) expected.Entries.push_back(e);
    }
    if (!(bundles == expected)) return "mixed";
    return "1." + std::to_string(r->version.Minor);
  }
};

TEST_F(InstallTest, ACrashAtAnyStepLeavesTheOldReleaseOrTheNewOne) {
  // Staged but never installed: the old release stays and nothing is to be finished.
  FreshWithOldRelease();
  Stage(v2);
  EXPECT_EQ(ReleaseInstall::FinishInterrupted(), ReleaseInstall::Recovery::Nothing);
  EXPECT_EQ(InForce(), "1.1");

  std::vector<std::string> steps;
  for (int cut = 0;; ++cut) {
    SCOPED_TRACE("cut after step " + std::to_string(cut));
    FreshWithOldRelease();
    Stage(v2);
    int step = 0;
    steps.clear();
    ReleaseInstall::SetStepObserver([&](const std::string& name) {
      steps.push_back(name);
      if (step++ == cut) throw Crash{};
    });
    bool crashed = false;
    try {
      Install(v2);
    } catch (const Crash&) {
      crashed = true;
    }
    ReleaseInstall::SetStepObserver(nullptr);
    if (!crashed) {
      EXPECT_EQ(InForce(), "1.2");
      EXPECT_EQ(ReleaseInstall::FinishInterrupted(), ReleaseInstall::Recovery::Nothing);
      EXPECT_GT(cut, 5) << "every step was cut once";
      break;
    }
    // The next start finishes the install before anything is loaded (once
    // the journal is gone the new release is already in force).
    const bool journal = fs::exists(ReleaseInstall::JournalFile());
    EXPECT_EQ(journal, steps.back() != "journal removed" && steps.back() != "staging cleared") << steps.back();
    EXPECT_EQ(ReleaseInstall::FinishInterrupted(),
              journal ? ReleaseInstall::Recovery::Finished : ReleaseInstall::Recovery::Nothing);
    EXPECT_EQ(InForce(), "1.2");
    EXPECT_FALSE(fs::exists(ReleaseInstall::JournalFile()));
    if (journal) {
      EXPECT_TRUE(fs::is_empty(UpdatePaths::StagingRoot()));
    }
    ASSERT_LT(cut, 50);
  }
  EXPECT_EQ(steps.front(), "journal");
  EXPECT_EQ(steps.back(), "staging cleared");
}

TEST_F(InstallTest, TheRecoveryComparesTheListsHashesWithoutRegardToCase) {
  for (auto& e : v2.list.Entries) {
    for (char& c : e.Hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  FreshWithOldRelease();
  Stage(v2);
  ReleaseInstall::SetStepObserver([](const std::string& name) {
    if (name == "journal") throw Crash{};
  });
  EXPECT_THROW(Install(v2), Crash);
  ReleaseInstall::SetStepObserver(nullptr);
  EXPECT_EQ(ReleaseInstall::FinishInterrupted(), ReleaseInstall::Recovery::Finished);
  EXPECT_EQ(InForce(), "1.2");
}

TEST_F(InstallTest, AnInstallThatCannotBeFinishedDropsTheInstalledRelease) {
  LogCapture log;
  FreshWithOldRelease();
  Stage(v2);
  ReleaseInstall::SetStepObserver([](const std::string& name) {
    if (name == "journal") throw Crash{};
  });
  EXPECT_THROW(Install(v2), Crash);
  ReleaseInstall::SetStepObserver(nullptr);
  // The staged copy of a file not moved yet is damaged: neither release can be put together.
  std::ofstream(fs::path(UpdatePaths::StagingRoot()) / "lang" / "en.bytes", std::ios::binary) << "damaged";
  EXPECT_EQ(ReleaseInstall::FinishInterrupted(), ReleaseInstall::Recovery::Cleared);
  EXPECT_EQ(InForce(), "none") << "the package's files are used, not a mix";
  EXPECT_FALSE(fs::exists(ReleaseInstall::JournalFile()));
  EXPECT_TRUE(log.Contains("cannot be finished")) << log.Dump();
}

}  // namespace
}  // namespace kestrel::testing

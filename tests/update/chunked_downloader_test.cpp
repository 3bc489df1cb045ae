/*
 * Runs download tasks against a local peer and checks the result three ways: the callbacks, the
 * files on disk and the requests the peer counted. A test serves bytes with PutFile, may distort
 * the answer with SetFault, builds a task with Task and passes it to RunTask, which pumps frames
 * until a callback fires. The callbacks write into fixture members, so a test that runs another
 * task after a finished one must clear the counters first. Part size and request timeout are set
 * on singletons, before the tasks they should affect are added.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "UpdateFixture.h"
#include "update/WebRequestQueue.h"
#include "engine/WebRequest.h"
#include "support/LogCapture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;
using app::ChunkedDownloader;
using app::DownloadError;
using app::DownloadTask;
using Fault = peers::UpdatePeer::Fault;

// Also the part size that tests rely on when they do not call SetPartSize.
constexpr int64_t kMiB = 1048576;

class DownloaderTest : public UpdateTest {
 protected:
  // Bound once and used across EndRun and StartRun, so the tests count on the same instance
  // outliving a player.
  ChunkedDownloader& downloader = ChunkedDownloader::GetInstance();
  int successes = 0, failures = 0;
  std::string path;
  DownloadError error;

  // The callbacks capture the fixture, so a task must not report after the fixture is gone. Sizes,
  // hash and retry limit keep their defaults unless the test overrides them.
  DownloadTask Task(const std::string& served, const std::string& name) {
    DownloadTask t;
    t.Url = peer.Url(served);
    t.FileName = name;
    t.OnSuccess = [this](const std::string& p) {
      ++successes;
      path = p;
    };
    t.OnFailure = [this](const DownloadError& e) {
      ++failures;
      error = e;
    };
    return t;
  }

  /// Runs until the task ended, then a few frames more to catch a second report.
  void RunTask(const DownloadTask& t) {
    downloader.AddTask(t);
    // Leftover counts would end this wait at once. A failed ASSERT leaves only this helper, not
    // the calling test, so callers check the counters again.
    ASSERT_TRUE(RunUntil([&] { return successes + failures > 0; }));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(successes + failures, 1);
    EXPECT_EQ(downloader.Count(), 0);
  }

  // The size query carries no range and shows up as an empty entry. Dropping those leaves one
  // entry for each ranged request, in the order the peer reports them.
  std::vector<std::string> GetRanges(const std::string& served) {
    std::vector<std::string> out;
    for (auto& r : peer.RangesSeen(served)) {
      if (!r.empty()) out.push_back(r);
    }
    return out;
  }
};

TEST_F(DownloaderTest, PartRangesCoverTheFileInclusively) {
  struct Case {
    int64_t length, index, first, last;
  };
  // With 1 MiB parts, index 2 of a 2621440-byte file starts at 2 * 1048576 = 2097152 and stops at
  // the last byte, 2621439, not at a full part. A one-byte file gives 0 to 0, since both ends are
  // included.
  for (Case c : {Case{2 * kMiB, 0, 0, 1048575}, Case{2 * kMiB, 1, 1048576, 2097151},
                 Case{5 * kMiB / 2, 2, 2097152, 2621439}, Case{1, 0, 0, 0}}) {
    auto [first, last] = downloader.PartRange(c.length, c.index);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST_F(DownloaderTest, DownloadsInRangedPartsAndJoinsByteIdentical) {
  std::string body = Pattern(5 * kMiB / 2);
  peer.PutFile("res/big", body);
  RunTask(Task("res/big", "big.bin"));
  ASSERT_EQ(successes, 1) << error.Message;
  EXPECT_EQ(path, downloader.TargetPath("big.bin"));
  EXPECT_TRUE(TempDir::Read(path) == body);
  auto ranges = GetRanges("res/big");  // parts run side by side: any arrival order
  // Sorting as text gives numeric order here only because the three starts differ in their first
  // digit.
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-1048575", "bytes=1048576-2097151", "bytes=2097152-2621439"}));
  EXPECT_EQ(peer.RequestCount("res/big"), 4);  // the size query and three parts
  // The parts are removed once they have been joined into the target.
  EXPECT_FALSE(fs::exists(downloader.PartFolder("big.bin")));
}

// A server that tells no size gets one whole request, however large the file turns out to be.
TEST_F(DownloaderTest, AFileOfUntoldSizeIsFetchedWholeInOneRequest) {
  std::string body = Pattern(5 * kMiB / 2);
  peer.PutFile("res/unsized", body);
  peer.SetFault("res/unsized", Fault::NoLength);
  RunTask(Task("res/unsized", "unsized.bin"));
  ASSERT_EQ(successes, 1) << error.Message;
  EXPECT_TRUE(TempDir::Read(path) == body);
  EXPECT_TRUE(GetRanges("res/unsized").empty());
  EXPECT_EQ(peer.RequestCount("res/unsized"), 2);  // the size query and the whole file
  EXPECT_FALSE(fs::exists(downloader.PartFolder("unsized.bin")));
}

TEST_F(DownloaderTest, ResumesFromPartsOfAnInterruptedRunAndRefetchesDamagedOnes) {
  // 64 MiB in 1 MiB parts: the first run is cut off part way.
  std::string body = Pattern(64 * kMiB, 7);
  peer.PutFile("res/huge", body);
  downloader.AddTask(Task("res/huge", "huge.bin"));
  // Counts parts by existence alone, so a damaged part still counts as present.
  auto partsOnDisk = [&] {
    int n = 0;
    for (int i = 0; i < 64; ++i) n += fs::exists(downloader.PartPath("huge.bin", i));
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return partsOnDisk() >= 10; }));
  EndRun();
  // Had the first run finished its task, the second would have nothing to resume.
  ASSERT_EQ(successes + failures, 0);
  // Transfers of the ended run may still reach the peer; let them drain.
  for (int i = 0; i < 20000 && engine::WebRequest::InFlightCount() > 0; ++i) {
    engine::WebRequest::PumpCompletions();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(engine::WebRequest::InFlightCount(), 0);
  // Counted only after the drain, when no transfer remains that could change the number.
  int kept = partsOnDisk();
  ASSERT_LT(kept, 64);
  // A part cut short (as by a crash mid-write elsewhere) must not be trusted.
  fs::resize_file(downloader.PartPath("huge.bin", 0), 1000);

  peer.ResetCounts();
  // StartRun does not set the staging root again; the new run finds the old parts because the
  // downloader still holds the root given in SetUp.
  StartRun();
  RunTask(Task("res/huge", "huge.bin"));
  ASSERT_EQ(successes, 1) << error.Message;
  std::string joined = TempDir::Read(path);
  EXPECT_EQ(joined.size(), body.size());
  EXPECT_TRUE(joined == body);
  auto ranges = GetRanges("res/huge");
  // The kept count includes part 0, which was cut to 1000 bytes and must be fetched again. With 12
  // kept, 52 are missing and one is damaged, so 53 ranges are asked for.
  EXPECT_EQ(static_cast<int>(ranges.size()), 64 - kept + 1);
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=0-1048575"), ranges.end());
}

TEST_F(DownloaderTest, ExistingPartsNeedNoRequestAndAnEmptyFileNeedsNone) {
  downloader.SetPartSize(4);
  std::string body = "0123456789";
  peer.PutFile("res/small", body);
  fs::create_directories(downloader.PartFolder("small.bin"));
  for (int i = 0; i < 3; ++i) {
    // Ten bytes in parts of 4 make "0123", "4567" and "89"; substr clips the last one, so each
    // file has exactly the length its range calls for.
    std::ofstream(downloader.PartPath("small.bin", i), std::ios::binary) << body.substr(i * 4, 4);
  }
  RunTask(Task("res/small", "small.bin"));
  ASSERT_EQ(successes, 1) << error.Message;
  EXPECT_EQ(TempDir::Read(path), body);
  EXPECT_EQ(peer.RequestCount("res/small"), 1);  // the size query only

  successes = 0;
  peer.PutFile("res/empty", "");
  RunTask(Task("res/empty", "empty.bin"));
  ASSERT_EQ(successes, 1) << error.Message;
  EXPECT_TRUE(fs::exists(path));
  // A file of no bytes has no parts to join, yet the target must still be created.
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(peer.RequestCount("res/empty"), 1);
}

TEST_F(DownloaderTest, EveryFaultEndsTheTaskOnceWithAFailureAndNoTargetFile) {
  LogCapture log;
  // 200000 bytes make three parts of 65536 and a last one of 3392, so these cases fail on a
  // download of several parts.
  downloader.SetPartSize(64 * 1024);
  // Keeps the Stall case short, as that one has to run into the timeout.
  app::WebRequestQueue::GetInstance().SetRequestTimeout(1);
  std::string body = Pattern(200000, 3);
  struct Case {
    Fault fault;
    bool hash;  // the task names the file's MD5
  };
  int n = 0;
  for (Case c : {Case{Fault::NotFound, false}, Case{Fault::ServerError, false}, Case{Fault::Truncated, false},
                 Case{Fault::WrongHash, true}, Case{Fault::Stall, false}, Case{Fault::RedirectLoop, false},
                 Case{Fault::IgnoreRange, false}, Case{Fault::GetError, false},
                 Case{Fault::NoLengthGetError, false}}) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    // Each case has its own address and file name, so parts left by one cannot be resumed by the
    // next.
    std::string served = "res/f" + std::to_string(n);
    std::string name = "f" + std::to_string(n++) + ".bin";
    peer.PutFile(served, body);
    peer.SetFault(served, c.fault);
    successes = failures = 0;
    DownloadTask t = Task(served, name);
    t.mRetryLimit = 1;
    // The hash is that of the true body, so the mismatch has to come from what the peer serves.
    if (c.hash) t.ExpectedMd5 = peers::UpdatePeer::Md5Hex(body);
    RunTask(t);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(error.Message.empty());
    EXPECT_FALSE(fs::exists(downloader.TargetPath(name)));
    // The joined data is built under this suffix, and a failure must not leave it behind either.
    EXPECT_FALSE(fs::exists(downloader.TargetPath(name) + ".joining"));
    if (c.hash) {
      EXPECT_FALSE(fs::exists(downloader.PartFolder(name))) << "parts that joined to a bad hash go";
    }
  }
  EXPECT_GE(log.Count("a download failed"), 9u);

  // The same task with the right hash and no fault succeeds.
  successes = failures = 0;
  peer.PutFile("res/good", body);
  DownloadTask good = Task("res/good", "good.bin");
  good.ExpectedMd5 = peers::UpdatePeer::Md5Hex(body);
  RunTask(good);
  EXPECT_EQ(successes, 1) << error.Message;
}

TEST_F(DownloaderTest, ASizeTheTaskDoesNotExpectEndsItBeforeAnyPartIsAsked) {
  downloader.SetPartSize(64 * 1024);
  std::string body = Pattern(200000, 5);
  struct Case {
    const char* name;
    Fault fault;
    std::optional<int64_t> expected;
    int64_t max;
    const char* message;
  };
  // The message fragments tell the two checks apart: a mismatch with the expected size, or a size
  // above the cap. The last two cases serve the real 200000 bytes, so the limits alone cause the
  // failure.
  const Case cases[] = {
      {"a petabyte against the list", Fault::HugeLength, 200000, DownloadTask::kDefaultMaxSize, "resource list says 200000"},
      {"a petabyte, no list size", Fault::HugeLength, std::nullopt, DownloadTask::kDefaultMaxSize, "more than the"},
      {"the list says otherwise", Fault::None, 1000, DownloadTask::kDefaultMaxSize, "resource list says 1000"},
      {"over the task's cap", Fault::None, std::nullopt, 100000, "more than the 100000 allowed"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string served = "res/s" + std::to_string(n++);
    peer.PutFile(served, body);
    peer.SetFault(served, c.fault);
    successes = failures = 0;
    // The counter has already moved on, so res/s0 is saved as s1.bin; the names still differ from
    // case to case.
    DownloadTask t = Task(served, "s" + std::to_string(n) + ".bin");
    t.ExpectedSize = c.expected;
    t.MaxSize = c.max;
    RunTask(t);
    EXPECT_EQ(failures, 1);
    EXPECT_NE(error.Message.find(c.message), std::string::npos) << error.Message;
    EXPECT_EQ(peer.RequestCount(served), 1) << "only the size query";
    // No part request may be left waiting in the queue after the task has failed.
    EXPECT_EQ(app::WebRequestQueue::GetInstance().PendingCount(), 0);
  }

  // The size the list gives is the size served: the download goes ahead.
  successes = failures = 0;
  peer.PutFile("res/fits", body);
  DownloadTask fits = Task("res/fits", "fits.bin");
  fits.ExpectedSize = 200000;
  RunTask(fits);
  EXPECT_EQ(successes, 1) << error.Message;
}

TEST_F(DownloaderTest, ABodyLongerThanItsPartStopsItsTransfer) {
  downloader.SetPartSize(64 * 1024);
  std::string body = Pattern(100000, 6);
  peer.PutFile("res/endless", body);
  peer.SetFault("res/endless", Fault::EndlessBody);
  DownloadTask t = Task("res/endless", "endless.bin");
  // Without retries the first overlong part ends the task, and its message is the one reported.
  t.mRetryLimit = 0;
  RunTask(t);
  EXPECT_EQ(failures, 1);
  // Whichever part ends first: each is cut at its own range (65536 or 34464 bytes).
  EXPECT_TRUE(error.Message.find("longer than the 65536 bytes expected") != std::string::npos ||
              error.Message.find("longer than the 34464 bytes expected") != std::string::npos)
      << error.Message;
  EXPECT_FALSE(fs::exists(downloader.TargetPath("endless.bin")));
}

TEST_F(DownloaderTest, NamesThatLeaveTheStagingFolderAreRefused) {
  peer.PutFile("res/x", "abc");
  for (const char* name : {"", "  ", "..", "../escape.bin", "a/b.bin"}) {
    SCOPED_TRACE(name);
    successes = failures = 0;
    // A refused name is reported through OnFailure like other failures, so RunTask can wait for it
    // and check that it comes once.
    RunTask(Task("res/x", name));
    EXPECT_EQ(failures, 1);
  }
  // The name is checked before the size query, so the peer hears nothing.
  EXPECT_EQ(peer.RequestCount("res/x"), 0);
  EXPECT_FALSE(fs::exists(dir / "escape.bin"));
}

}  // namespace
}  // namespace kestrel::testing

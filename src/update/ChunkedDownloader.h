#pragma once
// Downloads one file per task in ranged parts of PartSize bytes (1 MiB): a
// HEAD request for the size, one GET with a Range header per part, each part
// in its own part file below "<staging>/<FileName>.parts/", then the parts
// joined in order into the target file "<staging>/<FileName>".
//
// Part files left by an interrupted run are reused when their size is the
// part's size (others are fetched again), so a download resumes where it
// stopped. A part counts only when the server answered 206 Partial Content
// with exactly the part's bytes. The join writes into a temporary beside the
// target, which becomes the target only when every part was written (and,
// when the task names an MD5, when the joined bytes match it), so a failed
// task never leaves a partial file where the complete one belongs.
//
// The size the server gives must agree with the task's ExpectedSize (the
// resource list's size) when one is given, and stay within MaxSize; otherwise
// the task fails at once, before any part is asked for. No response body is
// kept beyond the bytes it should have.
//
// Every task ends with exactly one OnSuccess (the target's path) or one
// OnFailure, and is then removed. A size reply without a usable length falls
// back to one whole GET; a length of 0 gives an empty file. After a failed
// part the parts that did arrive stay for the next attempt; after a failed
// join or hash check every part is removed. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "update/TaskTable.h"
#include "update/WebRequestQueue.h"
#include "core/Singleton.h"

namespace kestrel::app {

struct DownloadError {
  std::string Message;
  int64_t ResponseCode = 0;
  std::string Url;
};

struct DownloadTask {
  std::string Url;
  std::string FileName;
  WebRequestCallback OnCreated;
  std::function<void(const std::string&)> OnSuccess;
  WebRequestCallback OnRetry;
  std::function<void(const DownloadError&)> OnFailure;
  std::optional<int64_t> ContentLength;
  std::optional<int32_t> mRetryLimit;
  std::optional<int32_t> mState;
  /// Lower-case hexadecimal MD5 the joined file must have; empty: not checked.
  std::string ExpectedMd5;
  /// The size the file must have (from the resource list); unset: any size up to MaxSize.
  std::optional<int64_t> ExpectedSize;
  /// Largest file the task accepts.
  int64_t MaxSize = kDefaultMaxSize;
  static constexpr int64_t kDefaultMaxSize = int64_t{1} << 30;  // 1 GiB

  int32_t RetryLimit() const { return mRetryLimit.value_or(12); }
  int32_t State() const { return mState.value_or(0); }
};

struct DownloadRecord {
  int Id = 0;
  DownloadTask Task;
  int64_t PartCount = 0;
  int64_t PartsDone = 0;
  int64_t PartsFailed = 0;
  int64_t MergeWritten = 0;
  int64_t MergeFailed = 0;
  /// The first failure met, reported when the task finishes.
  std::optional<DownloadError> Failure;
  /// The failure makes the part files suspect (they are removed).
  bool DropParts = false;
};

class ChunkedDownloader : public TaskTable<DownloadRecord>, public Singleton<ChunkedDownloader> {
 public:
  enum State : int32_t {
    kNew = 0,
    kQuerySize = 1,
    kWaitSize = 2,
    kRequestParts = 3,
    kWaitParts = 4,
    kJoin = 5,
    kWaitJoin = 6,
    kFinish = 7,
  };

  /// Registers a copy of the task; it is stepped from the next update on.
  int AddTask(const DownloadTask& task);

  int32_t PartSize() const { return partSize_; }
  /// Tests use small parts; the update system keeps 1 MiB.
  void SetPartSize(int32_t bytes) { partSize_ = bytes > 0 ? bytes : partSize_; }

  /// The folder targets and part folders live in; set by the update paths
  /// (defaults to "staging" below the persistent data folder).
  std::string StagingRoot() const;
  void SetStagingRoot(std::string folder) { stagingRoot_ = std::move(folder); }

  std::string TargetPath(const std::string& fileName) const;
  std::string PartFolder(const std::string& fileName) const;
  std::string PartPath(const std::string& fileName, int64_t index) const;
  /// First and last byte (inclusive) of part `index` of a file of `length` bytes.
  std::pair<int64_t, int64_t> PartRange(int64_t length, int64_t index) const;

 protected:
  void Step(DownloadRecord& record) override;

 private:
  friend class Singleton<ChunkedDownloader>;
  ChunkedDownloader() = default;

  void QuerySize(DownloadRecord& r);
  void RequestParts(DownloadRecord& r);
  void RequestWhole(DownloadRecord& r);
  void PartEnded(int id, bool ok);
  void Join(DownloadRecord& r);
  void JoinNext(int id, int64_t index);
  void Finish(DownloadRecord& r);
  void Fail(DownloadRecord& r, DownloadError error, bool dropParts);
  void SetState(DownloadRecord& r, State s) { r.Task.mState = s; }

  int32_t partSize_ = 1048576;
  std::string stagingRoot_;
};

}  // namespace kestrel::app

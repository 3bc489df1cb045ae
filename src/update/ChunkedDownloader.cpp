/*
 * Carries each download through a chain of states: ask for the size, request the parts, join them,
 * check the result and report. Step does the work of the active states, while the waiting states
 * are normally left by callbacks from the request queue or the write queue. Those callbacks hold
 * the record's id and look it up again, because the record may have been removed by the time they
 * run. Files of unknown or zero length bypass the part files and the join. Failures met along the
 * way are stored in the record until Finish, which hands them to Fail; both remove the record
 * before calling the task's owner.
 */
#include "update/ChunkedDownloader.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>

#include "update/FileWriteQueue.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/WebRequest.h"

namespace kestrel::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPartFolderSuffix = ".parts";
constexpr const char* kPartSeparator = ".part.";
constexpr const char* kJoinSuffix = ".joining";
constexpr const char* kNoTarget = "The downloaded file is missing after the join";

// An empty string counts as blank, since all_of is true for an empty range; IsPlainName therefore
// refuses empty names too.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

/// A plain file name: no folders, no way out of the staging folder.
bool IsPlainName(const std::string& s) {
  return !IsBlank(s) && s != "." && s != ".." && s.find_first_of("/\\") == std::string::npos &&
         s.find('\0') == std::string::npos;
}

std::optional<int64_t> ParseLength(const std::string& text) {
  int64_t v = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  auto [p, ec] = std::from_chars(begin, end, v);
  // The whole trimmed text must be one number: "12 " gives 12, while "12abc", an empty header or a
  // value too large for 64 bits gives none. A negative number still parses; RequestParts sends it
  // down the same path as a missing length.
  if (ec != std::errc() || p != end || begin == end) return std::nullopt;
  return v;
}

// Gives -1 for a missing file, a folder or an error, which keeps those cases apart from an empty
// file's 0.
int64_t FileSize(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return -1;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  out.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(out.data()), size);
  return static_cast<bool>(in) || out.empty();
}

// Hashes in blocks of 64 KiB, so a large file is not loaded whole. A file that cannot be opened
// gives an empty string, which matches no expected hash.
std::string Md5OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
  std::vector<char> buf(1 << 16);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read usually comes up short and puts the stream in a failed state, but gcount still
    // tells how much arrived, so the tail is hashed before the loop ends.
    if (in.gcount() > 0) EVP_DigestUpdate(ctx, buf.data(), static_cast<size_t>(in.gcount()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx, digest, &len);
  EVP_MD_CTX_free(ctx);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < len; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

/// A body longer than it should be stops its transfer instead of filling memory.
uint64_t BodyLimit(int64_t bytes) { return static_cast<uint64_t>(std::max<int64_t>(bytes, 0)); }

// The error is dropped on purpose: callers use this for files that often do not exist.
void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int ChunkedDownloader::AddTask(const DownloadTask& task) {
  DownloadRecord record;
  record.Task = task;
  // A length supplied by the caller is cleared, so the one used later comes from the server's
  // answer to the size query.
  record.Task.ContentLength.reset();
  return Add(std::move(record));
}

// Worked out anew at each call, so the root has to stay the same while downloads run; otherwise
// their later steps would look in another folder.
std::string ChunkedDownloader::StagingRoot() const {
  std::string root = stagingRoot_.empty() ? (fs::path(engine::Application::persistentDataPath()) / "staging").string()
                                          : stagingRoot_;
  std::replace(root.begin(), root.end(), '\\', '/');
  return root;
}

std::string ChunkedDownloader::TargetPath(const std::string& fileName) const {
  return (fs::path(StagingRoot()) / fileName).string();
}

std::string ChunkedDownloader::PartFolder(const std::string& fileName) const {
  return (fs::path(StagingRoot()) / (fileName + kPartFolderSuffix)).string();
}

std::string ChunkedDownloader::PartPath(const std::string& fileName, int64_t index) const {
  return (fs::path(PartFolder(fileName)) / (fileName + kPartSeparator + std::to_string(index))).string();
}

// With 1 MiB parts, a file of 2500000 bytes has index 2 as its last part: bytes 2097152 to
// 2499999, 402848 in all. Requests, size checks and the join all use this range, so the part size
// must not change while a task is running.
std::pair<int64_t, int64_t> ChunkedDownloader::PartRange(int64_t length, int64_t index) const {
  int64_t first = index * partSize_;
  int64_t last = std::min(length, first + partSize_) - 1;
  return {first, last};
}

void ChunkedDownloader::Step(DownloadRecord& r) {
  switch (r.Task.State()) {
    case kNew:
      SetState(r, kQuerySize);
      break;
    case kQuerySize:
      QuerySize(r);
      break;
    case kRequestParts:
      RequestParts(r);
      break;
    case kJoin:
      Join(r);
      break;
    case kFinish:
      Finish(r);
      break;
    default:
      break;  // waiting for requests or writes
  }
}

void ChunkedDownloader::QuerySize(DownloadRecord& r) {
  // The name is checked before it becomes part of a path, because TargetPath and PartFolder simply
  // append it to the staging root.
  if (!IsPlainName(r.Task.FileName)) {
    Fail(r, {"The download names no usable file name", 0, r.Task.Url}, false);
    return;
  }
  const int id = r.Id;
  WebRequestData data;
  data.Url = r.Task.Url;
  data.IsHead = true;
  data.mRetryLimit = r.Task.RetryLimit();
  data.OnCreated = r.Task.OnCreated;
  data.OnRetry = r.Task.OnRetry;
  data.OnSuccess = [this, id](const std::shared_ptr<engine::WebRequest>& req) {
    DownloadRecord* rec = Find(id);
    // An answer that arrives after the record has left this state is ignored, so it cannot restart
    // the task.
    if (!rec || rec->Task.State() != kWaitSize) return;
    std::optional<int64_t> length = ParseLength(req->GetResponseHeader("Content-Length"));
    // The size decides how many requests are queued: a size the task does not
    // expect ends it before any part is asked for.
    if (length && rec->Task.ExpectedSize && *length != *rec->Task.ExpectedSize) {
      Fail(*rec, {"The server gives the file " + std::to_string(*length) + " bytes where the resource list says " +
                      std::to_string(*rec->Task.ExpectedSize), req->responseCode(), rec->Task.Url},
           false);
      return;
    }
    // A reply without a usable length passes both size checks; the body limit set in RequestWhole
    // then bounds the download.
    if (length && *length > rec->Task.MaxSize) {
      Fail(*rec, {"The server gives the file " + std::to_string(*length) + " bytes, more than the " +
                      std::to_string(rec->Task.MaxSize) + " allowed", req->responseCode(), rec->Task.Url},
           false);
      return;
    }
    rec->Task.ContentLength = length;
    SetState(*rec, kRequestParts);
  };
  data.OnFailure = [this, id](const std::shared_ptr<engine::WebRequest>& req) {
    DownloadRecord* rec = Find(id);
    if (!rec || rec->Task.State() != kWaitSize) return;
    // The size query reports without the address, as callers expect.
    Fail(*rec, {req ? req->error() : std::string("The size query could not be sent"), req ? req->responseCode() : 0, {}},
         false);
  };
  WebRequestQueue::GetInstance().Enqueue(data);
  SetState(r, kWaitSize);
}

void ChunkedDownloader::RequestParts(DownloadRecord& r) {
  std::optional<int64_t> length = r.Task.ContentLength;
  if (!length || *length < 0) {
    RequestWhole(r);
    return;
  }
  const int id = r.Id;
  if (*length == 0) {
    // An empty file needs no request: write it and finish.
    SetState(r, kWaitParts);
    FileWriteRequest w;
    // Written straight to the target. PartCount stays 0, which tells Finish that there is no
    // joined file to rename.
    w.Path = TargetPath(r.Task.FileName);
    w.WholeFile = true;
    w.OnDone = [this, id](bool ok) {
      if (DownloadRecord* rec = Find(id)) {
        if (!ok) rec->Failure = DownloadError{"The downloaded file could not be written", 0, rec->Task.Url};
        SetState(*rec, kFinish);
      }
    };
    FileWriteQueue::GetInstance().Enqueue(std::move(w));
    return;
  }

  // Rounds up so that a short last part is counted: 2500000 bytes give 3 parts of at most 1 MiB.
  r.PartCount = (*length + partSize_ - 1) / partSize_;
  r.PartsDone = r.PartsFailed = r.MergeWritten = r.MergeFailed = 0;
  // Set before any request goes out, because PartEnded ignores results reported in any other
  // state.
  SetState(r, kWaitParts);
  const std::string fileName = r.Task.FileName;
  const std::string url = r.Task.Url;
  for (int64_t i = 0; i < r.PartCount; ++i) {
    auto [first, last] = PartRange(*length, i);
    const int64_t expected = last - first + 1;
    const std::string partPath = PartPath(fileName, i);
    int64_t existing = FileSize(partPath);
    // A part already on disk is judged by its size. Its content is covered later by the hash check
    // in Finish, when the task names a hash.
    if (existing == expected) {
      ++r.PartsDone;
      continue;
    }
    if (existing >= 0) RemoveQuietly(partPath);  // a part of the wrong size is never trusted

    WebRequestData data;
    data.Url = url;
    data.mRetryLimit = r.Task.RetryLimit();
    data.OnRetry = r.Task.OnRetry;
    data.MaxBodySize = BodyLimit(expected);
    std::string range = "bytes=" + std::to_string(first) + "-" + std::to_string(last);
    data.OnCreated = [range, created = r.Task.OnCreated](const std::shared_ptr<engine::WebRequest>& req) {
      // The header is set before the task's own hook runs, so the hook receives a request that
      // already asks for the right bytes.
      req->SetRequestHeader("Range", range);
      if (created) created(req);
    };
    // The init captures copy first and last because C++17 does not let a lambda capture structured
    // bindings directly.
    data.OnSuccess = [this, id, partPath, expected, first = first, last = last](const std::shared_ptr<engine::WebRequest>& req) {
      DownloadRecord* rec = Find(id);
      if (!rec) return;
      const auto& bytes = req->downloadHandler()->data();
      // A server that ignores Range answers 200 with the whole file, whose bytes would be wrong at
      // this part's offset. Even a one-part file needs a 206.
      if (req->responseCode() != 206 || static_cast<int64_t>(bytes.size()) != expected) {
        if (!rec->Failure) {
          rec->Failure = DownloadError{"The server did not answer bytes " + std::to_string(first) + "-" +
                                           std::to_string(last) + " with 206 Partial Content and the part's length",
                                       req->responseCode(), rec->Task.Url};
        }
        PartEnded(id, false);
        return;
      }
      FileWriteRequest w;
      w.Path = partPath;
      w.Data = bytes;
      w.WholeFile = true;
      // The part counts as done once its file is written, not when its bytes arrive, because the
      // join reads the parts back from disk.
      w.OnDone = [this, id](bool ok) {
        if (!ok) {
          if (DownloadRecord* rec2 = Find(id); rec2 && !rec2->Failure) {
            rec2->Failure = DownloadError{"A part file could not be written", 0, rec2->Task.Url};
          }
        }
        PartEnded(id, ok);
      };
      FileWriteQueue::GetInstance().Enqueue(std::move(w));
    };
    data.OnFailure = [this, id](const std::shared_ptr<engine::WebRequest>& req) {
      DownloadRecord* rec = Find(id);
      if (!rec) return;
      if (!rec->Failure) {
        rec->Failure = DownloadError{req ? req->error() : std::string("A part request could not be sent"),
                                     req ? req->responseCode() : 0, rec->Task.Url};
      }
      PartEnded(id, false);
    };
    WebRequestQueue::GetInstance().Enqueue(data);
  }
  // When every part was already on disk, no callback will come to end the wait, so the move to the
  // join happens here.
  if (r.PartsDone + r.PartsFailed >= r.PartCount) SetState(r, kJoin);
}

void ChunkedDownloader::RequestWhole(DownloadRecord& r) {
  // No usable length: fetch the file in one request.
  const int id = r.Id;
  // The callbacks of this route go to kFinish themselves and bypass PartEnded and the join, as
  // there are no parts to count.
  SetState(r, kWaitParts);
  WebRequestData data;
  data.Url = r.Task.Url;
  data.mRetryLimit = r.Task.RetryLimit();
  // The list's size is the tighter limit when known; otherwise the task's general maximum applies.
  data.MaxBodySize = BodyLimit(r.Task.ExpectedSize ? *r.Task.ExpectedSize : r.Task.MaxSize);
  data.OnCreated = r.Task.OnCreated;
  data.OnRetry = r.Task.OnRetry;
  data.OnSuccess = [this, id](const std::shared_ptr<engine::WebRequest>& req) {
    DownloadRecord* rec = Find(id);
    if (!rec) return;
    FileWriteRequest w;
    w.Path = TargetPath(rec->Task.FileName);
    w.Data = req->downloadHandler()->data();
    w.WholeFile = true;
    w.OnDone = [this, id](bool ok) {
      if (DownloadRecord* rec2 = Find(id)) {
        if (!ok) rec2->Failure = DownloadError{"The downloaded file could not be written", 0, rec2->Task.Url};
        SetState(*rec2, kFinish);
      }
    };
    FileWriteQueue::GetInstance().Enqueue(std::move(w));
  };
  data.OnFailure = [this, id](const std::shared_ptr<engine::WebRequest>& req) {
    if (DownloadRecord* rec = Find(id)) {
      rec->Failure = DownloadError{req ? req->error() : std::string("The request could not be sent"),
                                   req ? req->responseCode() : 0, rec->Task.Url};
      SetState(*rec, kFinish);
    }
  };
  WebRequestQueue::GetInstance().Enqueue(data);
}

// Failed parts count towards the total as well, so the task moves on only after each part has
// ended. With 3 parts, 2 done and 1 failed lead to kJoin, where the failure is dealt with.
void ChunkedDownloader::PartEnded(int id, bool ok) {
  DownloadRecord* rec = Find(id);
  if (!rec || rec->Task.State() != kWaitParts) return;
  (ok ? rec->PartsDone : rec->PartsFailed) += 1;
  if (rec->PartsDone + rec->PartsFailed >= rec->PartCount) SetState(*rec, kJoin);
}

void ChunkedDownloader::Join(DownloadRecord& r) {
  const std::string target = TargetPath(r.Task.FileName);
  // Clears the results of an earlier run first, so old bytes cannot end up in this join.
  RemoveQuietly(target);
  RemoveQuietly(target + kJoinSuffix);
  // Whoever reports a failed part has already made sure Failure is set. Finish relies on this,
  // since it looks at Failure and not at the counters.
  if (r.PartsFailed > 0) {
    // Parts that arrived stay for the next attempt.
    SetState(r, kFinish);
    return;
  }
  SetState(r, kWaitJoin);
  JoinNext(r.Id, 0);
}

// Each finished write starts the next one through its callback, which keeps the parts in order.
// With 3 parts the indexes run 0, 1, 2, and the call with 3 ends the join.
void ChunkedDownloader::JoinNext(int id, int64_t index) {
  DownloadRecord* rec = Find(id);
  if (!rec) return;
  if (index >= rec->PartCount) {
    SetState(*rec, kFinish);
    return;
  }
  // One part at a time, so no more than one part is ever held in memory.
  FileWriteRequest w;
  w.Path = TargetPath(rec->Task.FileName) + kJoinSuffix;
  w.WholeFile = false;
  // The index is 64 bits wide, so the product does not overflow for files beyond 2 GiB.
  w.Offset = index * partSize_;
  auto [first, last] = PartRange(rec->Task.ContentLength.value_or(0), index);
  std::string part = PartPath(rec->Task.FileName, index);
  // The size is tested again because a file may have changed or vanished since it was counted. The
  // parts are then dropped, so the next attempt fetches them afresh.
  if (FileSize(part) != last - first + 1 || !ReadFile(part, w.Data)) {
    ++rec->MergeFailed;
    rec->Failure = DownloadError{"A part file is missing or damaged", 0, rec->Task.Url};
    rec->DropParts = true;
    SetState(*rec, kFinish);
    return;
  }
  w.OnDone = [this, id, index](bool ok) {
    DownloadRecord* r2 = Find(id);
    if (!r2) return;
    if (!ok) {
      ++r2->MergeFailed;
      r2->Failure = DownloadError{"The downloaded file could not be joined", 0, r2->Task.Url};
      r2->DropParts = true;
      SetState(*r2, kFinish);
      return;
    }
    ++r2->MergeWritten;
    JoinNext(id, index + 1);
  };
  FileWriteQueue::GetInstance().Enqueue(std::move(w));
}

void ChunkedDownloader::Finish(DownloadRecord& r) {
  const std::string target = TargetPath(r.Task.FileName);
  const std::string joined = target + kJoinSuffix;
  bool parts = r.PartCount > 0;
  // Only a download made of parts has a joined file to rename; the other routes wrote the target
  // directly.
  if (!r.Failure && parts) {
    std::error_code ec;
    fs::rename(joined, target, ec);
    if (ec) {
      r.Failure = DownloadError{kNoTarget, 0, r.Task.Url};
      r.DropParts = true;
    }
  }
  // Runs on the target after the rename, so files fetched in one request are checked as well. On a
  // mismatch Fail deletes the target. Lower lets a hash given in capitals match.
  if (!r.Failure && !r.Task.ExpectedMd5.empty() && Md5OfFile(target) != Lower(r.Task.ExpectedMd5)) {
    r.Failure = DownloadError{"The downloaded file does not match its hash", 0, r.Task.Url};
    r.DropParts = true;
  }
  if (r.Failure) {
    Fail(r, *r.Failure, r.DropParts);
    return;
  }
  if (parts) {
    for (int64_t i = 0; i < r.PartCount; ++i) RemoveQuietly(PartPath(r.Task.FileName, i));
    std::error_code ec;
    // Removing the folder also clears parts with higher indexes, left when an earlier version of
    // the file was longer.
    fs::remove_all(PartFolder(r.Task.FileName), ec);
  }
  // Moved out because Remove ends the record's life, while the callbacks and the address are still
  // needed afterwards.
  DownloadTask task = std::move(r.Task);
  Remove(r.Id);  // r is gone from here on
  std::error_code ec;
  try {
    // Looks at the disk once more before reporting success, so OnSuccess is not given a path where
    // no file exists.
    if (fs::is_regular_file(target, ec)) {
      if (task.OnSuccess) task.OnSuccess(target);
    } else if (task.OnFailure) {
      task.OnFailure({kNoTarget, 0, task.Url});
    }
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

// The error is taken by value because Finish passes the one stored in the record, which is gone
// after Remove. With dropParts false the part files stay, and a later attempt can resume from
// them.
void ChunkedDownloader::Fail(DownloadRecord& r, DownloadError error, bool dropParts) {
  // QuerySize also comes here with unusable names, and nothing may be deleted under a path built
  // from one.
  if (IsPlainName(r.Task.FileName)) {
    const std::string target = TargetPath(r.Task.FileName);
    RemoveQuietly(target);
    RemoveQuietly(target + kJoinSuffix);
    if (dropParts) {
      std::error_code ec;
      fs::remove_all(PartFolder(r.Task.FileName), ec);
    }
  }
  Log::Error("ChunkedDownloader: a download failed: " + error.Message);
  auto onFailure = std::move(r.Task.OnFailure);
  Remove(r.Id);  // r is gone from here on
  // An exception from the owner's callback is logged here, so it does not reach the code that
  // steps the downloads.
  try {
    if (onFailure) onFailure(error);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

}  // namespace kestrel::app

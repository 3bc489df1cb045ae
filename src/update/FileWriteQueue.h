#pragma once
// The update system's file writes, up to 100 started per frame. A whole-file
// write replaces the file through a temporary beside it, so a failed write
// leaves the earlier file as it was; an offset write opens the file without
// truncating it (creating it when missing) and writes at the offset, which
// may lie past the end. Missing folders are made. OnDone reports the outcome;
// nothing is retried. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/ThrottledQueue.h"

namespace kestrel::app {

struct FileWriteRequest {
  std::string Path;
  std::vector<uint8_t> Data;
  bool WholeFile = true;
  int64_t Offset = 0;
  std::function<void(bool)> OnDone;
};

class FileWriteQueue : public ThrottledQueue<FileWriteQueue, FileWriteRequest>, public Singleton<FileWriteQueue> {
 public:
  int MaxPerFrame() const override { return 100; }
  /// Carries out one write and reports it.
  void Start(FileWriteRequest& request);

 protected:
  void Process(FileWriteRequest& request) override { Start(request); }

 private:
  friend class Singleton<FileWriteQueue>;
  FileWriteQueue() = default;
};

}  // namespace kestrel::app

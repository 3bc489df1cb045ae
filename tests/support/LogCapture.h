#pragma once
// Records every console entry while alive, so tests can check what was logged.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"

namespace kestrel::testing {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<engine::LogEntry> entries() const;
  /// Number of entries of a type (any type when omitted) whose text contains `needle`.
  size_t Count(std::string_view needle = {}) const;
  size_t Count(engine::LogType type, std::string_view needle = {}) const;
  size_t Errors() const { return Count(engine::LogType::Error) + Count(engine::LogType::Exception); }
  bool Contains(std::string_view needle) const { return Count(needle) > 0; }
  void Clear();
  /// All entries, one a line, for failure messages.
  std::string Dump() const;

 private:
  mutable std::mutex mutex_;
  std::vector<engine::LogEntry> entries_;
  int token_;
  bool wasEnabled_;
};

}  // namespace kestrel::testing

/*
 * Collects console entries in a list through a registered listener and answers queries by scanning
 * that list. One mutex guards it, so an entry logged on another thread cannot disturb a query.
 */
#include "support/LogCapture.h"

namespace kestrel::testing {

// The old switch is read in the initializer list, before logging is forced on, so the destructor
// can put it back.
LogCapture::LogCapture() : wasEnabled_(engine::Debug::LogEnabled()) {
  engine::Debug::SetLogEnabled(true);
  token_ = engine::Debug::AddListener([this](const engine::LogEntry& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(e);
  });
}

LogCapture::~LogCapture() {
  engine::Debug::RemoveListener(token_);
  engine::Debug::SetLogEnabled(wasEnabled_);
}

// Copies under the lock, so the caller can iterate while new entries arrive.
std::vector<engine::LogEntry> LogCapture::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

size_t LogCapture::Count(std::string_view needle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const auto& e : entries_) {
    // Counts entries, not occurrences: "a a" adds one for "a".
    if (needle.empty() || e.condition.find(needle) != std::string::npos) ++n;
  }
  return n;
}

size_t LogCapture::Count(engine::LogType type, std::string_view needle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const auto& e : entries_) {
    if (e.type == type && (needle.empty() || e.condition.find(needle) != std::string::npos)) ++n;
  }
  return n;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

std::string LogCapture::Dump() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string s;
  for (const auto& e : entries_) {
    s += std::to_string(static_cast<int>(e.type));
    s += ": ";
    s += e.condition;
    s += '\n';
  }
  return s;
}

}  // namespace kestrel::testing

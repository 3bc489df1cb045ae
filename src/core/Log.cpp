/*
 * Passes log text to engine::Debug and holds the shared state: level, verbose switch and tag
 * prefixes. The header's inline methods do the gating and build the text, then call the Write
 * functions, which test nothing themselves. ErrorTagged and Notice test the level here.
 */
#include "core/Log.h"

#include <mutex>
#include <stdexcept>

#include "engine/Debug.h"

namespace kestrel {

std::atomic<int> Log::level_{4};
std::atomic<bool> Log::verbose_{Log::kVerbose};

namespace {
constexpr std::string_view kConcatOpening = "";
constexpr std::string_view kConcatSeparator = ": ";
constexpr std::string_view kNoticePrefix = "[notice] ";

// The prefix list may be replaced (by the scripts) while other threads log, so
// readers take a reference to the whole list under a short lock.
struct TagPrefixStore {
  // Guards only the pointer; a published list is const and is replaced whole, never edited.
  std::mutex mutex;
  std::shared_ptr<const std::vector<std::string>> prefixes =
      std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"[net] ", "[battle] ", "[ui] "});

  // The returned copy shares ownership, so a reader can finish with its list after a replacement.
  std::shared_ptr<const std::vector<std::string>> Get() {
    std::lock_guard<std::mutex> lock(mutex);
    return prefixes;
  }
};

// Built on the first call, so logging during static initialisation also finds a ready store.
TagPrefixStore& Prefixes() {
  static TagPrefixStore store;
  return store;
}
}  // namespace

std::vector<std::string> Log::TagPrefixes() { return *Prefixes().Get(); }

void Log::SetTagPrefixes(std::vector<std::string> prefixes) {
  // Built before the lock is taken, so readers wait only for the pointer swap.
  auto next = std::make_shared<const std::vector<std::string>>(std::move(prefixes));
  TagPrefixStore& store = Prefixes();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.prefixes = std::move(next);
}

std::string Log::Concat(std::string_view first, std::string_view second) {
  std::string s;
  s.reserve(kConcatOpening.size() + first.size() + kConcatSeparator.size() + second.size());
  s.append(kConcatOpening).append(first).append(kConcatSeparator).append(second);
  return s;
}

void Log::WriteError(std::string_view text, const engine::Object* context) { engine::Debug::LogError(text, context); }
void Log::WriteWarning(std::string_view text, const engine::Object* context) {
  engine::Debug::LogWarning(text, context);
}
void Log::WriteInfo(std::string_view text, const engine::Object* context) { engine::Debug::Log(text, context); }

void Log::ErrorConcat(std::string_view first, std::string_view second) { engine::Debug::LogError(Concat(first, second)); }

void Log::ErrorTagged(int tag, std::string_view message) {
  if (Level() < 1) return;
  // Tested before the list is read, so with four prefixes set, tag 3 is still written without one.
  if (tag > kMaxTag) {
    Error(message);
    return;
  }
  auto prefixes = Prefixes().Get();
  // With a two-entry list, tag 2 passes the test above and throws here. At level 0 the early
  // return comes first, so a bad tag goes unnoticed.
  if (tag < 0 || static_cast<size_t>(tag) >= prefixes->size()) {
    throw std::out_of_range("log tag " + std::to_string(tag) + " has no prefix");
  }
  // ErrorConcat has no level test, so the one at the top is the only gate on this path.
  ErrorConcat((*prefixes)[static_cast<size_t>(tag)], message);
}

void Log::Exception(const std::exception& e) { engine::Debug::LogException(e); }
void Log::Exception(std::exception_ptr e) { engine::Debug::LogException(e); }
void Log::ExceptionWithContext(const engine::Object* context, const std::exception& e) {
  engine::Debug::LogException(e, context);
}
void Log::ExceptionWithContext(const engine::Object* context, std::exception_ptr e) {
  engine::Debug::LogException(e, context);
}

void Log::Notice(std::string_view message) {
  if (Level() < 2) return;
  std::string s;
  s.reserve(kNoticePrefix.size() + message.size());
  s.append(kNoticePrefix).append(message);
  engine::Debug::LogWarning(s);
}

}  // namespace kestrel

#include "script/ScriptStop.h"

#include <atomic>

namespace kestrel::script {
namespace {
std::atomic<const char*> gReason{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "Request runs in signal handlers");
}  // namespace

void ScriptStop::Request(const char* reason) { gReason.store(reason ? reason : "stop requested"); }
void ScriptStop::Clear() { gReason.store(nullptr); }
bool ScriptStop::Requested() { return gReason.load(std::memory_order_relaxed) != nullptr; }
const char* ScriptStop::Reason() {
  const char* r = gReason.load();
  return r ? r : "";
}

}  // namespace kestrel::script

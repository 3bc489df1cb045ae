/*
 * Keeps one process-wide list of refusals behind a mutex, which recording, copying out and
 * clearing each hold for their whole run.
 */
#include "core/Refusals.h"

#include <mutex>

namespace kestrel {
namespace {
struct Store {
  std::mutex mutex;
  std::vector<Refusals::Entry> entries;
};
Store& S() {
  static auto* s = new Store();  // refusals may be recorded during static destruction
  return *s;
}
}  // namespace

void Refusals::Record(Kind kind, std::string name, std::string reason) {
  std::lock_guard<std::mutex> lock(S().mutex);
  // Both fields must match, so a table and a bundle of the same name give two entries.
  for (const Entry& e : S().entries) {
    if (e.kind == kind && e.name == name) return;
  }
  S().entries.push_back({kind, std::move(name), std::move(reason)});
}

std::vector<Refusals::Entry> Refusals::All() {
  std::lock_guard<std::mutex> lock(S().mutex);
  // The copy is made under the lock; later records don't alter the caller's list.
  return S().entries;
}

void Refusals::Clear() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().entries.clear();
}

const char* Refusals::KindName(Kind kind) {
  switch (kind) {
    case Kind::Table: return "config table";
    case Kind::Bundle: return "bundle";
    case Kind::Script: return "script";
  }
  return "?";
}

}  // namespace kestrel

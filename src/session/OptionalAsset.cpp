/*
 * Keeps a stack of paths per thread; a closing scope pops the last one, so scopes must end in
 * reverse order of opening.
 */
#include "session/OptionalAsset.h"

#include <utility>

namespace kestrel::session {

namespace {
std::vector<std::string>& Paths() {
  thread_local std::vector<std::string> paths;
  return paths;
}
}  // namespace

OptionalAssetScope::OptionalAssetScope(std::string path) { Paths().push_back(std::move(path)); }

OptionalAssetScope::~OptionalAssetScope() { Paths().pop_back(); }

const std::vector<std::string>& OptionalAssetScope::Open() { return Paths(); }

}  // namespace kestrel::session

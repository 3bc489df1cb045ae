/*
 * Runs the blocking table load inside a coroutine, so every table loads within one step.
 */
#include "config/ConfigLoader.h"

#include "config/ConfigTables.h"

namespace kestrel::config {

namespace {
engine::Routine LoadTables() {
  ConfigTables::LoadAllTables();
  co_yield nullptr;
}
}  // namespace

engine::EnumeratorPtr ConfigLoader::Init() { return LoadTables().Share(); }

}  // namespace kestrel::config

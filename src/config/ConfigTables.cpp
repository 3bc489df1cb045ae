#include "config/ConfigTables.h"

#include "core/Log.h"

namespace kestrel::config {

namespace {
size_t loadCount = 0;
}  // namespace

void ConfigTables::LoadAllTables() {
  ++loadCount;
  Log::InfoFormat("config tables: {0} loaded", TableCount());
}

size_t ConfigTables::LoadCount() { return loadCount; }
size_t ConfigTables::TableCount() { return 0; }

}  // namespace kestrel::config

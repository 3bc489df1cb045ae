#pragma once
// Loads the packed sample tables into the registry (the build packs them into
// KESTREL_PACKED_TABLES_DIR of the test target), without their log lines.

#include "config/ConfigTables.h"
#include "support/LogCapture.h"

namespace kestrel::config::testing {

inline void LoadSampleTables() {
  ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  kestrel::testing::LogCapture quiet;
  ConfigTables::LoadAllTables();
}

/// The sample tables for the life of a test fixture.
struct ScopedSampleTables {
  ScopedSampleTables() { LoadSampleTables(); }
  ~ScopedSampleTables() { ConfigTables::Clear(); }
  ScopedSampleTables(const ScopedSampleTables&) = delete;
  ScopedSampleTables& operator=(const ScopedSampleTables&) = delete;
};

}  // namespace kestrel::config::testing

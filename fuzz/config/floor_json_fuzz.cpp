// Arbitrary text as a map's floor heights: the parse either refuses it or
// gives finite boundaries in ascending order, and the floor set-up over the
// same text keeps floors and relations in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/tables/MapRules.h"
#include "config/tables/map_tables.gen.h"
#include "engine/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kestrel::engine::Debug::SetLogEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto boundaries = kestrel::config::ParseFloorValues(text, 1);
  kestrel::config::ConfigRow54 map;
  map.SetFloorHeights(text);
  map.SetFloorTolerance(1.0f);
  kestrel::config::FloorMap floors;
  floors.SetUp(&map);
  if (floors.Boundaries().size() != (boundaries ? boundaries->size() : 0)) std::abort();
  for (size_t i = 0; i < floors.Boundaries().size(); ++i) {
    const float b = floors.Boundaries()[i];
    if (!std::isfinite(b) || (i > 0 && floors.Boundaries()[i - 1] > b)) std::abort();
    if (floors.FloorOf(b) < 1 || floors.Relation(b, -b, false) > 3) std::abort();
  }
  return 0;
}

// Arbitrary text as a map's threshold column: the list either stays empty or
// holds finite thresholds in ascending order whose bands stay in range, and
// the scalar is always taken from the row.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/tables/map_tables.gen.h"
#include "engine/Debug.h"
#include "settings/ThresholdList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kestrel::engine::Debug::SetLogEnabled(false);
    return true;
  }();
  (void)quiet;
  using kestrel::settings::ThresholdList;
  kestrel::config::ConfigRow54 map;
  map.SetFloorHeights(std::string(reinterpret_cast<const char*>(data), size));
  map.SetFloorTolerance(2.5f);
  ThresholdList::LoadRow(&map);
  if (ThresholdList::GetScalar() != 2.5f) std::abort();
  const auto* thresholds = ThresholdList::GetThresholds();
  const auto* parsed = ThresholdList::GetParsedItems();
  if ((thresholds == nullptr) != (parsed == nullptr)) std::abort();
  if (thresholds) {
    if (thresholds->size() != parsed->size()) std::abort();
    for (size_t i = 0; i < thresholds->size(); ++i) {
      const float t = (*thresholds)[i];
      if (!std::isfinite(t) || (i > 0 && (*thresholds)[i - 1] > t)) std::abort();
      const int band = ThresholdList::BandOf(t);
      if (band < 1 || band > static_cast<int>(thresholds->size())) std::abort();
    }
    if (ThresholdList::BandOf(-INFINITY) != 0) std::abort();
  } else if (ThresholdList::BandOf(1) != 0) {
    std::abort();
  }
  ThresholdList::Reset();
  return 0;
}

#pragma once
// The battle's height thresholds and scalar, read at battle start from the
// map's row (ConfigTable54 columns 26 and 27): a JSON array of numbers kept
// ascending, and a float. Bands count the thresholds at or below a value.
// Process-wide; main thread only.

#include <cstdint>
#include <vector>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::settings {

class ThresholdList {
 public:
  static constexpr float kDefaultScalar = 1.8f;

  /// Clears, then reads the row of the key; without a row nothing more
  /// happens (the scalar stays). Malformed text is logged and leaves no
  /// thresholds; the scalar is still taken.
  static void Load(int32_t key);
  static void LoadRow(const config::ConfigRow54* row);
  /// Drops both lists; the scalar stays.
  static void Clear();
  /// The number of thresholds not above x; 0 without thresholds.
  static int BandOf(float x);
  /// An emitter's floor relation to the listener (`config::FloorMap::Relation`):
  /// 0 within the scalar, in sight or on one floor; 1 one floor below, 2 one above, 3 further.
  static int Relation(float emitterHeight, float listenerHeight, bool inSight);
  static void SetScalar(float scalar);
  static float GetScalar();
  /// The thresholds ascending; null when there are none.
  static const std::vector<float>* GetThresholds();
  /// The values as the text lists them; null when there are none.
  static const std::vector<float>* GetParsedItems();
  /// Back to the state before any load (scalar 1.8): tests.
  static void Reset();
};

}  // namespace kestrel::settings

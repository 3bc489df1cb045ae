/*
 * Copies the message's 32 layer distances in order, replacing unusable values.
 */
#include "net/battle/messages/BattleCullDistances.h"

#include <cmath>

namespace kestrel::net {

std::array<float, 32> BattleCullDistances(const BattleMessage1000040& message) {
  std::array<float, 32> out{};
  for (size_t i = 0; i < out.size(); ++i) {
    const float v = message.Data.LayerCullDistances.items[i].value;
    // NaN needs its own test because NaN < 0 is false.
    out[i] = std::isnan(v) || v < 0 ? 0.0f : v;
  }
  return out;
}

}  // namespace kestrel::net

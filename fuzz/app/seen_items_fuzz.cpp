// Arbitrary bytes as the seen-ids file: either refused, or a map that writes
// back to bytes that read as the same map (and never more ids than the bytes
// could hold).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/reddot/RedDotTrackers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrel::app::NewItemTracker;
  std::vector<uint8_t> bytes(data, data + size);
  auto seen = NewItemTracker::ParseSeen(bytes);
  if (!seen) return 0;
  size_t ids = 0;
  for (const auto& [player, set] : *seen) ids += set.size();
  if (ids * 4 > size) std::abort();
  auto again = NewItemTracker::ParseSeen(NewItemTracker::SerializeSeen(*seen));
  if (!again || *again != *seen) std::abort();
  return 0;
}

// Reads arbitrary bytes as an object attribute message through the resumable
// decoder and merges it into an attribute table holding an earlier message:
// every pair's last value must be what the table answers, other keys of the
// object must keep their values, and nothing else may change.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "../net/battle/FeedInSlices.h"
#include "battle/ObjectAttributeTable.h"
#include "net/battle/messages/messages_world.gen.h"

namespace {

using namespace kestrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  net::BattleMessage480 message;
  const net::fuzz::Fed fed = net::fuzz::FeedInSlices(message.CreateReader(), bytes, data[0] | 1u, 13);
  if (fed.outcome != net::CoroutineDecoder::Outcome::Complete) return 0;

  battle::ObjectAttributeTable table;
  const uint64_t id = message.Data.Field1.value;
  net::BattleMessage480 earlier;
  earlier.Data.Field1 = id;
  net::BattleData27 kept;
  kept.Key = 0xFFFFFFFFu;
  kept.Value = 77;
  earlier.Data.Field2.Add(kept);
  table.Load(&earlier);

  table.Load(&message);
  std::map<uint32_t, uint32_t> expected{{0xFFFFFFFFu, 77}};
  for (const net::BattleData27& pair : message.Data.Field2) expected[pair.Key.value] = pair.Value.value;
  for (const auto& [key, value] : expected) {
    Check(table.Has(id, key));
    Check(table.Get(id, key) == value);
  }
  Check(table.ObjectCount() == 1);
  Check(!table.Has(id + 1, kept.Key.value) || id + 1 == id);
  return 0;
}

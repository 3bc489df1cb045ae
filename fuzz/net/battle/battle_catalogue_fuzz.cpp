// Arbitrary bytes after the id of one of the catalogue's nested or list-heavy
// messages (the first byte picks 1006, 1000025, 1107, 1123, the character
// states 1113, the objects to create 1119, the object state request 131 or
// the pose relay 2), fed to the decoder in
// arbitrary slices: what the direct reader accepts the decoder must accept
// with the same value, and what is accepted writes and reads back equal.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "net/battle/messages/catalog.gen.h"
#include "FeedInSlices.h"
#include "net/battle/runtime/NetWriter.h"

namespace {

using namespace kestrel::net;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const uint32_t kIds[] = {1006, 1000025, 1107, 1123, 1113, 1119, 131, 2};
  const BattleMessageInfo* info = FindBattleMessage(kIds[data[0] % std::size(kIds)]);
  const uint32_t seed = data[1] | 1u;
  const std::vector<uint8_t> bytes(data + 2, data + size);

  auto direct = info->create();
  DirectReader reader(bytes);
  const bool ok = direct->ReadDirect(reader);

  auto resumable = info->create();
  const fuzz::Fed fed = fuzz::FeedInSlices(resumable->CreateReader(), bytes, seed, 61);
  if (!ok) {
    Check(fed.outcome != CoroutineDecoder::Outcome::Complete);
    return 0;
  }
  Check(fed.outcome == CoroutineDecoder::Outcome::Complete);
  Check(fed.consumed == reader.Position());
  Check(resumable->ToString() == direct->ToString());
  NetWriter w;
  direct->Write(w);
  const std::vector<uint8_t> again = w.CopyBytes();
  auto back = info->create();
  DirectReader second(again);
  Check(back->ReadDirect(second) && second.Remaining() == 0 && back->ToString() == direct->ToString());
  return 0;
}

// Arbitrary bytes after the id of one of the catalogue's nested messages (the
// first byte picks 1006, 1000025, 1107 or 1123), fed to the decoder in
// arbitrary slices: what the direct reader accepts the decoder must accept
// with the same value, and what is accepted writes and reads back equal.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/battle/messages/catalog.gen.h"
#include "net/battle/runtime/CoroutineDecoder.h"
#include "net/battle/runtime/NetWriter.h"

namespace {

using namespace kestrel::net;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const uint32_t kIds[] = {1006, 1000025, 1107, 1123};
  const BattleMessageInfo* info = FindBattleMessage(kIds[data[0] % 4]);
  uint32_t seed = data[1] | 1u;
  const std::vector<uint8_t> bytes(data + 2, data + size);

  auto direct = info->create();
  DirectReader reader(bytes);
  const bool ok = direct->ReadDirect(reader);

  auto resumable = info->create();
  NetByteQueue queue;
  CoroutineDecoder decoder;
  decoder.Start(*resumable, queue);
  size_t at = 0;
  CoroutineDecoder::Outcome outcome;
  for (;;) {
    outcome = decoder.Step();
    if (outcome != CoroutineDecoder::Outcome::NeedMoreBytes || at == bytes.size()) break;
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(1 + (seed >> 16) % 61, bytes.size() - at);
    queue.Push(bytes.data() + at, n);
    at += n;
  }
  if (!ok) {
    Check(outcome != CoroutineDecoder::Outcome::Complete);
    return 0;
  }
  Check(outcome == CoroutineDecoder::Outcome::Complete);
  Check(at - queue.Count() == reader.Position());
  Check(resumable->ToString() == direct->ToString());
  NetWriter w;
  direct->Write(w);
  const std::vector<uint8_t> again = w.CopyBytes();
  auto back = info->create();
  DirectReader second(again);
  Check(back->ReadDirect(second) && second.Remaining() == 0 && back->ToString() == direct->ToString());
  return 0;
}

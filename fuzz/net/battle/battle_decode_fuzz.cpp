// Reads arbitrary bytes as one battle record or message (the first byte picks
// the type), fed to the resumable decoder in arbitrary slices (the second byte
// seeds them). Whatever the direct reader accepts, the decoder must accept
// with the same bytes and the same value, and writing that value must read
// back equal; whatever it refuses, the decoder must not complete.
// Seeds with bit 1 set also run the bytes through the receive cipher.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/battle/messages/catalog.gen.h"
#include "FeedInSlices.h"
#include "net/battle/runtime/NetWriter.h"

namespace {

using namespace kestrel::net;

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Value {
  std::unique_ptr<BattleValueBox> record;
  std::unique_ptr<IBattleMessage> message;

  NetReader CreateReader() { return record ? record->CreateReader() : message->CreateReader(); }
  bool ReadDirect(DirectReader& r) { return record ? record->ReadDirect(r) : message->ReadDirect(r); }
  void Write(NetWriter& w) const { record ? record->Write(w) : message->Write(w); }
  std::string Text() const { return record ? record->ToString() : message->ToString(); }
};

Value Make(size_t pick) {
  const auto records = BattleRecordTypes();
  const auto messages = BattleMessageTypes();
  pick %= records.size() + messages.size();
  Value v;
  if (pick < records.size()) {
    v.record = records[pick].create();
  } else {
    v.message = messages[pick - records.size()].create();
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pick = data[0];
  const uint32_t seed = data[1] | 1u;
  static const uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  const uint8_t* key = (data[1] & 2) ? kKey : nullptr;
  const std::vector<uint8_t> bytes(data + 2, data + size);  // exact size: any overread is caught

  Value direct = Make(pick);
  DirectReader reader(bytes);
  const bool ok = direct.ReadDirect(reader);

  Value resumable = Make(pick);
  const fuzz::Fed fed = fuzz::FeedInSlices(resumable.CreateReader(), bytes, seed, 97, key);
  if (!ok) {
    Check(fed.outcome != CoroutineDecoder::Outcome::Complete);
    return 0;
  }
  Check(fed.outcome == CoroutineDecoder::Outcome::Complete);
  Check(fed.consumed == reader.Position());
  Check(resumable.Text() == direct.Text());
  if (direct.record) Check(resumable.record->Equals(*direct.record));

  NetWriter w;
  direct.Write(w);
  const std::vector<uint8_t> again = w.CopyBytes();
  Value back = Make(pick);
  DirectReader second(again);
  Check(back.ReadDirect(second) && second.Remaining() == 0);
  Check(back.Text() == direct.Text());
  return 0;
}

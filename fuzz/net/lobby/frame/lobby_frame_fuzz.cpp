// Cuts an arbitrary byte stream into lobby frames, fed in pieces whose sizes
// come from the input itself; the frames must not depend on where the reads
// ended, and must match a plain reference cutter over the whole stream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/lobby/LobbyFrameCutter.h"

using kestrel::net::LobbyFrameCutter;
using kestrel::net::LockedQueue;
using kestrel::net::PacketBufferPtr;

namespace {

std::vector<std::vector<uint8_t>> Take(LockedQueue<PacketBufferPtr>& q) {
  std::vector<std::vector<uint8_t>> out;
  PacketBufferPtr p;
  while (q.TryDequeue(p)) {
    out.emplace_back(p->Bytes().begin(), p->Bytes().end());
    kestrel::net::ReturnBuffer(std::move(p));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: the seed of the read sizes; the rest is the stream.
  uint32_t seed = data[0] * 2654435761u + 1;
  const uint8_t* stream = data + 1;
  const size_t n = size - 1;

  // Reference: frames in order until a bad length or the end of the data.
  std::vector<std::vector<uint8_t>> expected;
  bool expectBad = false;
  size_t pos = 0;
  while (n - pos >= 2) {
    const size_t length = static_cast<size_t>(stream[pos] << 8 | stream[pos + 1]);
    if (length > static_cast<size_t>(LobbyFrameCutter::MaxFrameLength)) {
      expectBad = true;
      break;
    }
    if (n - pos < 2 + length) break;
    if (length > 0) expected.emplace_back(stream + pos + 2, stream + pos + 2 + length);
    pos += 2 + length;
  }

  LobbyFrameCutter cutter;
  LockedQueue<PacketBufferPtr> queue;
  bool bad = false;
  size_t done = 0;
  while (done < n && !bad) {
    seed = seed * 1103515245u + 12345u;
    const int want = 1 + static_cast<int>((seed >> 16) % 300);
    auto room = cutter.FreeSpace(want);
    if (room.empty()) std::abort();  // a held incomplete frame always leaves room
    const size_t take = std::min(room.size(), n - done);
    std::copy(stream + done, stream + done + take, room.begin());
    done += take;
    int badLength = 0;
    bad = !cutter.Commit(static_cast<int>(take), queue, badLength);
    if (bad && badLength <= LobbyFrameCutter::MaxFrameLength) std::abort();
  }
  if (bad != expectBad) std::abort();
  if (Take(queue) != expected) std::abort();
  if (!bad && cutter.Held() != static_cast<int>(n - pos)) std::abort();
  return 0;
}

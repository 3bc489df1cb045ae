#pragma once
// Writing and reading battle values the ways the connection does: bytes
// pushed into the received-byte queue in slices, the decoder stepped after
// each push; and the direct read of one buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/battle/runtime/CoroutineDecoder.h"
#include "net/battle/runtime/NetByteQueue.h"
#include "net/battle/runtime/NetWriter.h"

namespace kestrel::net::test {

using Bytes = std::vector<uint8_t>;

template <class T>
Bytes Written(const T& value) {
  NetWriter w;
  value.Write(w);
  return w.CopyBytes();
}

struct FeedResult {
  CoroutineDecoder::Outcome outcome = CoroutineDecoder::Outcome::NothingToRun;
  size_t pushed = 0;    // bytes pushed when decoding ended
  size_t leftover = 0;  // bytes still queued then
};

/// Pushes `bytes` `slice` at a time, stepping after each push, until the
/// value completes or fails (a slice of 0 pushes everything at once).
template <class T>
FeedResult Feed(T& value, const Bytes& bytes, size_t slice = 1) {
  NetByteQueue queue;
  CoroutineDecoder decoder;
  decoder.Start(value.CreateReader(), queue);
  FeedResult result;
  if (slice == 0) slice = bytes.empty() ? 1 : bytes.size();
  size_t at = 0;
  do {
    const size_t n = std::min(slice, bytes.size() - at);
    queue.Append(bytes.data() + at, n);
    at += n;
    result.outcome = decoder.Step();
    if (result.outcome != CoroutineDecoder::Outcome::NeedMoreBytes) break;
  } while (at < bytes.size());
  result.pushed = at;
  result.leftover = queue.Count();
  return result;
}

/// The value's bytes are `expected`, and they read back (one byte at a time,
/// all at once and directly) into an equal value, finishing at the last byte.
template <class T>
void ExpectRoundTrip(const T& value, const Bytes& expected) {
  ASSERT_EQ(Written(value), expected);
  for (size_t slice : {size_t{1}, size_t{0}}) {
    T back{};
    const FeedResult r = Feed(back, expected, slice);
    EXPECT_EQ(r.outcome, CoroutineDecoder::Outcome::Complete) << "slice " << slice;
    EXPECT_EQ(r.pushed, expected.size()) << "slice " << slice;
    EXPECT_EQ(r.leftover, 0u) << "slice " << slice;
    EXPECT_TRUE(back == value) << "slice " << slice;
  }
  T direct{};
  DirectReader reader(expected);
  EXPECT_TRUE(direct.ReadDirect(reader)) << reader.Error();
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_TRUE(direct == value);
}

/// A message as it travels: its id, then its body.
template <class M>
Bytes OnWire(const M& m) {
  NetWriter w;
  w.WriteVarUInt(m.Id());
  m.Write(w);
  return w.CopyBytes();
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes F32Bytes(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

inline Bytes U32Bytes(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

}  // namespace kestrel::net::test

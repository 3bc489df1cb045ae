/*
 * Checks how NetWriter splits output into 4096-byte chunks, hands them to a callback on Flush, and
 * reuses chunks and writers through pools. Most tests write, flush into a Sent record and compare
 * the chunk sizes and joined bytes. The last two cover the pools, where a reused chunk must be
 * clean and steady sending must not touch the heap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BattleTestUtil.h"
#include "net/battle/messages/data.gen.h"
#include "support/CountingAllocator.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

struct Sent {
  std::vector<int> counts;
  Bytes bytes;
  std::vector<const NetWriterChunk*> chunks;
};

// The callback keeps a reference to sent, which must outlive the flush. Only the first count bytes
// of a chunk are payload, so the rest is not copied.
SendChunkCallback Collect(Sent& sent) {
  return [&sent](NetWriterChunkPtr chunk, int count) {
    sent.counts.push_back(count);
    sent.chunks.push_back(chunk.get());
    sent.bytes.insert(sent.bytes.end(), chunk->Bytes.begin(), chunk->Bytes.begin() + count);
  };
}

Bytes Pattern(size_t n) {
  Bytes b(n);
  // The values run 1, 8, 15 and so on and repeat only after 256 bytes, so a lost or doubled byte
  // shifts the rest and shows up.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 1);
  return b;
}

TEST(BattleWriterTest, FullChunksGoOutWhole) {
  for (size_t n : {size_t{1}, size_t{4096}, size_t{4097}, size_t{3 * 4096 + 5}}) {
    NetWriter w;
    const Bytes data = Pattern(n);
    w.WriteBytes(data);
    Sent sent;
    w.Flush(Collect(sent));
    // Rounds up: 4097 bytes give 8192 / 4096 = 2 chunks, the last holding 1 byte. Exactly 4096
    // gives one full chunk with no empty one after it.
    std::vector<int> expected((n + 4095) / 4096, 4096);
    expected.back() = int(n - (expected.size() - 1) * 4096);
    EXPECT_EQ(sent.counts, expected) << n;
    EXPECT_EQ(sent.bytes, data) << n;
    EXPECT_EQ(w.ChunkCount(), 0);
  }
}

TEST(BattleWriterTest, AfterFlushTheNextByteOpensANewChunk) {
  NetWriter w;
  Sent sent;
  w.WriteU8(1);
  w.Flush(Collect(sent));
  w.WriteU8(2);
  w.Flush(Collect(sent));
  ASSERT_EQ(sent.counts, (std::vector<int>{1, 1}));
  EXPECT_EQ(sent.bytes, (Bytes{1, 2}));
}

TEST(BattleWriterTest, FlushWithoutChunksCallsNothingAndWithoutCallbackReleases) {
  NetWriter w;
  int calls = 0;
  w.Flush([&](NetWriterChunkPtr, int) { ++calls; });
  EXPECT_EQ(calls, 0);
  w.WriteU32(7);
  kestrel::testing::LogCapture log;
  w.Flush(SendChunkCallback());
  EXPECT_EQ(w.ChunkCount(), 0);
  EXPECT_EQ(w.Size(), 0u);
  EXPECT_TRUE(log.Contains("4 bytes dropped"));
}

TEST(BattleWriterTest, ValuesAcrossTheChunkBoundaryArriveIntact) {
  NetWriter w;
  w.WriteBytes(Bytes(4094, 0));
  w.WriteVarUInt(0xFFFFFFFFull);  // five bytes: two in the first chunk, three in the next
  w.WriteU32(0xAABBCCDD);
  w.WriteString("boundary");
  Sent sent;
  w.Flush(Collect(sent));
  ASSERT_EQ(sent.counts, (std::vector<int>{4096, 3 + 4 + 9}));
  NetByteQueue queue;
  queue.Append(sent.bytes);
  // Skips the padding, so the next byte is the start of the variable-length integer.
  queue.Read(4094);
  NetVarUInt v;
  NetU32 u;
  NetString s;
  // The readers share one queue, each starting where the last one stopped, so they must run in the
  // order the values were written.
  for (NetReader r : {v.CreateReader(), u.CreateReader(), s.CreateReader()}) {
    CoroutineDecoder d;
    d.Start(r, queue);
    EXPECT_EQ(d.Step(), CoroutineDecoder::Outcome::Complete);
  }
  EXPECT_EQ(v.value, 0xFFFFFFFFu);
  EXPECT_EQ(u.value, 0xAABBCCDDu);
  EXPECT_EQ(s.value, "boundary");
}

TEST(BattleWriterTest, ReleasedChunksComeBackZeroed) {
  NetWriterChunkPtr chunk = NetWriterChunk::Create(NetWriter::ChunkSize);
  ASSERT_GE(chunk->Bytes.size(), size_t(NetWriter::ChunkSize));
  chunk->Bytes[0] = 0x5A;
  // Kept for its address alone; ownership goes to Release on the next line.
  NetWriterChunk* raw = chunk.get();
  NetWriterChunk::Release(std::move(chunk));
  NetWriterChunkPtr again = NetWriterChunk::Create(NetWriter::ChunkSize);
  EXPECT_EQ(again.get(), raw);  // the pool hands the same chunk out again
  EXPECT_EQ(again->Bytes[0], 0);
}

TEST(BattleWriterTest, SteadySendingAllocatesNothing) {
  CharacterStateData state;
  state.Field4 = NetString("a name that the pooled scratch never needs");
  state.Field34.Add(BattleData18{});
  state.Field32.emplace();
  auto sendOne = [&] {
    std::unique_ptr<NetWriter> w = NetWriter::Get();
    w->WriteVarUInt(1113);
    state.Write(*w);
    // The socket layer owns each chunk until its send completes, then drops it.
    w->Flush([](NetWriterChunkPtr chunk, int) { chunk.reset(); });
    NetWriter::Release(std::move(w));
  };
  // Warm-up: the first rounds may allocate while the pools fill, so counting starts after them.
  // The count can stay at zero only if dropped chunks and released writers are reused.
  for (int i = 0; i < 4; ++i) sendOne();
  const long before = kestrel::testing::AllocationCount();
  for (int i = 0; i < 1000; ++i) sendOne();
  EXPECT_EQ(kestrel::testing::AllocationCount() - before, 0);
}

}  // namespace
}  // namespace kestrel::net::test

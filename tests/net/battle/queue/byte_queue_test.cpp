/*
 * Tests the byte queue between a receiving thread and a reading one, and the resumable decoder
 * that reads values from it. Read gives all the bytes asked for or leaves the queue as it was,
 * while the decoder reports that it needs more and is stepped again after the next append. A
 * cipher set on the queue deciphers the stream however it was cut into blocks. Two tests run real
 * threads to check order and counts; the last ones use hand-made readers to look at the decoder's
 * stack after a failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/battle/BattleTestUtil.h"
#include "net/battle/runtime/NetTypes.h"
#include "net/crypto/ChaCha20.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

using Outcome = CoroutineDecoder::Outcome;

// Takes two digits at a time, so an odd last digit is dropped.
Bytes Hex(const char* text) {
  Bytes out;
  for (const char* p = text; p[0] && p[1]; p += 2) out.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
  return out;
}

TEST(ByteQueueTest, ReadsTakeBytesAcrossBlocksAndShortReadsChangeNothing) {
  NetByteQueue queue;
  // Asking for no bytes succeeds even on an empty queue: the answer is an empty block, not
  // nullopt.
  EXPECT_EQ(queue.Read(0), Bytes{});
  queue.Append(Bytes{1, 2, 3});
  queue.Append(Bytes{4, 5});
  EXPECT_EQ(queue.Read(0), Bytes{});
  EXPECT_EQ(queue.Count(), 5u);
  // This takes the whole first block and one byte of the second, leaving 5 at the front.
  EXPECT_EQ(queue.Read(4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(queue.Count(), 1u);
  queue.Append(Bytes{6, 7, 8});
  // Just 5, 6, 7 and 8 are queued. The read fails as a whole, and the next one finds those four
  // still in order.
  EXPECT_EQ(queue.Read(5), std::nullopt);
  EXPECT_EQ(queue.Count(), 4u);
  queue.Append(Bytes{9});
  EXPECT_EQ(queue.Read(5), (Bytes{5, 6, 7, 8, 9}));
  EXPECT_EQ(queue.Count(), 0u);
}

TEST(ByteQueueTest, TheReceiveCipherGivesTheStandardKeystreamHoweverTheBlocksAreSplitAndSurvivesClear) {
  // The encryption example of RFC 8439, section 2.4.2.
  Bytes key(32);
  for (int i = 0; i < 32; ++i) key[i] = uint8_t(i);
  const Bytes nonce = Hex("000000000000004a00000000");
  const Bytes cipher = Hex(
      "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
      "f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
      "07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
      "5af90bbf74a35be6b40b8eedf2785e42874d");
  const std::string plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
      "would be it.";
  // ChaCha20 makes its keystream in 64-byte blocks, so splits of 63, 64 and 65 fall just before,
  // on and just after an edge, while 1 and 7 stop many times inside a block.
  for (size_t split : {size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65}, cipher.size()}) {
    NetByteQueue queue;
    // The RFC example starts its block counter at 1, so the queue has to start there as well.
    queue.SetCipher(key, 1, nonce);
    for (size_t at = 0; at < cipher.size(); at += split) {
      queue.Append(cipher.data() + at, std::min(split, cipher.size() - at));
    }
    const auto read = queue.Read(cipher.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::string(read->begin(), read->end()), plain) << "blocks of " << split;
  }
  // Clear drops bytes, not the cipher: its keystream goes on where it was.
  NetByteQueue queue;
  queue.SetCipher(key, 1, nonce);
  queue.Append(cipher.data(), 10);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_TRUE(queue.HasCipher());
  // These bytes need the keystream from position 10 on. They would come out garbled if Clear had
  // rewound it or if the ten dropped bytes had not moved it on.
  queue.Append(cipher.data() + 10, cipher.size() - 10);
  const auto rest = queue.Read(cipher.size() - 10);
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(std::string(rest->begin(), rest->end()), plain.substr(10));
  // The nonce has to be 12 bytes long, and 11 are refused with an exception.
  EXPECT_THROW(queue.SetCipher(key, 1, Bytes(11, 0)), std::invalid_argument);
}

TEST(ByteQueueTest, AProducerAppendsWhileTheConsumerReadsAndClears) {  // THREADED
  NetByteQueue queue;
  constexpr int kBlocks = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kBlocks; ++i) {
      const uint8_t block[3] = {uint8_t(i), uint8_t(i), uint8_t(i)};
      // Block sizes run 1, 2, 3 and round again, so two-byte reads often cross from one block into
      // the next.
      queue.Append(block, 1 + i % 3);
    }
    done = true;
  });
  size_t read = 0;
  int clears = 0;
  // The flag is loaded before the count: once it is true no append can follow, so a count of zero
  // is final.
  while (!done.load() || queue.Count() > 0) {
    // After the producer has ended, reads ask for one byte. A request for two could never take a
    // single last byte, and the loop would not end.
    if (auto bytes = queue.Read(done.load() ? 1 : 2)) read += bytes->size();
    // Zero is a multiple of 1000 too, so clears may start at once; the cap of 50 leaves later
    // bytes to be read.
    if (read % 1000 == 0 && clears < 50) {
      queue.Clear();
      ++clears;
    }
  }
  producer.join();
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.Read(1), std::nullopt);
  // How much the clears drop depends on thread timing, so no exact total can be expected.
  EXPECT_GT(read, 0u);
}

TEST(ByteQueueTest, ADecoderReadsListsWhileAProducerAppendsAndTheCountsFollowEachStep) {  // THREADED
  // Lists of 100 values: one decoder step passes many pieces through one access.
  constexpr uint32_t kLists = 300;
  constexpr uint32_t kPerList = 100;
  NetArray<NetU32> sample;
  for (uint32_t i = 0; i < kPerList; ++i) sample.Add(NetU32(i));
  // The lists all hold 100 values of fixed width, so one sample gives the size of each.
  const size_t listBytes = Written(sample).size();
  Bytes stream;
  for (uint32_t l = 0; l < kLists; ++l) {
    NetArray<NetU32> list;
    // Values run on from list to list, so the list at index 2 starts at 200 and a lost or repeated
    // list shows up.
    for (uint32_t i = 0; i < kPerList; ++i) list.Add(NetU32(l * kPerList + i));
    const Bytes b = Written(list);
    stream.insert(stream.end(), b.begin(), b.end());
  }
  ASSERT_EQ(stream.size(), listBytes * kLists);

  NetByteQueue queue;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (size_t at = 0, i = 0; at < stream.size(); ++i) {
      // Pieces of 1 to 13 bytes cut the stream inside values as well as between them.
      const size_t n = std::min<size_t>(1 + i % 13, stream.size() - at);
      queue.Append(stream.data() + at, n);
      at += n;
    }
  });
  // Another thread watches the counts while the reader holds and releases the queue.
  std::thread watcher([&] {
    uint64_t last = 0;
    while (!done.load()) {
      const uint64_t consumed = queue.Consumed();
      EXPECT_GE(consumed, last);
      // The consumed count was read before this one. Bytes taken in between are then missed by the
      // sum, not counted twice, so it cannot pass the stream's size.
      EXPECT_LE(consumed + queue.Count(), stream.size());
      last = consumed;
    }
  });
  CoroutineDecoder decoder;
  bool inOrder = true;
  bool countsAgree = true;
  for (uint32_t l = 0; l < kLists; ++l) {
    NetArray<NetU32> list;
    decoder.Start(list.CreateReader(), queue);
    Outcome o;
    while ((o = decoder.Step()) == Outcome::NeedMoreBytes) std::this_thread::yield();
    ASSERT_EQ(o, Outcome::Complete);
    for (uint32_t i = 0; i < kPerList; ++i) inOrder = inOrder && list.GetItem(int(i)).value == l * kPerList + i;
    // What a step passed is counted by the time it returns.
    countsAgree = countsAgree && queue.Consumed() == (l + 1) * listBytes;
  }
  // Ends the watcher's loop; its join below would not return otherwise.
  done = true;
  producer.join();
  watcher.join();
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(countsAgree);
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.Consumed(), stream.size());
  EXPECT_EQ(queue.Read(1), std::nullopt);
}

TEST(ByteQueueTest, AListMakesRoomForWhatItsQueuedBytesCanHoldNotForItsCount) {
  // A count of 60,000 followed by ten bytes: room for no more than those bytes can fill.
  NetWriter w;
  w.WriteVarUInt(60000);
  Bytes claimed = w.CopyBytes();
  claimed.resize(claimed.size() + 10, 0);
  NetByteQueue queue;
  queue.Append(claimed);
  CoroutineDecoder decoder;
  NetArray<NetU32> big;
  decoder.Start(big.CreateReader(), queue);
  EXPECT_EQ(decoder.Step(), Outcome::NeedMoreBytes);
  // The ten bytes hold two whole values and half of a third. Room for the claimed count would take
  // 240,000 bytes for a list that may never arrive.
  EXPECT_LE(big.Items().capacity(), 64u);

  // A list that arrived whole is allocated once, at its size.
  NetArray<NetU32> whole;
  for (uint32_t i = 0; i < 10000; ++i) whole.Add(NetU32(i));
  NetByteQueue full;
  full.Append(Written(whole));
  NetArray<NetU32> read;
  decoder.Start(read.CreateReader(), full);
  ASSERT_EQ(decoder.Step(), Outcome::Complete);
  EXPECT_EQ(read.GetCount(), 10000);
  // A capacity equal to the count shows that the list did not grow in steps.
  EXPECT_EQ(read.Items().capacity(), 10000u);
  EXPECT_EQ(read.GetItem(9999).value, 9999u);
}

// Readers built by hand: a record of one nested value and a reader that
// fails, to see what the decoder does with the stack.
ReadStep FailingStep(NetReader&, ReadContext& context) { return context.Fail("bad byte"); }
// The state survives between calls: the first call puts the inner reader on the stack, and a later
// one, after the inner had completed, would answer Done.
ReadStep NestingStep(NetReader& self, ReadContext& context) {
  if (self.state++ > 0) return ReadStep::Done;
  return context.Nested(NetReader{&FailingStep, nullptr, "inner"});
}
ReadStep StrayStep(NetReader&, ReadContext&) { return static_cast<ReadStep>(7); }
// Each level nests another with a count one lower, and the level at zero fails. A start at 40
// therefore leaves 41 readers on the stack.
ReadStep DeepStep(NetReader& self, ReadContext& context) {
  if (self.state++ > 0) return ReadStep::Done;
  if (self.count == 0) return context.Fail("bottom");
  return context.Nested(NetReader{&DeepStep, nullptr, "level", 0, 0, self.count - 1});
}

TEST(ByteQueueTest, TheDecoderGivesItsFourCodesAndKeepsTheStackOfAFailedValue) {
  NetByteQueue queue;
  CoroutineDecoder decoder;
  // The codes are pinned as plain numbers: 0 for a format error, 1 for more bytes needed, 2 for a
  // start without a reader, 3 for a completed value.
  decoder.Start(nullptr, &queue);
  EXPECT_EQ(static_cast<int>(decoder.Step()), 2);

  // A four-byte value in four blocks waits three times, then completes.
  NetU32 value;
  decoder.Start(value.CreateReader(), queue);
  for (uint8_t b : {1, 2, 3}) {
    queue.Append(&b, 1);
    EXPECT_EQ(static_cast<int>(decoder.Step()), 1);
  }
  const uint8_t last = 4;
  queue.Append(&last, 1);
  EXPECT_EQ(static_cast<int>(decoder.Step()), 3);
  // The first byte to arrive is the lowest one of the value.
  EXPECT_EQ(value.value, 0x04030201u);
  // What the decoder read is counted once its step returns, bytes left behind included.
  const uint8_t two[] = {5, 6, 7, 8, 9, 10};
  const uint64_t consumedBefore = queue.Consumed();
  queue.Append(two, sizeof two);
  decoder.Start(value.CreateReader(), queue);
  EXPECT_EQ(decoder.Step(), Outcome::Complete);
  // Four of the six bytes make up the value; 9 and 10 stay queued and count as consumed when Read
  // takes them.
  EXPECT_EQ(queue.Count(), 2u);
  EXPECT_EQ(queue.Consumed(), consumedBefore + 4);
  EXPECT_EQ(queue.Read(2), (Bytes{9, 10}));
  EXPECT_EQ(queue.Consumed(), consumedBefore + 6);

  kestrel::testing::LogCapture log;
  decoder.Start(NetReader{&NestingStep, nullptr, "outer"}, queue);
  EXPECT_EQ(static_cast<int>(decoder.Step()), 0);
  // The failed value's readers stay on the stack, the inner above the outer, and the log names
  // them innermost first.
  EXPECT_EQ(decoder.Depth(), 2u);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("bad byte"));
  EXPECT_TRUE(log.Contains("inner < outer"));
  EXPECT_EQ(decoder.Step(), Outcome::FormatError) << "a failed value is not read on";
  // Stepping a failed value again repeats the answer without logging a second error.
  EXPECT_EQ(log.Errors(), 1u);

  // A step that answers something else fails the same way, on this thread.
  decoder.Start(NetReader{&StrayStep, nullptr, "stray"}, queue);
  EXPECT_EQ(decoder.Step(), Outcome::FormatError);
  EXPECT_EQ(decoder.Depth(), 1u);
}

TEST(ByteQueueTest, AFormatErrorLogsAtMostThirtyTwoReaders) {
  NetByteQueue queue;
  CoroutineDecoder decoder;
  kestrel::testing::LogCapture log;
  decoder.Start(NetReader{&DeepStep, nullptr, "level", 0, 0, 40}, queue);
  EXPECT_EQ(decoder.Step(), Outcome::FormatError);
  EXPECT_EQ(decoder.Depth(), 41u);
  EXPECT_EQ(log.Count("level"), 1u);
  // Of the 41 readers 32 are named, and the other 9 are given as a number.
  EXPECT_TRUE(log.Contains("9 more"));
}

}  // namespace
}  // namespace kestrel::net::test

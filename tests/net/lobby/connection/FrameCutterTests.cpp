/*
 * Checks how a byte stream is cut into frames, each led by a two-byte length with the high byte
 * first. Tests build input with Frame or Stream, push it through a LobbyFrameCutter with Feed or
 * with FreeSpace followed by Commit, then empty the queue with Drain and compare bodies. The
 * cutter keeps unfinished bytes between calls, which Held reports, so the order of calls on one
 * cutter matters. Each case starts with a new cutter and queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

#include "net/lobby/LobbyFrameCutter.h"

namespace kestrel::net {
namespace {

// The length counts the body alone: 300 bytes give the prefix 0x01 0x2C, and an empty body gives
// two zero bytes.
std::vector<uint8_t> Frame(std::vector<uint8_t> body) {
  std::vector<uint8_t> f{static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size() & 0xFF)};
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// Copies each body out before its buffer goes back to the pool, because the bytes belong to the
// buffer and it may be rented again.
std::vector<std::vector<uint8_t>> Drain(LockedQueue<PacketBufferPtr>& q) {
  std::vector<std::vector<uint8_t>> out;
  PacketBufferPtr p;
  while (q.TryDequeue(p)) {
    out.emplace_back(p->Bytes().begin(), p->Bytes().end());
    ReturnBuffer(std::move(p));
  }
  return out;
}

// Three frames with an empty one between: the first is 300 bytes so its length uses both bytes.
struct Stream {
  std::vector<uint8_t> a = std::vector<uint8_t>(300, 0), b = {9}, bytes;
  Stream() {
    // Multiplying by 7 makes neighbouring bytes differ, so a body that is shifted or has lost a
    // byte will not compare equal.
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 7 + 1);
    for (auto part : {Frame(a), Frame({}), Frame(b)}) bytes.insert(bytes.end(), part.begin(), part.end());
  }
};

TEST(LobbyFrameCutterTest, SeveralFramesInOneReadLeaveInOrderAndEmptyFramesAreConsumed) {
  Stream s;
  LobbyFrameCutter cutter;
  LockedQueue<PacketBufferPtr> q;
  int bad = 0;
  ASSERT_TRUE(cutter.Feed(s.bytes, q, bad));
  auto frames = Drain(q);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], s.a);
  EXPECT_EQ(frames[1], s.b);
  EXPECT_EQ(cutter.Held(), 0);
}

TEST(LobbyFrameCutterTest, ACommitStopsAtItsFrameOrByteBudgetAndTheRestComesOutLaterInOrder) {
  std::vector<uint8_t> bytes;
  for (uint8_t i = 1; i <= 5; ++i) {
    auto f = Frame(std::vector<uint8_t>(10, i));
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  struct Case {
    int frames, bytes;
    size_t first;
  };
  // Each frame is 12 bytes on the wire with a body of 10. A byte budget of 15 still lets two
  // frames out: after the first the total is below 15, and the second passes it. A frame budget of
  // 0 releases nothing.
  for (Case c : {Case{2, INT_MAX, 2}, Case{INT_MAX, 15, 2}, Case{0, INT_MAX, 0}}) {
    SCOPED_TRACE(c.first);
    LobbyFrameCutter cutter;
    LockedQueue<PacketBufferPtr> q;
    int bad = 0, cut = -1;
    std::span<uint8_t> room = cutter.FreeSpace(static_cast<int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), room.begin());
    ASSERT_TRUE(cutter.Commit(static_cast<int>(bytes.size()), q, bad, c.frames, c.bytes, &cut));
    auto frames = Drain(q);
    EXPECT_EQ(frames.size(), c.first);
    // The reported total covers bodies without prefixes, so two frames give 20. Starting from -1
    // shows that 0 was really written.
    EXPECT_EQ(cut, static_cast<int>(c.first) * 10);
    ASSERT_TRUE(cutter.Commit(0, q, bad));  // only what is held
    auto rest = Drain(q);
    frames.insert(frames.end(), rest.begin(), rest.end());
    ASSERT_EQ(frames.size(), 5u);
    for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(frames[i], std::vector<uint8_t>(10, i + 1));
    EXPECT_EQ(cutter.Held(), 0);
  }
}

TEST(LobbyFrameCutterTest, FramesSplitAtEveryBytePositionComeOutWhole) {
  Stream s;
  for (size_t cut = 0; cut <= s.bytes.size(); ++cut) {
    // The second split moves in steps of 37 to limit the number of runs. When both splits
    // coincide, or one lies at an end, a piece is empty and Feed must accept it.
    for (size_t cut2 = cut; cut2 <= s.bytes.size(); cut2 += 37) {
      LobbyFrameCutter cutter;
      LockedQueue<PacketBufferPtr> q;
      int bad = 0;
      std::span<const uint8_t> all(s.bytes);
      ASSERT_TRUE(cutter.Feed(all.subspan(0, cut), q, bad));
      if (cut == 1) {
        EXPECT_EQ(cutter.Held(), 1);  // the first length byte waits for the second
      }
      ASSERT_TRUE(cutter.Feed(all.subspan(cut, cut2 - cut), q, bad));
      ASSERT_TRUE(cutter.Feed(all.subspan(cut2), q, bad));
      auto frames = Drain(q);
      ASSERT_EQ(frames.size(), 2u) << cut << " " << cut2;
      EXPECT_EQ(frames[0], s.a) << cut << " " << cut2;
      EXPECT_EQ(frames[1], s.b) << cut << " " << cut2;
    }
  }
}

TEST(LobbyFrameCutterTest, AFrameIsQueuedOnlyWhenItsLastByteArrives) {
  Stream s;
  LobbyFrameCutter cutter;
  LockedQueue<PacketBufferPtr> q;
  int bad = 0;
  std::span<const uint8_t> all(s.bytes);
  ASSERT_TRUE(cutter.Feed(all.subspan(0, 100), q, bad));
  ASSERT_TRUE(cutter.Feed(all.subspan(100, 201), q, bad));  // one byte short of the first frame
  EXPECT_EQ(q.Count(), 0);
  // The first frame takes 302 bytes with its prefix, and Held counts the prefix too.
  EXPECT_EQ(cutter.Held(), 301);
  ASSERT_TRUE(cutter.Feed(all.subspan(301, 1), q, bad));
  EXPECT_EQ(q.Count(), 1);
  Drain(q);
}

TEST(LobbyFrameCutterTest, TheLongestFrameFitsAndALongerOneIsRefusedAtOnce) {
  {
    LobbyFrameCutter cutter;
    LockedQueue<PacketBufferPtr> q;
    int bad = 0;
    std::vector<uint8_t> body(LobbyFrameCutter::MaxFrameLength, 0x5A);
    ASSERT_TRUE(cutter.Feed(Frame(body), q, bad));
    auto frames = Drain(q);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], body);
  }
  // 65535 is the largest length two bytes can carry. Only 100 bytes follow the prefix, so that
  // refusal rests on the length alone, without waiting for the body.
  for (int length : {LobbyFrameCutter::MaxFrameLength + 1, 65535}) {
    LobbyFrameCutter cutter;
    LockedQueue<PacketBufferPtr> q;
    int bad = 0;
    // A good frame before the bad length still leaves; nothing after it does.
    std::vector<uint8_t> bytes = Frame({1, 2, 3});
    bytes.push_back(static_cast<uint8_t>(length >> 8));
    bytes.push_back(static_cast<uint8_t>(length & 0xFF));
    bytes.resize(bytes.size() + 100, 0x33);
    EXPECT_FALSE(cutter.Feed(bytes, q, bad)) << length;
    EXPECT_EQ(bad, length);
    // A refusal also drops the bytes that followed the bad length.
    EXPECT_EQ(cutter.Held(), 0);
    EXPECT_EQ(Drain(q).size(), 1u);
  }
}

}  // namespace
}  // namespace kestrel::net

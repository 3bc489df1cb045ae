// Battle values read by the resumable decoder from the received-byte queue,
// fed in 1-, 64- and 8192-byte slices, beside the same slices gathered into
// one buffer and read from it directly; and written through a pooled writer
// beside a plain serialiser of the same values into one flat buffer. The stream repeats a
// pose change, a three-ray shot list and a list of four character states.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <map>
#include <vector>

#include "net/battle/messages/data.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/battle/runtime/CoroutineDecoder.h"

namespace {

using namespace kestrel::net;
using Bytes = std::vector<uint8_t>;

constexpr int kGroups = 200;  // three values each

// The plain way to read bytes that arrive in slices: gather every slice into
// one buffer, then read the values from it directly.
void Gather(const Bytes& bytes, size_t slice, Bytes& into) {
  // Clearing keeps the capacity, so with the callers' reserve of the full size no insert
  // reallocates. The slice must be above zero or the loop would not advance; the last one may be
  // short: 20 bytes in slices of 8 go in as 8, 8 and 4.
  into.clear();
  for (size_t at = 0; at < bytes.size(); at += slice) {
    const size_t n = std::min(slice, bytes.size() - at);
    into.insert(into.end(), bytes.data() + at, bytes.data() + at + n);
  }
  benchmark::DoNotOptimize(into.data());
}

// One group of the stream, its members in the order they are written and read back.
struct Sample {
  NetPoseDelta pose;
  NetArray<NetShotRay> shots;
  NetArray<CharacterStateData> states;
};

Sample MakeSample() {
  Sample s;
  s.pose.Field1 = 0.25f;
  s.pose.Field2 = NetVector3{1, 2, 3};
  // Of the pose's optional fields only 2, 3 and 10 are set, so its two presence bytes come out as
  // 3 and 1.
  s.pose.Field3 = NetQuaternion{0, 0, 0, 1};
  s.pose.Field10 = NetVector3{4, 5, 6};
  for (int i = 0; i < 3; ++i) {
    NetShotRay ray;
    ray.Ray.Field2 = NetVector3{float(i), 0, 1};
    // Only the first of the three rays has a hit and a distance, so the list covers both the full
    // and the shortest form of a ray.
    if (i == 0) {
      ray.Hit.emplace().LocalPoint = NetVector3{0, 1, 0};
      ray.Distance = NetF32(9.5f);
    }
    s.shots.Add(ray);
  }
  for (int i = 0; i < 4; ++i) {
    CharacterStateData c;
    c.Field2 = NetU64(0x2800000100000000ull + i);
    c.Field4 = NetString("player");
    c.Field25 = 100.0f;
    // Present but left at its default value: it still sets its presence bit and is written, unlike
    // Field32, which stays absent.
    c.Field33.emplace();
    c.Field34.Add(BattleData18{NetU32(7), NetU32(1), {}});
    s.states.Add(c);
  }
  return s;
}

// Built once and shared, so the pooled writer and the plain serialiser work from the same values
// and their bytes can be compared.
const Sample& TheSample() {
  static const Sample s = MakeSample();
  return s;
}

// The groups follow each other with nothing between them, so both decode loops must read pose,
// shots and states in just this order and kGroups times.
void WriteAll(NetWriter& w) {
  const Sample& s = TheSample();
  for (int g = 0; g < kGroups; ++g) {
    s.pose.Write(w);
    s.shots.Write(w);
    s.states.Write(w);
  }
}

const Bytes& Stream() {
  static const Bytes bytes = [] {
    NetWriter w;
    WriteAll(w);
    return w.CopyBytes();
  }();
  return bytes;
}

// Items are single values, 200 groups of three, so 600 an iteration; bytes are the whole encoded
// stream. Widening before the multiplication keeps the products in 64 bits.
void Count(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kGroups * 3);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Stream().size()));
}

// Reads the stream's values in order, pushing the next slice whenever the decoder waits.
void BattleDecode(benchmark::State& state) {
  // Fetched ahead of the timed loop, as the first call encodes the whole stream.
  const Bytes& bytes = Stream();
  const size_t slice = size_t(state.range(0));
  // The queue outlives each value: a slice can hold the end of one value and the start of the
  // next, and what is left over serves the next run.
  NetByteQueue queue;
  CoroutineDecoder decoder;
  for (auto _ : state) {
    size_t at = 0;
    auto run = [&](NetReader reader) {
      decoder.Start(reader, queue);
      // Step comes first, so a value whose bytes are already queued takes no new slice. The stream
      // must hold every value whole, since at its end n is 0 and a waiting decoder would get
      // nothing more.
      while (decoder.Step() == CoroutineDecoder::Outcome::NeedMoreBytes) {
        const size_t n = std::min(slice, bytes.size() - at);
        queue.Append(bytes.data() + at, n);
        at += n;
      }
    };
    for (int g = 0; g < kGroups; ++g) {
      NetPoseDelta pose;
      NetArray<NetShotRay> shots;
      NetArray<CharacterStateData> states;
      run(pose.CreateReader());
      run(shots.CreateReader());
      run(states.CreateReader());
      benchmark::DoNotOptimize(states.GetCount());
    }
  }
  Count(state);
}

void BattleDecode_Baseline(benchmark::State& state) {
  const Bytes& bytes = Stream();
  const size_t slice = size_t(state.range(0));
  Bytes gathered;
  gathered.reserve(bytes.size());
  for (auto _ : state) {
    Gather(bytes, slice, gathered);
    // A new reader each iteration starts again at the front of the buffer. It is made after the
    // gathering, which rewrites the bytes it reads.
    DirectReader r(gathered);
    for (int g = 0; g < kGroups; ++g) {
      NetPoseDelta pose;
      NetArray<NetShotRay> shots;
      NetArray<CharacterStateData> states;
      pose.ReadDirect(r);
      shots.ReadDirect(r);
      states.ReadDirect(r);
      benchmark::DoNotOptimize(states.GetCount());
    }
  }
  Count(state);
}

BENCHMARK(BattleDecode_Baseline)->Arg(1)->Arg(64)->Arg(8192);
BENCHMARK(BattleDecode)->Arg(1)->Arg(64)->Arg(8192);

void BattleWrite(benchmark::State& state) {
  for (auto _ : state) {
    // Taking the writer from the pool and giving it back are both inside the timed loop, so their
    // cost is part of the result.
    std::unique_ptr<NetWriter> w = NetWriter::Get();
    WriteAll(*w);
    w->Flush([](NetWriterChunkPtr chunk, int count) { benchmark::DoNotOptimize(chunk->Bytes.data() + count); });
    NetWriter::Release(std::move(w));
  }
  Count(state);
}

// The same values serialised the plain way: one flat buffer kept from run to
// run, each field's bytes stored where it goes, lists as a count and their
// entries; no pooled writer, no chunks, no flush. Checked against the
// writer's bytes before it is timed.
class PlainOut {
 public:
  // Only the position goes back; the storage keeps its size, so later runs of the same values
  // never grow it.
  void Clear() { at_ = 0; }
  std::span<const uint8_t> Bytes() const { return {bytes_.data(), at_}; }
  void U8(uint8_t v) { *Take(1) = v; }
  template <class T>
  void Fixed(const T& v) {
    v.Encode(Take(T::WireSize));
  }
  template <class T>
  void Optional(const std::optional<T>& v) {
    // An absent value takes no bytes at all; the presence bit written earlier by the caller is the
    // only trace of it.
    if (v) Fixed(*v);
  }
  void Count(uint64_t n) {
    uint8_t b[9];
    // The length of the count is known only once it is encoded, so it goes to a local array first
    // and then exactly k bytes are taken.
    const size_t k = static_cast<size_t>(EncodeVarUInt(n, b));
    std::memcpy(Take(k), b, k);
  }
  void Text(const std::string& t) {
    Count(t.size());
    if (!t.empty()) std::memcpy(Take(t.size()), t.data(), t.size());
  }

 private:
  // Reserves n bytes and returns where they start. The pointer holds only until the next call,
  // because growing can move the storage. Growth doubles the needed size: with 2 bytes used of 2,
  // taking 4 needs 6 and resizes to 12.
  uint8_t* Take(size_t n) {
    if (at_ + n > bytes_.size()) bytes_.resize(2 * (at_ + n));
    uint8_t* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// Packs presence flags with the first in the lowest bit: true, false, true gives 5. One byte holds
// eight flags; after that the bit is shifted out and further flags would be lost, which is why the
// pose splits its ten over two calls.
uint8_t Bits(std::initializer_list<bool> present) {
  uint8_t mask = 0, bit = 1;
  for (bool p : present) {
    if (p) mask |= bit;
    bit = static_cast<uint8_t>(bit << 1);
  }
  return mask;
}

// Both presence bytes precede every field, even Field1, which is always written and so has no bit.
void PlainPose(PlainOut& o, const NetPoseDelta& p) {
  o.U8(Bits({bool(p.Field2), bool(p.Field3), bool(p.Field4), bool(p.Field5), bool(p.Field6), bool(p.Field7),
             bool(p.Field8), bool(p.Field9)}));
  o.U8(Bits({bool(p.Field10), bool(p.Field11)}));
  o.Fixed(p.Field1);
  // The comma operator runs its operands from left to right, so the bytes land in field order here
  // and in the functions below.
  o.Optional(p.Field2), o.Optional(p.Field3), o.Optional(p.Field4), o.Optional(p.Field5), o.Optional(p.Field6);
  o.Optional(p.Field7), o.Optional(p.Field8), o.Optional(p.Field9), o.Optional(p.Field10), o.Optional(p.Field11);
}

void PlainShot(PlainOut& o, const NetShotRay& r) {
  o.U8(Bits({bool(r.Hit), bool(r.Distance)}));
  o.Fixed(r.Ray);
  if (r.Hit) {
    const auto& h = *r.Hit;
    // The hit carries its own presence byte at its own start, after the ray, and not in the byte
    // that opens the shot.
    o.U8(Bits({bool(h.LocalPoint), bool(h.LocalNormal)}));
    o.Fixed(h.Field1), o.Fixed(h.Field2), o.Fixed(h.Field3);
    o.Optional(h.LocalPoint), o.Optional(h.LocalNormal);
  }
  o.Optional(r.Distance);
}

void PlainSlot(PlainOut& o, const BattleData13& d) {
  o.Fixed(d.Field1), o.Fixed(d.Field2);
  // This byte belongs to the nested Field3, so it stands after the outer Field1 and Field2 and
  // before the nested fields.
  o.U8(Bits({bool(d.Field3.Field3)}));
  o.Fixed(d.Field3.Field1), o.Fixed(d.Field3.Field2);
  o.Optional(d.Field3.Field3);
}

void PlainState(PlainOut& o, const CharacterStateData& c) {
  o.U8(Bits({bool(c.Field32), bool(c.Field33)}));
  o.Fixed(c.Field1), o.Fixed(c.Field2), o.Fixed(c.Field3);
  o.Text(c.Field4);
  o.Fixed(c.Field5), o.Fixed(c.Field6), o.Fixed(c.Field7), o.Fixed(c.Field8), o.Fixed(c.Field9);
  o.Fixed(c.Field10), o.Fixed(c.Field11), o.Fixed(c.Field12), o.Fixed(c.Field13);
  PlainSlot(o, c.Field14), PlainSlot(o, c.Field15);
  o.Fixed(c.Field16), o.Fixed(c.Field17), o.Fixed(c.Field18), o.Fixed(c.Field19), o.Fixed(c.Field20);
  o.Fixed(c.Field21), o.Fixed(c.Field22), o.Fixed(c.Field23), o.Fixed(c.Field24), o.Fixed(c.Field25);
  o.Fixed(c.Field26), o.Fixed(c.Field27), o.Fixed(c.Field28), o.Fixed(c.Field29), o.Fixed(c.Field30);
  o.Fixed(c.Field31);
  o.Optional(c.Field32), o.Optional(c.Field33);
  // The list has no presence bit: an empty one is a count of zero. Each entry then opens with a
  // presence byte of its own.
  o.Count(static_cast<uint64_t>(c.Field34.GetCount()));
  for (const BattleData18& e : c.Field34) {
    o.U8(Bits({bool(e.Field2), bool(e.Field3)}));
    o.Fixed(e.Field1);
    o.Optional(e.Field2), o.Optional(e.Field3);
  }
}

void PlainAll(PlainOut& o) {
  const Sample& s = TheSample();
  o.Clear();
  for (int g = 0; g < kGroups; ++g) {
    PlainPose(o, s.pose);
    o.Count(static_cast<uint64_t>(s.shots.GetCount()));
    for (const NetShotRay& r : s.shots) PlainShot(o, r);
    o.Count(static_cast<uint64_t>(s.states.GetCount()));
    for (const CharacterStateData& c : s.states) PlainState(o, c);
  }
}

void BattleWrite_Baseline(benchmark::State& state) {
  PlainOut out;
  // This untimed run supplies the bytes to check and also grows the buffer to its final size, so
  // the timed runs do not allocate for it.
  PlainAll(out);
  const Bytes& expected = Stream();
  // With both ends given, the comparison also fails when the lengths differ, not just the
  // contents.
  if (!std::equal(out.Bytes().begin(), out.Bytes().end(), expected.begin(), expected.end())) {
    state.SkipWithError("the plain serialiser's bytes differ from the writer's");
    return;
  }
  for (auto _ : state) {
    PlainAll(out);
    benchmark::DoNotOptimize(out.Bytes().data());
    benchmark::ClobberMemory();
  }
  Count(state);
}

BENCHMARK(BattleWrite_Baseline);
BENCHMARK(BattleWrite);

// The battle entry reply with ten players a side, and an object list of twenty entries.
BattleMessage1006 EntryReply() {
  BattleMessage1006 m;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 10; ++i) {
      BattleData11 e;
      // Numbered across both sides: entry 3 of the second side gets 13.
      e.Field1 = NetU32(uint32_t(side * 10 + i));
      e.Field6 = NetString("player name");
      e.Field9 = NetArray<NetU32>{NetU32(1), NetU32(2), NetU32(3)};
      e.Field10.Field3.Add(BattleData22{NetU32(5), NetU32(6)});
      e.Field14 = NetU32(7);
      (side == 0 ? m.Data.Field6 : m.Data.Field7).Add(e);
    }
  }
  return m;
}
BattleMessage1123 ObjectList() {
  BattleMessage1123 m;
  for (int i = 0; i < 20; ++i) {
    BattleData32 e;
    e.Field1 = NetU64(0x1500000100000000ull + uint64_t(i));
    e.Field3.Field3.Field3 = NetU32(1);
    m.Data.Field1.Add(e);
  }
  return m;
}

// The bytes are kept per message type, not per builder: the first builder passed for a type
// decides them, so a second builder for the same type would get the first one's bytes.
template <class M>
const Bytes& BodyOf(M (*make)()) {
  static const Bytes bytes = [&] {
    NetWriter w;
    make().Write(w);
    return w.CopyBytes();
  }();
  return bytes;
}

template <class M>
void ListDecode(benchmark::State& state, M (*make)()) {
  const Bytes& bytes = BodyOf(make);
  const size_t slice = size_t(state.range(0));
  NetByteQueue queue;
  CoroutineDecoder decoder;
  for (auto _ : state) {
    // A new message each iteration, so no list entries carry over; building and destroying it is
    // timed here and in the direct version alike.
    M m;
    decoder.Start(m, queue);
    size_t at = 0;
    while (decoder.Step() == CoroutineDecoder::Outcome::NeedMoreBytes) {
      const size_t n = std::min(slice, bytes.size() - at);
      queue.Append(bytes.data() + at, n);
      at += n;
    }
    benchmark::DoNotOptimize(m.Data);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

template <class M>
void ListDecodeDirect(benchmark::State& state, M (*make)()) {
  const Bytes& bytes = BodyOf(make);
  const size_t slice = size_t(state.range(0));
  Bytes gathered;
  gathered.reserve(bytes.size());
  for (auto _ : state) {
    M m;
    Gather(bytes, slice, gathered);
    DirectReader r(gathered);
    m.ReadDirect(r);
    benchmark::DoNotOptimize(m.Data);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void EntryReplyDecode(benchmark::State& s) { ListDecode(s, &EntryReply); }
void EntryReplyDecode_Baseline(benchmark::State& s) { ListDecodeDirect(s, &EntryReply); }
void ObjectListDecode(benchmark::State& s) { ListDecode(s, &ObjectList); }
void ObjectListDecode_Baseline(benchmark::State& s) { ListDecodeDirect(s, &ObjectList); }
BENCHMARK(EntryReplyDecode_Baseline)->Arg(1)->Arg(8192);
BENCHMARK(EntryReplyDecode)->Arg(1)->Arg(8192);
BENCHMARK(ObjectListDecode_Baseline)->Arg(1)->Arg(8192);
BENCHMARK(ObjectListDecode)->Arg(1)->Arg(8192);

// An object list of 1,000 and of 10,000 entries arriving in 8192-byte reads,
// beside the direct read: the cost per entry (items/s) should not grow with the list.
const Bytes& LongList(int entries) {
  static std::map<int, Bytes> lists;
  // The lookup adds an empty entry for a new length, and empty means not yet encoded. References
  // into a map stay valid when other lengths are added.
  Bytes& bytes = lists[entries];
  if (bytes.empty()) {
    BattleMessage1123 m;
    for (int i = 0; i < entries; ++i) {
      BattleData32 e;
      e.Field1 = NetU64(0x1500000100000000ull + uint64_t(i));
      e.Field3.Field3.Field3 = NetU32(uint32_t(i));
      m.Data.Field1.Add(e);
    }
    NetWriter w;
    m.Write(w);
    bytes = w.CopyBytes();
  }
  return bytes;
}

void LongListDecode(benchmark::State& state) {
  const Bytes& bytes = LongList(int(state.range(0)));
  NetByteQueue queue;
  CoroutineDecoder decoder;
  for (auto _ : state) {
    BattleMessage1123 m;
    decoder.Start(m, queue);
    size_t at = 0;
    while (decoder.Step() == CoroutineDecoder::Outcome::NeedMoreBytes) {
      const size_t n = std::min<size_t>(8192, bytes.size() - at);
      queue.Append(bytes.data() + at, n);
      at += n;
    }
    // A list cut short would look fast, so the count is checked in every iteration.
    if (m.Data.Field1.GetCount() != state.range(0)) state.SkipWithError("the list did not decode whole");
    benchmark::DoNotOptimize(m.Data);
  }
  // Items are list entries here, not messages, which makes the rates for 1,000 and 10,000
  // comparable.
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void LongListDecode_Baseline(benchmark::State& state) {
  const Bytes& bytes = LongList(int(state.range(0)));
  for (auto _ : state) {
    BattleMessage1123 m;
    // Reads the encoded bytes in place, with no gathering of slices, so this is the cost of
    // decoding alone.
    DirectReader r(bytes);
    m.ReadDirect(r);
    if (m.Data.Field1.GetCount() != state.range(0)) state.SkipWithError("the list did not decode whole");
    benchmark::DoNotOptimize(m.Data);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(LongListDecode_Baseline)->Arg(1000)->Arg(10000);
BENCHMARK(LongListDecode)->Arg(1000)->Arg(10000);

}  // namespace

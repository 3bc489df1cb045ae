// Battle values read by the resumable decoder from the received-byte queue,
// fed in 1-, 64- and 8192-byte slices, beside the direct read of the same
// bytes from one buffer; and written through a pooled writer beside a memcpy
// of their bytes. The stream repeats a pose change, a three-ray shot list and
// a list of four character states.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "net/battle/messages/data.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/battle/runtime/CoroutineDecoder.h"

namespace {

using namespace kestrel::net;
using Bytes = std::vector<uint8_t>;

constexpr int kGroups = 200;  // three values each

struct Sample {
  NetPoseDelta pose;
  NetArray<NetShotRay> shots;
  NetArray<CharacterStateData> states;
};

Sample MakeSample() {
  Sample s;
  s.pose.Field1 = 0.25f;
  s.pose.Field2 = NetVector3{1, 2, 3};
  s.pose.Field3 = NetQuaternion{0, 0, 0, 1};
  s.pose.Field10 = NetVector3{4, 5, 6};
  for (int i = 0; i < 3; ++i) {
    NetShotRay ray;
    ray.Ray.Field2 = NetVector3{float(i), 0, 1};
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
    c.Field33.emplace();
    c.Field34.Add(BattleData18{NetU32(7), NetU32(1), {}});
    s.states.Add(c);
  }
  return s;
}

const Sample& TheSample() {
  static const Sample s = MakeSample();
  return s;
}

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

void Count(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kGroups * 3);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Stream().size()));
}

// Reads the stream's values in order, pushing the next slice whenever the decoder waits.
void BattleDecode(benchmark::State& state) {
  const Bytes& bytes = Stream();
  const size_t slice = size_t(state.range(0));
  NetByteQueue queue;
  CoroutineDecoder decoder;
  for (auto _ : state) {
    size_t at = 0;
    auto run = [&](NetReader reader) {
      decoder.Start(reader, queue);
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
  for (auto _ : state) {
    DirectReader r(bytes);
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
    std::unique_ptr<NetWriter> w = NetWriter::Get();
    WriteAll(*w);
    w->Flush([](NetWriterChunkPtr chunk, int count) { benchmark::DoNotOptimize(chunk->Bytes.data() + count); });
    NetWriter::Release(std::move(w));
  }
  Count(state);
}

void BattleWrite_Baseline(benchmark::State& state) {
  const Bytes& bytes = Stream();
  Bytes out(bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out.data());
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
  for (auto _ : state) {
    M m;
    DirectReader r(bytes);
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
    if (m.Data.Field1.GetCount() != state.range(0)) state.SkipWithError("the list did not decode whole");
    benchmark::DoNotOptimize(m.Data);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void LongListDecode_Baseline(benchmark::State& state) {
  const Bytes& bytes = LongList(int(state.range(0)));
  for (auto _ : state) {
    BattleMessage1123 m;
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

// Lobby codec throughput: encode and decode of the sign-in reply, of a player
// profile with its lists, of a match start with its two sides and of one large
// list message, in time and heap allocations per message; the large list
// beside the same wire written and read straight through the writer and the
// reader from a plain vector (the generated message's own cost); zero-packing
// beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "net/lobby/TaggedReader.h"
#include "net/lobby/TaggedWriter.h"
#include "net/lobby/ZeroPacker.h"
#include "net/lobby/lobby.gen.h"
#include "support/CountingAllocator.h"

namespace kestrel::net {
namespace {

std::shared_ptr<LobbyRecord016> Pair(const std::string& k, int64_t v) {
  auto p = std::make_shared<LobbyRecord016>();
  p->SetField0(k);
  p->SetField1(v);
  return p;
}

// The sign-in reply's profile with typical list sizes.
std::unique_ptr<Lobby103Response> SignInReply() {
  auto profile = std::make_shared<LobbyRecord079>();
  profile->SetField0("PlayerName");
  profile->SetField1(123456789);
  profile->SetField2(42);
  std::vector<std::shared_ptr<LobbyRecord016>> pairs;
  for (int i = 0; i < 20; ++i) pairs.push_back(Pair("key" + std::to_string(i), i * 1000));
  profile->SetField3(pairs);
  std::vector<std::shared_ptr<LobbyRecord002>> items;
  for (int i = 0; i < 30; ++i) {
    auto it = std::make_shared<LobbyRecord002>();
    it->SetField0(100000 + i);
    it->SetField1(i);
    it->SetField9(1700000000LL + i);
    it->SetField10(-1);
    items.push_back(it);
  }
  profile->SetField6(items);
  profile->SetField8(pairs);
  profile->SetField9("signature text");
  profile->SetField10(8);
  profile->SetField14(true);
  auto reply = std::make_unique<Lobby103Response>();
  reply->SetField0(0);
  reply->SetField1(123456789);
  reply->SetField2(profile);
  reply->SetField3("ok");
  return reply;
}

// A profile alone, as the scripts and the session state read it.
std::unique_ptr<LobbyRecord079> Profile() {
  auto reply = SignInReply();
  auto profile = std::make_unique<LobbyRecord079>();
  std::vector<uint8_t> wire = reply->GetField2()->EncodeToBytes();
  profile->DecodeFrom(wire);
  std::vector<std::shared_ptr<LobbyRecord013>> values;
  for (const char* key : {"1", "2"}) {
    auto v = std::make_shared<LobbyRecord013>();
    v->SetField0(key);
    v->SetField1(70000);
    values.push_back(v);
  }
  profile->SetField5(values);
  std::vector<std::shared_ptr<LobbyRecord009>> groups;
  for (int g = 0; g < 4; ++g) {
    auto group = std::make_shared<LobbyRecord009>();
    group->SetField0("group" + std::to_string(g));
    group->SetField1({Pair("a", g), Pair("b", -g)});
    groups.push_back(group);
  }
  profile->SetField7(groups);
  profile->Release();
  return profile;
}

// A match start: two sides of five members and the character list.
std::unique_ptr<Lobby1014Request> MatchStart() {
  auto side = [](int64_t number) {
    auto s = std::make_shared<LobbyRecord105>();
    s->SetField0(number);
    s->SetField1(10 + number);
    s->SetField2(2000 + number);
    std::vector<std::shared_ptr<LobbyRecord108>> members;
    for (int i = 0; i < 5; ++i) {
      auto m = std::make_shared<LobbyRecord108>();
      m->SetField0(9000000000LL + 10 * number + i);
      m->SetField1(i);
      m->SetField2("Member" + std::to_string(i));
      m->SetField3(1500 + i);
      members.push_back(m);
    }
    s->SetField3(members);
    return s;
  };
  auto m = std::make_unique<Lobby1014Request>();
  m->SetField0(1);
  m->SetField1(77);
  m->SetField2(3);
  m->SetField3(40001);
  m->SetField4(2);
  m->SetField5(side(1));
  m->SetField6(side(2));
  std::vector<std::shared_ptr<LobbyRecord214>> characters;
  for (int i = 0; i < 10; ++i) {
    auto c = std::make_shared<LobbyRecord214>();
    c->SetField0(300 + i);
    c->SetField1(i % 2);
    c->SetField2(i * 100);
    characters.push_back(c);
  }
  m->SetField7(characters);
  return m;
}

std::unique_ptr<Lobby114Response> LargeList() {
  auto m = std::make_unique<Lobby114Response>();
  std::vector<int64_t> ids(20000);
  std::mt19937 rng(3);
  for (auto& v : ids) v = rng() % 5000000;
  m->SetField2(ids);
  return m;
}

void CountAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_msg"] = benchmark::Counter(
      static_cast<double>(testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

template <class Make>
void Encode(benchmark::State& state, Make make) {
  auto m = make();
  TaggedStream stream;
  int64_t bytes = 0;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    stream.Seek(0, StreamOrigin::Start);
    bytes += m->Encode(stream);
    benchmark::DoNotOptimize(stream.Buffer());
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(bytes);
}

// Decodes into one reused message, as the receive path does with its pool.
template <class Make>
void Decode(benchmark::State& state, Make make) {
  auto m = make();
  std::vector<uint8_t> wire = m->EncodeToBytes();
  auto into = make();
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    into->MakeFresh();
    benchmark::DoNotOptimize(into->DecodeFrom(wire));
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

void SignInEncode(benchmark::State& s) { Encode(s, SignInReply); }
void SignInDecode(benchmark::State& s) { Decode(s, SignInReply); }
void ProfileEncode(benchmark::State& s) { Encode(s, Profile); }
void ProfileDecode(benchmark::State& s) { Decode(s, Profile); }
void MatchStartEncode(benchmark::State& s) { Encode(s, MatchStart); }
void MatchStartDecode(benchmark::State& s) { Decode(s, MatchStart); }
void LargeListEncode(benchmark::State& s) { Encode(s, LargeList); }
void LargeListDecode(benchmark::State& s) { Decode(s, LargeList); }
// The large list's wire from a plain vector: the writer's and the reader's work without the message.
void LargeListEncode_Baseline(benchmark::State& state) {
  const std::vector<int64_t> ids = LargeList()->GetField2();
  TaggedStream stream;
  TaggedWriter w(3);
  int64_t bytes = 0;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    stream.Seek(0, StreamOrigin::Start);
    w.Open(stream);
    w.WriteIntegerList(ids, 2);
    bytes += w.Close();
    benchmark::DoNotOptimize(stream.Buffer());
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(bytes);
}

void LargeListDecode_Baseline(benchmark::State& state) {
  std::vector<uint8_t> wire = LargeList()->EncodeToBytes();
  std::vector<int64_t> ids;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    TaggedReader r(wire);
    for (int tag; (tag = r.ReadTag()) != -1;) {
      if (tag == 2) {
        ids = r.ReadIntegerList();
      } else {
        r.Skip();
      }
    }
    benchmark::DoNotOptimize(ids.data());
  }
  CountAllocations(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

BENCHMARK(SignInEncode);
BENCHMARK(SignInDecode);
BENCHMARK(ProfileEncode);
BENCHMARK(ProfileDecode);
BENCHMARK(MatchStartEncode);
BENCHMARK(MatchStartDecode);
BENCHMARK(LargeListEncode_Baseline);
BENCHMARK(LargeListEncode);
BENCHMARK(LargeListDecode_Baseline);
BENCHMARK(LargeListDecode);

// A packet as the connection builds it: header and encoded body.
std::vector<uint8_t> Packet() {
  TaggedStream stream;
  LobbyRecord248 header;
  header.SetField0(103);
  header.SetField1(12);
  header.Encode(stream);
  SignInReply()->Encode(stream);
  return std::vector<uint8_t>(stream.Buffer(), stream.Buffer() + stream.Position());
}

void Pack_Baseline(benchmark::State& state) {
  std::vector<uint8_t> in = Packet();
  std::vector<uint8_t> out(in.size() + 64);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void Pack(benchmark::State& state) {
  std::vector<uint8_t> in = Packet();
  ZeroPacker packer;
  int length = 0;
  for (auto _ : state) {
    packer.PackRetained(in, length);
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void Unpack_Baseline(benchmark::State& state) { Pack_Baseline(state); }

void Unpack(benchmark::State& state) {
  std::vector<uint8_t> in = Packet();
  ZeroPacker packer;
  std::vector<uint8_t> packed = packer.Pack(in);
  int length = 0;
  for (auto _ : state) {
    packer.UnpackRetained(packed, length);
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

BENCHMARK(Pack_Baseline);
BENCHMARK(Pack);
BENCHMARK(Unpack_Baseline);
BENCHMARK(Unpack);

}  // namespace
}  // namespace kestrel::net

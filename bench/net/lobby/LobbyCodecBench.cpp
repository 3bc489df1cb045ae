// Lobby codec throughput: encode and decode of a sign-in message set and of one
// large list message, and zero-packing beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "net/lobby/ZeroPacker.h"
#include "net/lobby/lobby.gen.h"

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

std::unique_ptr<Lobby114Response> LargeList() {
  auto m = std::make_unique<Lobby114Response>();
  std::vector<int64_t> ids(20000);
  std::mt19937 rng(3);
  for (auto& v : ids) v = rng() % 5000000;
  m->SetField2(ids);
  return m;
}

template <class Make>
void Encode(benchmark::State& state, Make make) {
  auto m = make();
  TaggedStream stream;
  int64_t bytes = 0;
  for (auto _ : state) {
    stream.Seek(0, StreamOrigin::Start);
    bytes += m->Encode(stream);
    benchmark::DoNotOptimize(stream.Buffer());
  }
  state.SetBytesProcessed(bytes);
}

template <class Make>
void Decode(benchmark::State& state, Make make) {
  auto m = make();
  std::vector<uint8_t> wire = m->EncodeToBytes();
  auto into = make();
  for (auto _ : state) benchmark::DoNotOptimize(into->DecodeFrom(wire));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wire.size()));
}

void SignInEncode(benchmark::State& s) { Encode(s, SignInReply); }
void SignInDecode(benchmark::State& s) { Decode(s, SignInReply); }
void LargeListEncode(benchmark::State& s) { Encode(s, LargeList); }
void LargeListDecode(benchmark::State& s) { Decode(s, LargeList); }
BENCHMARK(SignInEncode);
BENCHMARK(SignInDecode);
BENCHMARK(LargeListEncode);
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

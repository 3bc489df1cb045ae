// The request sender's two most frequent sends (the pose report and an
// object's sync), each refilling its kept message and encoding it with its id
// through a pooled writer, beside the same fields refilled in a plain struct
// and stored byte by byte into a kept buffer; and a burst of
// pose and state relays for ten players read by the resumable decoder from
// 1- and 1460-byte slices beside the same slices gathered into one buffer and
// read from it directly. The kept sync message is also measured
// beside a new message per send into the same encoding sink.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "battle/RequestSender.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/runtime/CoroutineDecoder.h"
#include "net/battle/runtime/NetWriter.h"
#include "net/channels/IMessageChannelSet.h"

namespace {

using namespace kestrel;
using Bytes = std::vector<uint8_t>;

// Encodes each message as the battle channel does (id, then body) through a
// pooled writer; keeps the bytes of the last one when asked to.
class EncodingChannels final : public net::IMessageChannelSet {
 public:
  size_t sent = 0;
  Bytes* keep = nullptr;
  bool IsChannelConnected(int) const override { return true; }
  int NextSerial() override { return 0; }
  void Connect(int, const std::string&, int, net::IBattleHandlerObject*) override {}
  void Connect(int, net::IBattleHandlerObject*) override {}
  void RegisterHandlers(int, Callback<>, Callback<int>, Callback<>, Callback<>) override {}
  void Send(int, const net::IBattleMessage& message) override {
    std::unique_ptr<net::NetWriter> w = net::NetWriter::Get();
    w->WriteVarUInt(message.Id());
    message.Write(*w);
    if (keep) *keep = w->CopyBytes();
    w->Flush([this](net::NetWriterChunkPtr chunk, int count) {
      benchmark::DoNotOptimize(chunk->Bytes.data());
      sent += size_t(count);
    });
    net::NetWriter::Release(std::move(w));
  }
  void EnableHeartbeat(int, bool) override {}
  void CloseChannel(int) override {}
  void RemoveHandlers(int) override {}
};

// Six components of which four moved; seven sync values of which five changed.
const std::array<std::optional<float>, 6> kPose{1.5f, 0.25f, std::nullopt, 1.5f, 0.25f, std::nullopt};
const std::array<std::optional<float>, 7> kSync{1.0f, 2.0f, 3.0f, std::nullopt, 90.0f, std::nullopt, 45.0f};

template <class SendOne>
void SendBench(benchmark::State& state, SendOne send) {
  EncodingChannels channels;
  battle::RequestSender sender(&channels);
  uint32_t t = 0;
  for (auto _ : state) send(sender, ++t);
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetBytesProcessed(int64_t(channels.sent));
}

// The encoded bytes of one send, for the baseline.
template <class SendOne>
Bytes OneSend(SendOne send) {
  Bytes bytes;
  EncodingChannels channels;
  channels.keep = &bytes;
  battle::RequestSender sender(&channels);
  send(sender, 1u);
  return bytes;
}

// The plain form of a send: the fields kept in a plain struct, refilled from
// the same values, and stored byte by byte into a kept buffer (the id as a
// variable-length number, then the presence mask and the present fields as
// little-endian numbers, as the battle channel's messages are written).
struct PlainOut {
  Bytes buffer = Bytes(64);
  size_t length = 0;
  void Byte(uint8_t b) { buffer[length++] = b; }
  template <class U>
  void Little(U v) {
    for (size_t i = 0; i < sizeof(U); ++i) Byte(uint8_t(v >> (8 * i)));
  }
  void Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Little(bits);
  }
  void VarUInt(uint64_t v) {
    uint8_t bytes[9];
    const int n = net::EncodeVarUInt(v, bytes);
    for (int i = 0; i < n; ++i) Byte(bytes[i]);
  }
  // The mask of the present values, then each present one.
  template <size_t N>
  void Optionals(const std::array<std::optional<float>, N>& values, const std::array<size_t, N>& order) {
    uint8_t mask = 0;
    for (size_t i = 0; i < N; ++i) mask = uint8_t(mask | (values[order[i]] ? 1u << i : 0u));
    Byte(mask);
  }
  template <size_t N>
  void Present(const std::array<std::optional<float>, N>& values, const std::array<size_t, N>& order) {
    for (size_t i = 0; i < N; ++i)
      if (values[order[i]]) Float(*values[order[i]]);
  }
};

struct PlainPose {
  uint32_t timeMs = 0;
  std::array<std::optional<float>, 6> components;
};
struct PlainSync {
  uint64_t objectId = 0;
  std::array<std::optional<float>, 7> values;
};

constexpr std::array<size_t, 6> kPoseOrder{0, 1, 2, 3, 4, 5};
// The sync's rotation is given as y, x, z and written as x, y, z.
constexpr std::array<size_t, 7> kSyncOrder{0, 1, 2, 3, 5, 4, 6};

void PlainPoseSend(PlainPose& m, PlainOut& out, uint32_t t) {
  m.timeMs = t * 125;
  m.components = kPose;
  out.length = 0;
  out.VarUInt(1);
  out.Little(m.timeMs);
  out.Optionals(m.components, kPoseOrder);
  out.Present(m.components, kPoseOrder);
}

void PlainSyncSend(PlainSync& m, PlainOut& out, uint32_t) {
  m.objectId = 0x1500000100000007ull;
  m.values = kSync;
  out.length = 0;
  out.VarUInt(92);
  out.Optionals(m.values, kSyncOrder);
  out.Little(m.objectId);
  out.Present(m.values, kSyncOrder);
}

// Runs the plain send after checking its bytes against the sender's own.
template <class Message, class PlainSend>
void PlainBench(benchmark::State& state, const Bytes& expected, PlainSend send) {
  Message m;
  PlainOut out;
  send(m, out, 1u);
  if (Bytes(out.buffer.begin(), out.buffer.begin() + long(out.length)) != expected) {
    state.SkipWithError("the plain send's bytes differ from the sender's");
    return;
  }
  size_t sent = 0;
  uint32_t t = 0;
  for (auto _ : state) {
    send(m, out, ++t);
    benchmark::DoNotOptimize(out.buffer.data());
    benchmark::ClobberMemory();
    sent += out.length;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetBytesProcessed(int64_t(sent));
}

auto PoseReport = [](battle::RequestSender& s, uint32_t t) { s.SendPoseReport(t * 125, kPose); };
auto ObjectSync = [](battle::RequestSender& s, uint32_t) { s.SendMessage92(0x1500000100000007ull, kSync); };

void PoseReportSend(benchmark::State& state) { SendBench(state, PoseReport); }
void PoseReportSend_Baseline(benchmark::State& state) {
  PlainBench<PlainPose>(state, OneSend(PoseReport), PlainPoseSend);
}
void ObjectSyncSend(benchmark::State& state) { SendBench(state, ObjectSync); }
void ObjectSyncSend_Baseline(benchmark::State& state) {
  PlainBench<PlainSync>(state, OneSend(ObjectSync), PlainSyncSend);
}
// The same sync as a new message made, filled, encoded and dropped per send.
void ObjectSyncSend_FreshMessage(benchmark::State& state) {
  EncodingChannels channels;
  for (auto _ : state) {
    auto m = std::make_unique<net::BattleMessage92>();
    m->Data.ObjectId = 0x1500000100000007ull;
    m->Data.Field2 = net::NetF32(*kSync[0]);
    m->Data.Field3 = net::NetF32(*kSync[1]);
    m->Data.Field4 = net::NetF32(*kSync[2]);
    m->Data.Field7 = net::NetF32(*kSync[4]);
    m->Data.Field8 = net::NetF32(*kSync[6]);
    channels.Send(2, *m);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetBytesProcessed(int64_t(channels.sent));
}

BENCHMARK(PoseReportSend_Baseline);
BENCHMARK(PoseReportSend);
BENCHMARK(ObjectSyncSend_Baseline);
BENCHMARK(ObjectSyncSend);
BENCHMARK(ObjectSyncSend_FreshMessage);

// Ten players' pose relay (2) and state relay (4), bodies back to back.
constexpr int kPlayers = 10;

const Bytes& RelayBurst() {
  static const Bytes bytes = [] {
    net::NetWriter w;
    for (int p = 0; p < kPlayers; ++p) {
      net::BattleMessage2 pose;
      pose.Data.PlayerId = uint8_t(p);
      pose.Data.PoseComponents.Field1 = net::NetF32(float(p));
      pose.Data.PoseComponents.Field3 = net::NetF32(2.0f);
      pose.Data.PoseComponents.Field4 = net::NetF32(float(p));
      pose.Write(w);
      net::BattleMessage4 report;
      report.Data.PlayerId = uint8_t(p);
      report.Data.CharacterPositions.Field1 = net::NetVector3{float(p), 0, 1};
      report.Data.ReportKind = 2;
      report.Write(w);
    }
    return w.CopyBytes();
  }();
  return bytes;
}

void RelayCount(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kPlayers * 2);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(RelayBurst().size()));
}

void RelayBurstDecode(benchmark::State& state) {
  const Bytes& bytes = RelayBurst();
  const size_t slice = size_t(state.range(0));
  net::NetByteQueue queue;
  net::CoroutineDecoder decoder;
  for (auto _ : state) {
    size_t at = 0;
    auto run = [&](net::NetReader reader) {
      decoder.Start(reader, queue);
      while (decoder.Step() == net::CoroutineDecoder::Outcome::NeedMoreBytes) {
        const size_t n = std::min(slice, bytes.size() - at);
        queue.Append(bytes.data() + at, n);
        at += n;
      }
    };
    for (int p = 0; p < kPlayers; ++p) {
      net::BattleMessage2 pose;
      net::BattleMessage4 report;
      run(pose.CreateReader());
      run(report.CreateReader());
      benchmark::DoNotOptimize(report.Data);
    }
  }
  RelayCount(state);
}

// The plain form of reading a burst that arrives in slices: gather the
// slices into one buffer, then read the messages from it directly.
void RelayBurstDecode_Baseline(benchmark::State& state) {
  const Bytes& bytes = RelayBurst();
  const size_t slice = size_t(state.range(0));
  Bytes gathered;
  gathered.reserve(bytes.size());
  for (auto _ : state) {
    gathered.clear();
    for (size_t at = 0; at < bytes.size(); at += slice) {
      const size_t n = std::min(slice, bytes.size() - at);
      gathered.insert(gathered.end(), bytes.data() + at, bytes.data() + at + n);
    }
    benchmark::DoNotOptimize(gathered.data());
    net::DirectReader r(gathered);
    for (int p = 0; p < kPlayers; ++p) {
      net::BattleMessage2 pose;
      net::BattleMessage4 report;
      pose.ReadDirect(r);
      report.ReadDirect(r);
      benchmark::DoNotOptimize(report.Data);
    }
  }
  RelayCount(state);
}

BENCHMARK(RelayBurstDecode_Baseline)->Arg(1)->Arg(1460);
BENCHMARK(RelayBurstDecode)->Arg(1)->Arg(1460);

}  // namespace

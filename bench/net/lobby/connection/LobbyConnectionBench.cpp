// Lobby request and response round trips over loopback through the whole
// stack (encode, pack, frame, socket, cut, unpack, decode, dispatch) beside
// the same frame bytes sent and answered over a plain Asio socket pair. The
// baseline's answering side decodes each request and encodes its answer as
// the test peer does, so the peer's codec is in both figures and the ratio
// is the client's stack alone.
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <chrono>
#include <thread>

#include "core/EventMessenger.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyProtocolRegistry.h"
#include "net/lobby/ZeroPacker.h"
#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"

namespace kestrel::net {
namespace {

using asio::ip::tcp;

constexpr int kRoundTrips = 10000;

void FillAsk(Lobby143Request& ask) { ask.SetField0("a request of typical size: name=player-0042 region=eu"); }

std::unique_ptr<Lobby143Response> Answer() {
  auto answer = std::make_unique<Lobby143Response>();
  answer->SetField0(1234567);
  return answer;
}

void LobbyRoundTrip_Baseline(benchmark::State& state) {
  // The frames the full stack exchanges, byte for byte.
  Lobby143Request ask;
  FillAsk(ask);
  const std::vector<uint8_t> request = peers::LobbyPeer::Frame(143, 12, &ask);
  const std::vector<uint8_t> response = peers::LobbyPeer::Frame(143, 12, Answer().get());

  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  tcp::socket client(io);
  client.connect(acceptor.local_endpoint());
  client.set_option(tcp::no_delay(true));
  tcp::socket server = acceptor.accept();
  server.set_option(tcp::no_delay(true));
  std::thread answering([&] {
    std::vector<uint8_t> in(request.size());
    const auto& table = LobbyProtocolRegistry::Instance().Table();
    asio::error_code ec;
    while (asio::read(server, asio::buffer(in), ec) == in.size() && !ec) {
      // The peer's work per request: unpack, header, body, then the framed answer.
      ZeroPacker packer;
      std::vector<uint8_t> bytes = packer.Unpack(std::span<const uint8_t>(in).subspan(2));
      LobbyRecord248 header;
      const int offset = header.DecodeFrom(bytes, static_cast<int>(bytes.size()), 0);
      std::unique_ptr<TaggedMessage> none;
      std::unique_ptr<TaggedMessage> body =
          table.DecodeRequest(static_cast<int>(header.GetField0()), none, bytes, offset);
      benchmark::DoNotOptimize(body.get());
      const std::vector<uint8_t> answer =
          peers::LobbyPeer::Frame(static_cast<int>(header.GetField0()), header.GetField1(), Answer().get());
      asio::write(server, asio::buffer(answer), ec);
      if (ec) break;
    }
  });
  // The client's side polls as the connection manager's update does, rather
  // than sleeping in a blocking read: a wake-up per answer would put the
  // scheduler's latency in the baseline only.
  client.non_blocking(true);
  std::vector<uint8_t> back(response.size());
  auto spin = [&state](auto&& step, size_t size) {
    asio::error_code ec;
    const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (size_t done = 0; done < size;) {
      done += step(done, ec);
      if (ec && ec != asio::error::would_block) {
        state.SkipWithError("the baseline's socket failed");
        return false;
      }
      if (ec && std::chrono::steady_clock::now() > wait) {
        state.SkipWithError("the baseline's answer did not come within 5 s");
        return false;
      }
    }
    return true;
  };
  for (auto _ : state) {
    if (!spin([&](size_t done, asio::error_code& ec) {
          return client.write_some(asio::buffer(request.data() + done, request.size() - done), ec);
        }, request.size()) ||
        !spin([&](size_t done, asio::error_code& ec) {
          return client.read_some(asio::buffer(back.data() + done, back.size() - done), ec);
        }, back.size())) {
      break;
    }
    benchmark::DoNotOptimize(back.data());
  }
  client.non_blocking(false);
  client.shutdown(tcp::socket::shutdown_both);
  answering.join();
}
BENCHMARK(LobbyRoundTrip_Baseline)->Iterations(kRoundTrips)->UseRealTime();

void LobbyRoundTrip(benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  LobbyConnectionManager::SetTimeSource(
      [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); });
  auto& mgr = LobbyConnectionManager::GetInstance();
  mgr.Init();
  peers::LobbyPeer peer;
  peer.SetResponder(143, [](const peers::LobbyPeer::Request&) { return Answer(); });
  const int port = peer.Start();
  int answers = 0;
  Callback<TaggedMessage*> count([&answers](TaggedMessage*) { ++answers; });
  EventMessenger::AddListener<TaggedMessage*>(143, count);
  mgr.Connect("127.0.0.1", port);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!mgr.IsConnected() && std::chrono::steady_clock::now() < deadline) mgr.Update();
  if (!mgr.IsConnected()) state.SkipWithError("the lobby peer did not accept the connection");
  Lobby143Request ask;
  FillAsk(ask);
  for (auto _ : state) {
    if (!mgr.IsConnected()) break;
    const int before = answers;
    mgr.SendNow(143, &ask);
    // A lost answer ends the run with an error rather than spinning for ever.
    const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (answers == before && std::chrono::steady_clock::now() < wait) mgr.Update();
    if (answers == before) {
      state.SkipWithError("the lobby peer did not answer within 5 s");
      break;
    }
  }
  EventMessenger::RemoveListener<TaggedMessage*>(143, count);
  mgr.Release();
  peer.Stop();
  LobbyConnectionManager::SetTimeSource(nullptr);
}
BENCHMARK(LobbyRoundTrip)->Iterations(kRoundTrips)->UseRealTime();

}  // namespace
}  // namespace kestrel::net

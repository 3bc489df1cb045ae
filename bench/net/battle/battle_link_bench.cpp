// Enciphered battle traffic over loopback: the client sends a burst of
// messages, the battle peer reads each and sends it back, and the client
// reads them all. Beside it, the same bytes written and echoed over a raw
// Asio socket pair, with no codec, cipher or event queue.
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <atomic>
#include <thread>
#include <vector>

#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "peers/BattlePeer.h"

namespace {

using namespace kestrel::net;
using kestrel::peers::BattlePeer;

constexpr int kBurst = 100;

BattleMessage2032 Sample() {
  BattleMessage2032 m;
  m.Data.Field1 = "a short report of about forty bytes, ok";
  return m;
}

void BattleLinkEcho(benchmark::State& state) {
  BattlePeer peer;
  // Set before the peer starts, so the first message already finds its responder. It returns the
  // received message itself as the only reply.
  peer.SetResponder(2032, [](const BattlePeer::Received& r) {
    return std::vector<std::shared_ptr<IBattleMessage>>{r.message};
  });
  peer.Start(BattlePeer::Mode::Enciphered);
  auto registry = std::make_shared<BattleMessageRegistry>();
  // A plain int, declared before the client whose handler refers to it; the loops below expect it
  // to change during Update on this thread.
  int received = 0;
  registry->Add<BattleMessage2032>(nullptr, [&](BattleSocketClient&, BattleMessage2032&) { ++received; });
  BattleSocketClient client(registry);
  // Connecting and getting ready happen before the timed loop, so only the bursts are measured.
  bool ready = false;
  client.OnReady = [&] { ready = true; };
  client.Connect("127.0.0.1", peer.Port());
  while (!ready) client.Update();
  const BattleMessage2032 m = Sample();
  for (auto _ : state) {
    received = 0;
    for (int i = 0; i < kBurst; ++i) client.SendMessage(m);
    while (received < kBurst) client.Update();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBurst);
}

void BattleLinkEcho_Baseline(benchmark::State& state) {
  using asio::ip::tcp;
  asio::io_context io;
  // Port 0 lets the system choose a free port, which the client then reads from the acceptor.
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  tcp::socket client(io), server(io);
  client.connect(acceptor.local_endpoint());
  acceptor.accept(server);
  // Without this, small writes could be held back to be merged, and the delay would be measured
  // instead of the echo.
  client.set_option(tcp::no_delay(true));
  server.set_option(tcp::no_delay(true));
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    std::vector<uint8_t> buf(8192);
    asio::error_code ec;
    while (!stop) {
      const size_t n = server.read_some(asio::buffer(buf), ec);
      if (ec) return;
      asio::write(server, asio::buffer(buf.data(), n), ec);
    }
  });
  NetWriter w;
  w.WriteVarUInt(BattleMessage2032::MessageId);
  Sample().Write(w);
  // Message id, then body, encoded once: the loop sends ready bytes.
  const std::vector<uint8_t> bytes = w.CopyBytes();
  std::vector<uint8_t> in(8192);
  for (auto _ : state) {
    for (int i = 0; i < kBurst; ++i) asio::write(client, asio::buffer(bytes));
    // Reads need not end at message boundaries, so the burst is counted in bytes.
    size_t got = 0;
    while (got < bytes.size() * kBurst) got += client.read_some(asio::buffer(in));
  }
  stop = true;
  asio::error_code ignored;
  // The flag alone cannot wake a thread blocked in a read; the shutdown ends that read with an
  // error, and the join can then return.
  client.shutdown(tcp::socket::shutdown_both, ignored);
  echo.join();
  state.SetItemsProcessed(int64_t(state.iterations()) * kBurst);
}

// Wall time, because much of the work runs on other threads, which the main thread's CPU time
// would miss.
BENCHMARK(BattleLinkEcho_Baseline)->UseRealTime();
BENCHMARK(BattleLinkEcho)->UseRealTime();

}  // namespace

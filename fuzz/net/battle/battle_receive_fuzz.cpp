// The receive side of a battle connection over arbitrary bytes cut at
// arbitrary points (the first byte seeds the cuts): mode byte, server key,
// then the parse against a registry that knows every catalogue message. It
// must never crash, never post after it stopped, and post ready at most once.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/battle/messages/catalog.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/BattleReceiver.h"

namespace {

using namespace kestrel::net;

class CatalogHandler final : public IMessageHandler {
 public:
  explicit CatalogHandler(const BattleMessageInfo& info) : info_(info) {}
  std::unique_ptr<IBattleMessage> CreateMessage() const override { return info_.create(); }
  void Invoke(BattleSocketClient&, IBattleMessage&) const override {}

 private:
  const BattleMessageInfo& info_;
};

std::shared_ptr<BattleMessageRegistry> Registry() {
  static std::shared_ptr<BattleMessageRegistry> registry = [] {
    auto r = std::make_shared<BattleMessageRegistry>();
    for (const BattleMessageInfo& info : BattleMessageTypes()) {
      r->Add(info.id, nullptr, std::make_shared<CatalogHandler>(info));
    }
    return r;
  }();
  return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint32_t seed = data[0] | 1u;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  auto link = std::make_shared<ClientLink>([] { return int64_t{0}; });
  BattleReceiver receiver(link, Registry(), BattleLinkSettings());
  size_t at = 0;
  bool stopped = false;
  while (at < bytes.size() && !stopped) {
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(1 + (seed >> 16) % 300, bytes.size() - at);
    const BattleReceiver::Result r = receiver.OnReceived(bytes.data() + at, n);
    at += n;
    if (r.sendKey && !receiver.OnKeySent(true)) stopped = true;
    if (!r.receiveMore && !r.sendKey) stopped = true;
  }
  int ready = 0;
  bool ended = false;
  ClientEvent e;
  while (link->Take(e)) {
    if (ended) std::abort();  // nothing after a close or an unregistered id
    if (e.kind == ClientEvent::Ready) ++ready;
    if (e.kind == ClientEvent::Message && !e.message) std::abort();
    if (e.kind == ClientEvent::Closed || e.kind == ClientEvent::UnregisteredId) ended = true;
  }
  if (ready > 1) std::abort();
  return 0;
}

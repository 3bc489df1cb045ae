// The lobby peer's answers to the client's list of the player's new items and
// to request 115 (whose answer the client keeps a callback for).
#include <memory>

#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"

namespace kestrel::peers {

void LobbyPeer::EnableNewItems(const NewItemsScript& script) {
  SetResponder(114, [script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* asked = dynamic_cast<net::Lobby114Request*>(request.body.get());
    if (!asked || asked->GetField0() != script.kind) return nullptr;
    auto reply = std::make_unique<net::Lobby114Response>();
    reply->SetField0(0);
    reply->SetField1(script.kind);
    reply->SetField2(script.entries);
    return reply;
  });
}

void LobbyPeer::EnableRequest115() {
  SetResponder(115, [](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* asked = dynamic_cast<net::Lobby115Request*>(request.body.get());
    if (!asked) return nullptr;
    auto reply = std::make_unique<net::Lobby115Response>();
    reply->SetField0(0);
    reply->SetField1(asked->GetField0());
    reply->SetField2(asked->GetField2());
    return reply;
  });
}

}  // namespace kestrel::peers

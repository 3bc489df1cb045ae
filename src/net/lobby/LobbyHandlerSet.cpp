#include "net/lobby/LobbyHandlerSet.h"

#include "core/EventMessenger.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

LobbyHandlerSet::LobbyHandlerSet(std::vector<int> tags) : tags_(std::move(tags)) {}

LobbyHandlerSet::~LobbyHandlerSet() = default;

void LobbyHandlerSet::AddLobbyHandlers() {
  // Whatever an earlier attach left (also after the messenger was emptied) goes first.
  LobbyHandlerSet::RemoveLobbyHandlers();
  attached_ = true;
  for (int tag : tags_) {
    Callback<TaggedMessage*> handler([this, tag](TaggedMessage* message) {
      if (message) OnLobbyMessage(tag, *message);
    });
    EventMessenger::AddListener<TaggedMessage*>(tag, handler);
    handlers_.emplace_back(tag, std::move(handler));
  }
}

void LobbyHandlerSet::RemoveLobbyHandlers() {
  for (const auto& [tag, handler] : handlers_) EventMessenger::RemoveListener<TaggedMessage*>(tag, handler);
  handlers_.clear();
  attached_ = false;
}

int LobbyHandlerSet::ReceivedCount(int tag) const {
  auto it = received_.find(tag);
  return it == received_.end() ? 0 : it->second;
}

void LobbyHandlerSet::ForgetKept() {
  lastTag_ = 0;
  lastType_.clear();
  lastBody_.clear();
}

void LobbyHandlerSet::OnLobbyMessage(int tag, TaggedMessage& message) { Keep(tag, message); }

void LobbyHandlerSet::Keep(int tag, TaggedMessage& message) {
  ++received_[tag];
  lastTag_ = tag;
  lastType_ = LobbyMessageFactory::NameOf(message);
  lastBody_ = message.EncodeToBytes();
}

}  // namespace kestrel::net

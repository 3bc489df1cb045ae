/*
 * Subscribes one callback per tag to EventMessenger and stores each in handlers_, so that
 * detaching can hand the same one back. An incoming message is counted, then passed to the virtual
 * OnLobbyMessage, which by default copies it through Keep. Each attach appends a block of
 * tags_.size() handlers, and detaching cuts from the end.
 */
#include "net/lobby/LobbyHandlerSet.h"

#include "core/EventMessenger.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

LobbyHandlerSet::LobbyHandlerSet(std::vector<int> tags, Attach attach) : tags_(std::move(tags)), attach_(attach) {}

LobbyHandlerSet::~LobbyHandlerSet() = default;

// The qualified call skips a subclass's override, so re-attaching takes off only the tag handlers.
void LobbyHandlerSet::AddLobbyHandlers() {
  // Whatever an earlier attach left (also after the messenger was emptied) goes first.
  if (attach_ == Attach::Once) LobbyHandlerSet::RemoveLobbyHandlers();
  attached_ = true;
  for (int tag : tags_) {
    Callback<TaggedMessage*> handler([this, tag](TaggedMessage* message) {
      if (!message) return;
      // Counted first, so an override of OnLobbyMessage finds the current message already in
      // ReceivedCount.
      ++received_[tag];
      OnLobbyMessage(tag, *message);
    });
    EventMessenger::AddListener<TaggedMessage*>(tag, handler);
    handlers_.emplace_back(tag, std::move(handler));
  }
}

void LobbyHandlerSet::RemoveLobbyHandlers() {
  // Once: all there is; Repeat: the last attach's handlers.
  const size_t keep = attach_ == Attach::Repeat && handlers_.size() >= tags_.size() ? handlers_.size() - tags_.size() : 0;
  // With two tags attached twice in Repeat mode, handlers_ holds four and keep is 2, so entries 2
  // and 3 go.
  for (size_t i = keep; i < handlers_.size(); ++i) {
    EventMessenger::RemoveListener<TaggedMessage*>(handlers_[i].first, handlers_[i].second);
  }
  handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(keep), handlers_.end());
  attached_ = !handlers_.empty();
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
  lastTag_ = tag;
  lastType_ = LobbyMessageFactory::NameOf(message);
  lastBody_ = message.EncodeToBytes();
}

}  // namespace kestrel::net

#pragma once
// The lobby handlers of one session manager as one set: AddLobbyHandlers puts
// one listener per listed tag on the EventMessenger, RemoveLobbyHandlers takes
// exactly those off again. Attaching again first takes off what the last
// attach added, so a tag never holds a manager's handler twice; a set made
// with Attach::Repeat instead listens once more per attach, and each detach
// takes the last attach off.
//
// By default a received message is kept: its tag, type name and encoded body
// (the object itself goes back to the receive pool after the broadcast). A
// manager that acts on its messages overrides OnLobbyMessage. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Callback.h"

namespace kestrel::net {

class TaggedMessage;

class LobbyHandlerSet {
 public:
  enum class Attach { Once, Repeat };
  explicit LobbyHandlerSet(std::vector<int> tags, Attach attach = Attach::Once);
  virtual ~LobbyHandlerSet();
  LobbyHandlerSet(const LobbyHandlerSet&) = delete;
  LobbyHandlerSet& operator=(const LobbyHandlerSet&) = delete;

  /// Managers with listeners of their own beyond the tags extend both.
  virtual void AddLobbyHandlers();
  virtual void RemoveLobbyHandlers();
  bool Attached() const { return attached_; }
  const std::vector<int>& Tags() const { return tags_; }

  /// The last message kept: tag 0 before any.
  int LastTag() const { return lastTag_; }
  const std::string& LastTypeName() const { return lastType_; }
  const std::vector<uint8_t>& LastBody() const { return lastBody_; }
  /// Messages received under the tag since construction.
  int ReceivedCount(int tag) const;
  /// Drops the kept message (the counts stay).
  void ForgetKept();

 protected:
  /// Called for every message under one of the tags; keeps it by default.
  virtual void OnLobbyMessage(int tag, TaggedMessage& message);
  void Keep(int tag, TaggedMessage& message);

 private:
  std::vector<int> tags_;
  Attach attach_;
  std::vector<std::pair<int, Callback<TaggedMessage*>>> handlers_;
  bool attached_ = false;
  int lastTag_ = 0;
  std::string lastType_;
  std::vector<uint8_t> lastBody_;
  std::map<int, int> received_;
};

}  // namespace kestrel::net

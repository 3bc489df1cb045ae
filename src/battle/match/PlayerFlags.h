#pragma once
// The player's named values from the sign-in record, kept so that the scripts
// and the interface can read one by name and hear when one changes (event
// 10004 with the name and the new value). The server confirms each later
// change with an answer to request 111, which PlayerFlagListener applies; it
// also hands the result code of request 143 to the scripts. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::net {
class Lobby103Response;
}

namespace kestrel::battle {

class PlayerFlagTable final : public Singleton<PlayerFlagTable> {
 public:
  /// The change event's id (the name, then the value).
  static int ChangedEvent();

  /// Sets every value of the record's list; names not in it keep their values.
  /// A missing answer, record or list changes nothing.
  void LoadFromSignIn(const net::Lobby103Response* message);

  /// Stores the value and raises the change event, unless the name is empty
  /// or already holds that value.
  static void Set(const std::string& name, int64_t value);
  /// -1 when the name is absent (a stored -1 reads the same).
  static int64_t Get(const std::string& name);
  static bool IsLoaded();
  static void Reset();

  const std::map<std::string, int64_t>& Values() const { return values_; }

 private:
  friend class Singleton<PlayerFlagTable>;
  PlayerFlagTable() = default;
  std::map<std::string, int64_t> values_;
  bool loaded_ = false;
};

/// The lobby answers to requests 143 and 111.
class PlayerFlagListener final : public Singleton<PlayerFlagListener>, public net::LobbyHandlerSet {
 public:
  /// The script event that carries the result code of request 143.
  static constexpr const char* kResultEventName = "PLAYER_FLAG_RESULT";

  void AddListeners() { AddLobbyHandlers(); }
  void RemoveListeners() { RemoveLobbyHandlers(); }

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<PlayerFlagListener>;
  PlayerFlagListener();
  void OnMessage111(net::TaggedMessage& message);
  void OnMessage143(net::TaggedMessage& message);
};

}  // namespace kestrel::battle

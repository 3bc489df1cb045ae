#pragma once
// What the scripts get of a lobby push instead of the protocol message: one
// small data object per push kind, its fields copied one by one from the
// message's fields (named here after the tags they come from). The push hub
// converts arriving pushes; the scripts may make and convert payloads too.
// The player lists of 1004 and 1005 also go into the player info cache.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::net {
class Lobby1004Request;
class Lobby1005Request;
class Lobby1007Request;
class Lobby1008Request;
class Lobby1010Request;
class Lobby1027Request;
class Lobby1029Request;
class Lobby1033Request;
class Lobby1035Request;
class Lobby1037Request;
class Lobby1059Request;
class Lobby118Response;
class LobbyRecord112;
struct BattleData1;
}  // namespace kestrel::net

namespace kestrel::battle {

/// One player entry of a lobby player list.
struct PlayerSummary {
  static std::shared_ptr<PlayerSummary> FromRecord(const net::LobbyRecord112& record);
  /// Stores the record's player in the player info cache.
  static void CacheRecord(const net::LobbyRecord112& record);
  int64_t Id = 0;        // tag 0
  std::string Name;      // tag 1
  int64_t Field4 = 0;
  int64_t Field5 = 0;
  int64_t Field3 = 0;
  std::string Field7;
  int64_t Field2 = 0;
};

/// A data object of two integers.
struct PayloadPair {
  int64_t First = 0;
  int64_t Second = 0;
};

struct LobbyPayload1029 {
  struct Fields {
    int64_t Field2 = 0;
    std::string Field3;
  };
  static std::shared_ptr<LobbyPayload1029> FromMessage(const net::Lobby1029Request& message);
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

/// Push 1011 has no fields.
struct LobbyPayload1011 {
  struct Fields {};
  static std::shared_ptr<LobbyPayload1011> FromMessage();
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

/// First = tag 0, Second = tag 1.
struct LobbyPayload1010 {
  static std::shared_ptr<LobbyPayload1010> FromMessage(const net::Lobby1010Request& message);
  std::shared_ptr<PayloadPair> Data = std::make_shared<PayloadPair>();
};

/// First = tag 1, Second = tag 0.
struct LobbyPayload1037 {
  static std::shared_ptr<LobbyPayload1037> FromMessage(const net::Lobby1037Request& message);
  std::shared_ptr<PayloadPair> Data = std::make_shared<PayloadPair>();
};

/// First = the battle player record's byte (its second field), Second = its fourth field.
struct PlayerRecordPayload {
  static std::shared_ptr<PlayerRecordPayload> FromMessage(const net::BattleData1& record);
  std::shared_ptr<PayloadPair> Data = std::make_shared<PayloadPair>();
};

struct LobbyPayload1027 {
  struct Fields {
    /// Tag 0 is 0.
    bool Flag = false;
  };
  static std::shared_ptr<LobbyPayload1027> FromMessage(const net::Lobby1027Request& message);
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

/// First = tag 0, Second = tag 1.
struct LobbyPayload1033 {
  static std::shared_ptr<LobbyPayload1033> FromMessage(const net::Lobby1033Request& message);
  std::shared_ptr<PayloadPair> Data = std::make_shared<PayloadPair>();
};

/// The first two entries of the list; a missing one stays null.
struct LobbyPayload1059 {
  struct Entry {
    int64_t Field0 = 0;
    int64_t Field2 = 0;
    int64_t Field1 = 0;
  };
  static std::shared_ptr<LobbyPayload1059> FromMessage(const net::Lobby1059Request& message);
  std::shared_ptr<Entry> First;
  std::shared_ptr<Entry> Second;
};

struct LobbyPayload1035 {
  struct Fields {
    std::string Text;
  };
  static std::shared_ptr<LobbyPayload1035> FromMessage(const net::Lobby1035Request& message);
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

struct LobbyPayload118 {
  struct Fields {
    int64_t Field0 = 0;
    int64_t Field1 = 0;
    int64_t Field2 = 0;
  };
  static std::shared_ptr<LobbyPayload118> FromMessage(const net::Lobby118Response& message);
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

/// The players in list order; no list gives an empty one.
struct LobbyPayload1004 {
  struct Fields {
    int64_t Field0 = 0;
    int64_t Field1 = 0;
    int64_t Field4 = 0;
    int64_t Field5 = 0;
    std::vector<std::shared_ptr<PlayerSummary>> Players;
  };
  static std::shared_ptr<LobbyPayload1004> FromMessage(const net::Lobby1004Request& message);
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

struct LobbyPayload1008 {
  struct Fields {
    int64_t Field0 = 0;
  };
  static std::shared_ptr<LobbyPayload1008> FromMessage(const net::Lobby1008Request& message);
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

/// One player; a push without one leaves the empty summary.
struct LobbyPayload1005 {
  struct Fields {
    std::shared_ptr<PlayerSummary> Player = std::make_shared<PlayerSummary>();
  };
  static std::shared_ptr<LobbyPayload1005> FromMessage(const net::Lobby1005Request& message);
  std::shared_ptr<Fields> Data = std::make_shared<Fields>();
};

/// First = tag 0, Second = tag 1.
struct LobbyPayload1007 {
  static std::shared_ptr<LobbyPayload1007> FromMessage(const net::Lobby1007Request& message);
  std::shared_ptr<PayloadPair> Data = std::make_shared<PayloadPair>();
};

}  // namespace kestrel::battle

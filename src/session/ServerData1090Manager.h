#pragma once
// The player's server-driven activities as the lobby lists them (tags 1097
// and 1114): the entries in arrival order, and each entry's members (its
// reward slots) as a group under the entry's config key. The scripts ask for
// the whole list (1090) and claim a member (1091), and keep three values of
// their own here. The answers of tags 1091, 1093 and 1095 are kept as they
// come; the activity rules built on them are the scripts'.
//
// Attaching twice listens twice, and one detach takes one attach off, as the
// scripts expect of this manager.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"
#include "script/LuaValue.h"

namespace kestrel::net {
class LobbyRecord098;
}

namespace kestrel::session {

class ServerData1090Manager final : public Singleton<ServerData1090Manager>, public net::LobbyHandlerSet {
 public:
  /// One member of an entry (a reward slot): its id and the three values the server gives it.
  struct Member {
    int32_t id = 0;
    int64_t state = 0;
    int64_t flag = 0;
    int64_t extra = 0;
  };
  struct Entry {
    int32_t id = 0;
    bool flag = false;
    std::vector<Member> members;
  };
  struct Group {
    std::vector<Member> members;
  };

  /// Asks for the whole list (tag 1090), queued until the lobby can send.
  void RequestAll();
  /// Tag 1091 with the two values, queued until the lobby can send.
  void Request1091(int a, int b);
  void ClearReceived() { received_ = false; }
  bool Received() const { return received_; }

  /// The first entry with the id, in arrival order; null when none.
  const Entry* FindEntry(int id) const;
  /// The first member with the id in the group of the config row's key; null
  /// (logged) when the row or the table is missing, null when the group or
  /// the member is.
  const Member* FindInGroup(int configId, int id) const;
  /// A full list (tag 1097) replaces entries and groups; any other message is ignored.
  void OnListMessage(net::TaggedMessage& message);

  const std::vector<Entry>& Entries() const { return entries_; }
  size_t GroupCount() const { return groups_.size(); }

  int GetHeldIndex() const { return heldIndex_; }
  void SetHeldIndex(int value) { heldIndex_ = value; }
  int GetHeldNumber() const { return heldNumber_; }
  void SetHeldNumber(int value) { heldNumber_ = value; }
  const script::LuaValue& GetHeldObject() const { return heldObject_; }
  void SetHeldObject(script::LuaValue value) { heldObject_ = std::move(value); }

  /// Back to a new session: no entries, nothing received (the script values stay).
  void Reset();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<ServerData1090Manager>;
  ServerData1090Manager();
  void Add(const net::LobbyRecord098& record);
  void RemoveEntry(int32_t id);

  int heldIndex_ = -1;
  int heldNumber_ = 0;
  script::LuaValue heldObject_;
  bool received_ = false;
  std::vector<Entry> entries_;
  std::map<int32_t, Group> groups_;
};

}  // namespace kestrel::session

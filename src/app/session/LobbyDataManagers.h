#pragma once
// The lobby-data managers of the application layer that the game application
// hub attaches, in their least form: each listens to its lobby tags and keeps
// what arrives (LobbyHandlerSet): the party requests and the contact list.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "app/session/LobbyLatency.h"
#include "app/session/Ranking.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::net {
class LobbyRecord233;
}

namespace kestrel::app {

/// The party and group requests the scripts send, and the eight answers and
/// pushes that update the party slots and the confirm roster or show hints.
/// A message of another type than its tag's is logged and ignored.
class PartyRequests final : public Singleton<PartyRequests>, public net::LobbyHandlerSet {
 public:
  static constexpr int kInviteHint = 405;
  static constexpr int kLeftHint = 401;

  /// 404 with the own slot's ready flag inverted.
  void ToggleReady();
  /// 401 with the selected region and kind 1 or 2.
  void SendKind1();
  void SendKind2();
  void Send403();
  /// Answers one waiting request: it leaves the pending list, the wait view opens, then 304 (id, answer != 0).
  void Send304(int32_t id, int answer);
  /// 304 (id, false) for every waiting request in order, then the list is emptied.
  void Send304ForAll();
  void Send402(int64_t a, int64_t b);
  /// Opens the wait view, then 409.
  void Send409();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<PartyRequests>;
  PartyRequests() : LobbyHandlerSet({404, 402, 302, 413, 414, 415, 416, 420}) {}
};

/// The player's contact entries as the lobby sends them: a paged full list
/// (505), then status changes (502), removals (510, 506), marks (511) and
/// additions (503). The unanswered entries of kinds 1 and 2 are counted into
/// two badges after every change, and the scripts hear each change through
/// the callbacks they set.
class ContactList final : public Singleton<ContactList>, public net::LobbyHandlerSet {
 public:
  static constexpr const char* kBadgeRoot = "Contacts";
  static constexpr const char* kBadgeKind1 = "Contacts.Kind1";
  static constexpr const char* kBadgeKind2 = "Contacts.Kind2";
  using Entry = std::shared_ptr<net::LobbyRecord233>;

  /// Empties the lists and registers the badges, then listens.
  void AddLobbyHandlers() override;
  void RemoveLobbyHandlers() override;
  void Clear();
  /// The first entry with the id, or null.
  Entry Find(int64_t id) const;
  /// Counts the unanswered entries of kinds 1 and 2 into their badges.
  void Recount();
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<int64_t>& MarkedIds() const { return marked_; }

  std::function<void()> onListReplaced;
  std::function<void(int64_t, int)> onEntryChanged;
  std::function<void(const std::vector<int64_t>&)> onIdsMarked;
  std::function<void()> onEntriesRemoved;
  std::function<void(int64_t)> onEntryAdded;
  std::function<void(int64_t)> onEntryRemoved;

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<ContactList>;
  ContactList() : LobbyHandlerSet({505, 502, 510, 511, 503, 506}) {}
  void RemoveLast(int64_t id);
  std::vector<Entry> entries_;
  std::vector<int64_t> marked_;
  std::vector<Entry> pages_;
};

}  // namespace kestrel::app

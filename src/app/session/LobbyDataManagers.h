#pragma once
// The lobby-data managers of the application layer that the game application
// hub attaches, in their least form: each listens to its lobby tags and keeps
// what arrives (LobbyHandlerSet). Their own behaviour (latency, ranking pages,
// party requests, contacts, layout files, reminders) comes with the lobby data
// managers.

#include "core/Callback.h"
#include "core/Singleton.h"
#include "app/session/LobbyLatency.h"
#include "app/session/Ranking.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::app {

/// Party pushes and replies: tags 404, 402, 302, 413, 414, 415, 416 and 420.
class PartyRequests final : public Singleton<PartyRequests>, public net::LobbyHandlerSet {
 private:
  friend class Singleton<PartyRequests>;
  PartyRequests() : LobbyHandlerSet({404, 402, 302, 413, 414, 415, 416, 420}) {}
};

/// The contact list: tags 505, 502, 510, 511, 503 and 506; its lists are
/// emptied and its three counter entries marked when it attaches and releases.
class ContactList final : public Singleton<ContactList>, public net::LobbyHandlerSet {
 public:
  static constexpr int kCounterEntries[] = {502, 505, 510};
  void AddLobbyHandlers() override;
  void RemoveLobbyHandlers() override;
  void ClearLists();
  int ClearCount() const { return clears_; }

 private:
  friend class Singleton<ContactList>;
  ContactList() : LobbyHandlerSet({505, 502, 510, 511, 503, 506}) {}
  int clears_ = 0;
};

/// Layout files follow the layout event (entry 75).
class LayoutFiles final : public Singleton<LayoutFiles> {
 public:
  void Add();
  void Remove();
  int EventsSeen() const { return seen_; }

 private:
  friend class Singleton<LayoutFiles>;
  LayoutFiles();
  Callback<int> handler_;
  int seen_ = 0;
};

/// Local reminders: tag 101 arms its start countdown.
class NotificationScheduler final : public Singleton<NotificationScheduler>, public net::LobbyHandlerSet {
 public:
  static constexpr int kStartCountdown = 2;
  void AddLobbyHandlers() override;
  int Countdown() const { return countdown_; }

 private:
  friend class Singleton<NotificationScheduler>;
  NotificationScheduler() : LobbyHandlerSet({101}) {}
  int countdown_ = 0;
};

}  // namespace kestrel::app

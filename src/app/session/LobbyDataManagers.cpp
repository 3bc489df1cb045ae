#include "app/session/LobbyDataManagers.h"

#include <algorithm>
#include <iterator>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/lobby.gen.h"
#include "script/ScriptDataManagers.h"

namespace kestrel::app {

namespace {
constexpr int kLayoutEvent = 75;
}

void ContactList::Clear() {
  entries_.clear();
  marked_.clear();
  pages_.clear();
}

void ContactList::AddLobbyHandlers() {
  Clear();
  script::GameDataCounters& badges = script::GameDataCounters::GetInstance();
  for (const char* path : {kBadgeRoot, kBadgeKind1, kBadgeKind2}) badges.RegisterBadge(path);
  LobbyHandlerSet::AddLobbyHandlers();
}

void ContactList::RemoveLobbyHandlers() {
  Clear();
  LobbyHandlerSet::RemoveLobbyHandlers();
}

const net::LobbyRecord233* ContactList::Find(int64_t id) const {
  for (const Entry& e : entries_) {
    if (e->GetField0() == id) return e.get();
  }
  return nullptr;
}

void ContactList::Recount() {
  int kind1 = 0, kind2 = 0;
  for (const Entry& e : entries_) {
    if (e->GetField6() != 0) continue;
    if (e->GetField3() == 1) ++kind1;
    if (e->GetField3() == 2) ++kind2;
  }
  script::GameDataCounters& badges = script::GameDataCounters::GetInstance();
  badges.SetBadge(kBadgeKind1, kind1 > 0, kind1);
  badges.SetBadge(kBadgeKind2, kind2 > 0, kind2);
}

void ContactList::RemoveLast(int64_t id) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if ((*it)->GetField0() == id) {
      entries_.erase(std::next(it).base());
      return;
    }
  }
}

void ContactList::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  switch (tag) {
    case 505: {
      auto* page = dynamic_cast<net::Lobby505Request*>(&message);
      if (!page) return;
      for (const auto& record : page->GetField0()) {
        if (record) pages_.push_back(net::CopyMessage(*record));
      }
      // A page without the last-page value is the last one.
      if (page->HasField1() && !page->GetField1()) return;
      entries_ = std::move(pages_);
      pages_.clear();
      if (onListReplaced) onListReplaced();
      Recount();
      break;
    }
    case 502: {
      auto* change = dynamic_cast<net::Lobby502Response*>(&message);
      const auto* result = change ? change->GetField1().get() : nullptr;
      if (!result || !result->HasField1() || result->GetField2() != 0) return;
      const int64_t id = result->GetField1();
      const int kind = static_cast<int>(change->GetField0());
      if (kind == 2 || kind == 3) {
        for (const Entry& e : entries_) {
          if (e->GetField0() == id) {
            e->SetField6(kind - 1);
            break;
          }
        }
      } else if (kind == 1) {
        RemoveLast(id);
      }
      if (onEntryChanged) onEntryChanged(id, kind);
      Recount();
      break;
    }
    case 510: {
      auto* removed = dynamic_cast<net::Lobby510Response*>(&message);
      if (!removed || removed->GetField1().empty()) return;
      const auto& ids = removed->GetField1();
      std::erase_if(entries_, [&](const Entry& e) { return std::find(ids.begin(), ids.end(), e->GetField0()) != ids.end(); });
      if (onEntriesRemoved) onEntriesRemoved();
      Recount();
      break;
    }
    case 511: {
      auto* marks = dynamic_cast<net::Lobby511Response*>(&message);
      if (!marks || marks->GetField0().empty()) return;
      marked_.clear();
      for (const auto& result : marks->GetField0()) {
        if (!result || result->GetField2() != 0) continue;
        for (const Entry& e : entries_) {
          if (e->GetField0() == result->GetField1()) e->SetField6(2);
        }
        marked_.push_back(result->GetField1());
      }
      if (onIdsMarked) onIdsMarked(marked_);
      Recount();
      break;
    }
    case 503: {
      auto* added = dynamic_cast<net::Lobby503Request*>(&message);
      if (!added || !added->GetField1()) return;
      entries_.push_back(net::CopyMessage(*added->GetField1()));
      if (onEntryAdded) onEntryAdded(entries_.back()->GetField0());
      Recount();
      break;
    }
    case 506: {
      auto* gone = dynamic_cast<net::Lobby506Request*>(&message);
      if (!gone || !gone->HasField1()) return;
      RemoveLast(gone->GetField1());
      if (onEntryRemoved) onEntryRemoved(gone->GetField1());
      Recount();
      break;
    }
    default:
      break;
  }
}

LayoutFiles::LayoutFiles() : handler_([this](int) { ++seen_; }) {}

void LayoutFiles::Add() {
  Remove();
  EventMessenger::AddListener<int>(EventIds::At(kLayoutEvent), handler_);
}

void LayoutFiles::Remove() { EventMessenger::RemoveListener<int>(EventIds::At(kLayoutEvent), handler_); }

void NotificationScheduler::AddLobbyHandlers() {
  LobbyHandlerSet::AddLobbyHandlers();
  countdown_ = kStartCountdown;
}

}  // namespace kestrel::app

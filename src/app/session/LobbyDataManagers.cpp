/*
 * Sends the party requests and applies incoming lobby messages to shared state. PartyRequests
 * holds no data itself: it works on the party slots, the pending replies and the confirm roster,
 * or shows a hint. ContactList owns its entries, gathers pages until the last one arrives, and
 * after each accepted change calls the script callback and then recounts the badges. Its handlers
 * must be added before messages can reach it, and adding or removing them empties the lists.
 */
#include "app/session/LobbyDataManagers.h"

#include <algorithm>
#include <iterator>

#include "app/session/ConfirmRoster.h"
#include "app/session/ErrorCodeHints.h"
#include "app/session/PartySlots.h"
#include "app/session/SessionNames.h"
#include "battle/match/MatchHandlers.h"
#include "battle/match/PendingReplyList.h"
#include "core/Log.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/NetSend.h"
#include "script/LuaCallbacks.h"
#include "session/ServerDataManagers.h"
#include "ui/panels/hints/HintCenter.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/lobby.gen.h"
#include "script/ScriptDataManagers.h"
#include "script/reddot/RedDotTree.h"

namespace kestrel::app {

namespace {
constexpr int kWaitViewLayer = 10;

template <class T>
void SendQueued(int tag, std::shared_ptr<T> message) {
  net::NetSend::Send(tag, std::move(message), true);
}

void OpenWaitView() {
  script::LuaCallbacks::OpenView(script::LuaValue(SessionNames::kScriptViewKeys[9]), kWaitViewLayer, {});
}

// The stored integer of ServerDataManagerB is read at send time, so a later change of selection
// affects only later requests.
void SendKind(int64_t kind) {
  auto request = std::make_shared<net::Lobby401Request>();
  request->SetField0(session::ServerDataManagerB::GetInstance().GetStoredInt());
  request->SetField1(kind);
  SendQueued(401, std::move(request));
}

void Send304Request(int64_t value, bool flag) {
  auto request = std::make_shared<net::Lobby304Request>();
  request->SetField0(value);
  request->SetField1(flag);
  SendQueued(304, std::move(request));
}

/// The message as its tag's type, or null with the two type names logged.
template <class T>
T* As(int tag, net::TaggedMessage& message, const char* expected) {
  // The cast checks the real type, so a message that does not fit its tag yields null and the
  // caller skips its work.
  auto* typed = dynamic_cast<T*>(&message);
  if (!typed) {
    Log::Error("Tag " + std::to_string(tag) + " carried a " + net::LobbyMessageFactory::NameOf(message) +
               ", not a " + expected);
  }
  return typed;
}

// Zero means there is nothing to report, so no hint lookup is made for it.
void ShowCode(int64_t code) {
  if (code != 0) ErrorCodeHints::Show(static_cast<int>(code));
}
}  // namespace

void PartyRequests::ToggleReady() {
  auto request = std::make_shared<net::Lobby404Request>();
  // Only the request carries the inverted flag; the own slot is not changed here.
  request->SetField0(!PartySlots::GetInstance().GetOwnSlot().ready);
  SendQueued(404, std::move(request));
}

void PartyRequests::SendKind1() { SendKind(1); }
void PartyRequests::SendKind2() { SendKind(2); }
void PartyRequests::Send403() { SendQueued(403, std::make_shared<net::Lobby403Request>()); }

void PartyRequests::Send304(int32_t id, int answer) {
  // The entry leaves the list before the answer is sent, so Send304ForAll cannot answer it a
  // second time.
  battle::PendingReplyList::GetInstance().Remove(id);
  OpenWaitView();
  Send304Request(id, answer != 0);
}

void PartyRequests::Send304ForAll() {
  battle::PendingReplyList& list = battle::PendingReplyList::GetInstance();
  // The list keeps its size during the loop, so the indexes stay valid; it is emptied only after
  // the last answer. Three waiting entries give three requests with false, and no wait view opens.
  for (int i = 0; i < list.Count(); ++i) {
    if (auto entry = list.GetAt(i)) Send304Request(entry->GetId(), false);
  }
  list.Clear();
}

void PartyRequests::Send402(int64_t a, int64_t b) {
  auto request = std::make_shared<net::Lobby402Request>();
  request->SetField0(a);
  request->SetField1(b);
  SendQueued(402, std::move(request));
}

void PartyRequests::Send409() {
  OpenWaitView();
  SendQueued(409, std::make_shared<net::Lobby409Request>());
}

void PartyRequests::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  switch (tag) {
    case 404:
      if (auto* m = As<net::Lobby404Response>(tag, message, "Lobby404Response")) ShowCode(m->GetField0());
      break;
    case 402:
      if (auto* m = As<net::Lobby402Response>(tag, message, "Lobby402Response")) ShowCode(m->GetField0());
      break;
    case 420:
      if (auto* m = As<net::Lobby420Response>(tag, message, "Lobby420Response")) ShowCode(m->GetField0());
      break;
    case 302:
      if (As<net::Lobby302Request>(tag, message, "Lobby302Request")) ui::HintCenter::Show(kInviteHint);
      break;
    case 413:
      if (auto* m = As<net::Lobby413Request>(tag, message, "Lobby413Request")) {
        ConfirmRoster::GetInstance().MarkConfirmed(m->GetField0());
      }
      break;
    case 414:
      if (As<net::Lobby414Request>(tag, message, "Lobby414Request")) {
        // The scripts hear the event before the roster is cleared, so their handlers can still
        // read its entries.
        script::LuaCallbacks::Dispatch(SessionNames::kScriptEventNames[5], {});
        ConfirmRoster::GetInstance().Clear();
      }
      break;
    case 415:
      if (auto* m = As<net::Lobby415Request>(tag, message, "Lobby415Request")) {
        PartySlots::GetInstance().Activate(m->GetField0(), m->GetField1());
      }
      break;
    case 416:
      if (auto* m = As<net::Lobby416Request>(tag, message, "Lobby416Request")) {
        // Happens before the player lookup, so the slots are deactivated even when the player is
        // not in the cache and no hint can be shown.
        PartySlots::GetInstance().Deactivate();
        const auto player = session::PlayerInfoCache::GetInstance().TryGet(m->GetField0());
        if (player) {
          ui::HintCenter::Show(kLeftHint, std::nullopt, ui::HintCenter::kNoDuration, false, {player->name});
        } else {
          Log::Error("No player " + std::to_string(m->GetField0()) + " in the player cache for the party hint");
        }
      }
      break;
    default:
      break;
  }
}

// Also drops a partly received list, so pages from before cannot mix with those of the next full
// list. The badges are not recounted here.
void ContactList::Clear() {
  entries_.clear();
  marked_.clear();
  pages_.clear();
}

void ContactList::AddLobbyHandlers() {
  // Old entries go before listening starts, so the first messages meet empty lists.
  Clear();
  script::RedDotTree& badges = script::RedDotTree::GetInstance();
  for (const char* path : {kBadgeRoot, kBadgeKind1, kBadgeKind2}) badges.GetOrCreate(path);
  LobbyHandlerSet::AddLobbyHandlers();
}

void ContactList::RemoveLobbyHandlers() {
  Clear();
  LobbyHandlerSet::RemoveLobbyHandlers();
}

// The returned pointer shares the stored record, so a change made through it is seen by the list,
// but the badges follow only after Recount.
ContactList::Entry ContactList::Find(int64_t id) const {
  for (const Entry& e : entries_) {
    if (e->GetField0() == id) return e;
  }
  return nullptr;
}

// Counts from scratch, so the badges cannot drift from the entries. An entry counts while field 6
// is 0: two such entries of kind 1 and none of kind 2 set the first badge to 2 and switch the
// second off.
void ContactList::Recount() {
  int kind1 = 0, kind2 = 0;
  for (const Entry& e : entries_) {
    if (e->GetField6() != 0) continue;
    if (e->GetField3() == 1) ++kind1;
    if (e->GetField3() == 2) ++kind2;
  }
  script::RedDotTree& badges = script::RedDotTree::GetInstance();
  badges.SetState(kBadgeKind1, kind1 > 0, kind1);
  badges.SetState(kBadgeKind2, kind2 > 0, kind2);
}

// Searches from the back, so among entries with the same id the newest goes, whereas Find returns
// the oldest. An unknown id changes nothing.
void ContactList::RemoveLast(int64_t id) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if ((*it)->GetField0() == id) {
      // The base of a reverse iterator points one element past it, so stepping on once first makes
      // erase hit the matched entry.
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
        // Null records are left out because the loops over the entries dereference them unchecked.
        // The copies keep later status changes out of the received message.
        if (record) pages_.push_back(net::CopyMessage(*record));
      }
      // A page without the last-page value is the last one.
      if (page->HasField1() && !page->GetField1()) return;
      // The old list stays readable until the last page is in. A page of 50 with field 1 false
      // followed by a page of 20 with it true replaces the list once, with 70 entries.
      entries_ = std::move(pages_);
      // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
      // list.
      pages_.clear();
      if (onListReplaced) onListReplaced();
      Recount();
      break;
    }
    case 502: {
      auto* change = dynamic_cast<net::Lobby502Response*>(&message);
      const auto* result = change ? change->GetField1().get() : nullptr;
      // Goes on only when the result names an id and its code is 0; a failed change leaves the
      // entries, callbacks and badges alone.
      if (!result || !result->HasField1() || result->GetField2() != 0) return;
      const int64_t id = result->GetField1();
      const int kind = static_cast<int>(change->GetField0());
      if (kind == 2 || kind == 3) {
        for (const Entry& e : entries_) {
          if (e->GetField0() == id) {
            // The kind of change maps to the stored status: 2 becomes 1 and 3 becomes 2. Both are
            // non-zero, so the entry leaves the badge counts.
            e->SetField6(kind - 1);
            break;
          }
        }
      } else if (kind == 1) {
        RemoveLast(id);
      }
      // Called even when no entry has the id, and before Recount, so the callback sees the new
      // entries but the old badge counts.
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
      // The marked ids describe the latest answer only; they do not add up over several messages.
      marked_.clear();
      for (const auto& result : marks->GetField0()) {
        if (!result || result->GetField2() != 0) continue;
        for (const Entry& e : entries_) {
          // No break here, so every entry with this id gets the status.
          if (e->GetField0() == result->GetField1()) e->SetField6(2);
        }
        // The id is kept even when no entry matches it, so the marked ids can name contacts
        // missing from the list.
        marked_.push_back(result->GetField1());
      }
      if (onIdsMarked) onIdsMarked(marked_);
      Recount();
      break;
    }
    case 503: {
      auto* added = dynamic_cast<net::Lobby503Request*>(&message);
      // A message without a record is dropped before the copy, which keeps null out of the
      // entries.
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

}  // namespace kestrel::app

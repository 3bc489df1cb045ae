// The lobby peer's answers for the player's contacts and the rankings.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"

namespace kestrel::peers {

namespace {

using Ranked = LobbyPeer::SocialScript::Ranked;

// Builds one ranking row, shared by the 107 and 132 answers. The player's id travels as decimal
// text, while the name and the three figures sit in a nested record of their own.
std::shared_ptr<net::LobbyRecord012> RankedRecord(const Ranked& r) {
  auto shown = std::make_shared<net::LobbyRecord011>();
  shown->SetField0(r.name);
  shown->SetField1(r.figures[0]);
  shown->SetField2(r.figures[1]);
  shown->SetField3(r.figures[2]);
  auto record = std::make_shared<net::LobbyRecord012>();
  record->SetField0(std::to_string(r.playerId));
  record->SetField1(shown);
  record->SetField2(r.score);
  return record;
}

// Turns contacts [first, first + count) into records, stopping at the end of the list, so a start
// past the end gives an empty page. With 5 contacts, first 4 and count 2, one record comes back.
std::vector<std::shared_ptr<net::LobbyRecord233>> ContactPage(const LobbyPeer::SocialScript& script, size_t first,
                                                              size_t count) {
  std::vector<std::shared_ptr<net::LobbyRecord233>> page;
  for (size_t i = first; i < std::min(script.contacts.size(), first + count); ++i) {
    const LobbyPeer::SocialScript::Contact& c = script.contacts[i];
    auto record = std::make_shared<net::LobbyRecord233>();
    record->SetField0(c.id);
    record->SetField1(c.name);
    record->SetField3(c.kind);
    record->SetField6(c.answered ? 1 : 0);
    // Field 9 is left unset for a contact without labels rather than set to an empty list.
    if (!c.labels.empty()) record->SetField9(c.labels);
    page.push_back(record);
  }
  return page;
}

}  // namespace

// Installs the responders for the social and ranking tags. Those that need the script capture
// their own copy of it, so the caller's object may go away afterwards and later edits to it change
// no answer. The 504 responder also holds the raw peer pointer, because it pushes messages itself.
void LobbyPeer::EnableSocial(const SocialScript& script) {
  SetResponder(504, [this, script](const Request&) -> std::unique_ptr<net::TaggedMessage> {
    // An empty list is one last page; a page size of 0 would never end, so it counts as one.
    const size_t per = std::max<size_t>(script.contactsPerPage, 1);
    size_t first = 0;
    // The body runs before the test, so an empty list still sends its one page. With 5 contacts
    // and 2 per page the pages hold 2, 2 and 1. The start is advanced before the last-page flag is
    // worked out, so the flag is true on the third page only, and 4 contacts give two pages with
    // no empty one after them.
    do {
      net::Lobby505Request page;
      page.SetField0(ContactPage(script, first, per));
      first += per;
      page.SetField1(first >= script.contacts.size());
      Push(505, &page);
    } while (first < script.contacts.size());
    for (const LobbyPeer::SocialScript::Asking& a : script.asking) {
      net::Lobby503Request added;
      // A script holding just this contact lets ContactPage build the record the same way as for
      // the list. It has exactly one contact, so the page is never empty and front() is valid.
      LobbyPeer::SocialScript one;
      one.contacts = {a.contact};
      added.SetField1(ContactPage(one, 0, 1).front());
      Push(503, &added);
      // Only a withdrawn request gets the 506, and it follows its own 503, so the contact is
      // announced before it is taken back.
      if (!a.withdrawn) continue;
      net::Lobby506Request gone;
      gone.SetField1(a.contact.id);
      Push(506, &gone);
    }
    for (const LobbyPeer::SocialScript::Invite& i : script.invites) {
      auto invite = std::make_shared<net::LobbyRecord225>();
      invite->SetField0(i.from);
      invite->SetField1(i.name);
      invite->SetField4(i.text);
      net::Lobby303Request pending;
      pending.SetField0(invite);
      pending.SetField1(i.id);
      Push(303, &pending);
    }
    // Everything has already gone out as pushes, in the order pages, requests, invitations, so
    // there is no reply body to return.
    return nullptr;
  });
  // The player's answer to one contact (its outcome and the contact's id), taken as asked.
  SetResponder(502, [](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* ask = dynamic_cast<net::Lobby502Request*>(request.body.get());
    // A body of another type, or one without field 1, gets no reply body, as there is no contact
    // id to send back.
    if (!ask || !ask->HasField1()) return nullptr;
    auto result = std::make_shared<net::LobbyRecord234>();
    result->SetField1(ask->GetField1());
    auto reply = std::make_unique<net::Lobby502Response>();
    reply->SetField0(ask->GetField0());
    reply->SetField1(result);
    return reply;
  });
  // The contacts of one kind seen: every new one of that kind is marked.
  SetResponder(511, [script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* ask = dynamic_cast<net::Lobby511Request*>(request.body.get());
    std::vector<std::shared_ptr<net::LobbyRecord234>> marked;
    for (const LobbyPeer::SocialScript::Contact& c : script.contacts) {
      // A request that cannot be read matches nothing but is still answered, with an empty list.
      // The answered flags come from the captured script and are not updated here, so asking again
      // marks the same contacts.
      if (!ask || c.kind != ask->GetField0() || c.answered) continue;
      auto result = std::make_shared<net::LobbyRecord234>();
      result->SetField1(c.id);
      marked.push_back(std::move(result));
    }
    auto reply = std::make_unique<net::Lobby511Response>();
    reply->SetField0(marked);
    return reply;
  });
  // The contacts of one kind cleared from the list: every one of that kind goes (field 0 the kind).
  SetResponder(510, [script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* ask = dynamic_cast<net::Lobby510Request*>(request.body.get());
    std::vector<int64_t> ids;
    for (const LobbyPeer::SocialScript::Contact& c : script.contacts) {
      // Unlike 511, this takes answered contacts too. The captured list itself stays as it is.
      if (ask && c.kind == ask->GetField0()) ids.push_back(c.id);
    }
    auto reply = std::make_unique<net::Lobby510Response>();
    reply->SetField0(ask ? ask->GetField0() : 0);
    reply->SetField1(ids);
    return reply;
  });
  // A contact's card: its profile record (name and id) and its shown character; a player who is
  // no contact gets result 1 and no record.
  SetResponder(108, [script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* ask = dynamic_cast<net::Lobby108Request*>(request.body.get());
    auto reply = std::make_unique<net::Lobby108Response>();
    // The id asked for goes back in field 1 even when no contact has it; an unreadable request
    // counts as id 0.
    const int64_t id = ask ? ask->GetField0() : 0;
    const auto found = std::find_if(script.contacts.begin(), script.contacts.end(),
                                    [id](const LobbyPeer::SocialScript::Contact& c) { return c.id == id; });
    reply->SetField0(found == script.contacts.end() ? 1 : 0);
    reply->SetField1(id);
    if (found == script.contacts.end()) return reply;
    auto profile = std::make_shared<net::LobbyRecord079>();
    profile->SetField0(found->name);
    profile->SetField1(found->id);
    reply->SetField2(profile);
    auto shown = std::make_shared<net::LobbyRecord003>();
    shown->SetField0(found->kind == 1 ? 1 : 2);
    reply->SetField3(shown);
    return reply;
  });
  // An answer to an invitation: taken whatever it says.
  SetResponder(304, [](const Request&) {
    auto reply = std::make_unique<net::Lobby304Response>();
    reply->SetField0(0);
    return reply;
  });
  SetResponder(107, [script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto reply = std::make_unique<net::Lobby107Response>();
    const auto* ask = dynamic_cast<const net::Lobby107Request*>(request.body.get());
    const int64_t type = ask ? ask->GetField0() : 0;
    // Negative starts and counts become 0, so the index below cannot go under the board's
    // beginning.
    const int64_t from = ask ? std::max<int64_t>(ask->GetField1(), 0) : 0;
    const int64_t count = ask ? std::max<int64_t>(ask->GetField2(), 0) : 0;
    // A type with a board of its own uses that one; any other type falls back to the script's
    // general board.
    const auto typed = script.boards.find(type);
    const std::vector<Ranked>& board = typed == script.boards.end() ? script.board : typed->second;
    reply->SetField0(type);
    // This is the length of the whole board, not of the page returned.
    reply->SetField1(static_cast<int64_t>(board.size()));
    std::vector<std::shared_ptr<net::LobbyRecord012>> records;
    std::vector<int64_t> ranks;
    const int64_t size = static_cast<int64_t>(board.size());
    // Comparing i - from with count avoids adding from and count, which could overflow for a huge
    // count. From 10 with count 5 on a board of 12 gives indexes 10 and 11, ranks 11 and 12.
    for (int64_t i = from; i < size && i - from < count; ++i) {
      records.push_back(RankedRecord(board[static_cast<size_t>(i)]));
      ranks.push_back(i + 1);
    }
    reply->SetField2(records);
    reply->SetField3(ranks);
    // The player's own row is looked up on the whole board, so it is sent even when it lies
    // outside the page. Index 3 becomes rank 4.
    const auto own = std::find_if(board.begin(), board.end(),
                                  [&](const Ranked& r) { return r.playerId == script.playerId; });
    if (own != board.end()) {
      reply->SetField4(own - board.begin() + 1);
      reply->SetField5(RankedRecord(*own));
    } else {
      reply->SetField4(-1);  // unranked: the client makes its own entry
    }
    reply->SetField6(ask ? ask->GetField3() : 0);
    return reply;
  });
  SetResponder(132, [script](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto reply = std::make_unique<net::Lobby132Response>();
    const auto* ask = dynamic_cast<const net::Lobby132Request*>(request.body.get());
    reply->SetField0(ask ? ask->GetField0() : 0);
    std::vector<std::shared_ptr<net::LobbyRecord012>> records;
    if (ask) {
      // Rows follow the order of the ids asked for, and come from the general board only. An id
      // that is not on it is skipped, so field 1 below counts the rows found, not the ids asked
      // for.
      for (int64_t id : ask->GetField1()) {
        const auto found = std::find_if(script.board.begin(), script.board.end(),
                                        [id](const Ranked& r) { return r.playerId == id; });
        if (found != script.board.end()) records.push_back(RankedRecord(*found));
      }
    }
    reply->SetField1(static_cast<int64_t>(records.size()));
    reply->SetField2(records);
    reply->SetField3(ask ? ask->GetField2() : 0);
    return reply;
  });
}

}  // namespace kestrel::peers

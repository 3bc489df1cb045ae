// The lobby peer's answers to a signed-in player beside the sign-in: the
// timed prompts' switch, the reward track's claims and the party's seat table
// with its ready switch.
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"

namespace kestrel::peers {

struct LobbyPeer::PartyState {
  std::mutex mutex;
  PartyScript party;

  std::shared_ptr<net::LobbyRecord250> Table() {
    std::lock_guard lock(mutex);
    auto table = std::make_shared<net::LobbyRecord250>();
    table->SetField0(party.name);
    std::vector<std::shared_ptr<net::LobbyRecord251>> seats;
    for (const PartyScript::Seat& s : party.seats) {
      auto member = std::make_shared<net::LobbyRecord252>();
      member->SetField0(s.playerId);
      member->SetField1(s.name);
      member->SetField2(s.valueC);
      if (s.character != 0) {
        auto shown = std::make_shared<net::LobbyRecord003>();
        shown->SetField0(s.character);
        member->SetField7(shown);
      }
      auto seat = std::make_shared<net::LobbyRecord251>();
      seat->SetField0(s.number);
      seat->SetField1(member);
      seat->SetField3(s.ready);
      seats.push_back(std::move(seat));
    }
    table->SetField1(seats);
    table->SetField2(party.settings[0]);
    table->SetField4(party.settings[1]);
    table->SetField5(party.settings[2]);
    table->SetField6(party.settings[3]);
    table->SetField7(party.settings[4]);
    return table;
  }

  // The leaver's seat goes, once; false when nobody is to leave (any more).
  bool TakeLeaver(int64_t& who) {
    std::lock_guard lock(mutex);
    who = party.leaver;
    party.leaver = 0;
    if (who == 0) return false;
    std::erase_if(party.seats, [&](const PartyScript::Seat& s) { return s.playerId == who; });
    return true;
  }

  // The seated members' ids, the own player's among them.
  std::vector<int64_t> Members() {
    std::lock_guard lock(mutex);
    std::vector<int64_t> ids;
    for (const PartyScript::Seat& s : party.seats) ids.push_back(s.playerId);
    return ids;
  }

  // The own seat takes the flag asked for; false when the party has no such seat.
  bool SetOwnReady(bool ready) {
    std::lock_guard lock(mutex);
    for (PartyScript::Seat& s : party.seats) {
      if (s.playerId != party.playerId) continue;
      s.ready = ready;
      return true;
    }
    return false;
  }
};

void LobbyPeer::EnableLobbyExtras(const SessionDataScript& data, const PartyScript& party) {
  SetResponder(145, [on = data.promptSwitch](const Request&) {
    auto reply = std::make_unique<net::Lobby145Response>();
    reply->SetField0(0);
    reply->SetField1(on);
    return reply;
  });
  SetResponder(1112, [result = data.rewardClaimResult](const Request& request) {
    auto reply = std::make_unique<net::Lobby1112Response>();
    reply->SetField0(result);
    if (auto* claim = dynamic_cast<net::Lobby1112Request*>(request.body.get())) reply->SetField1(claim->GetField0());
    return reply;
  });
  // A recorded request with nothing to answer.
  SetResponder(1125, [](const Request&) { return std::unique_ptr<net::TaggedMessage>(); });
  party_ = party.seats.empty() ? nullptr : std::make_shared<PartyState>();
  if (!party_) return;
  party_->party = party;
  SetResponder(404, [this, state = party_](const Request& request) -> std::unique_ptr<net::TaggedMessage> {
    auto* ask = dynamic_cast<net::Lobby404Request*>(request.body.get());
    auto reply = std::make_unique<net::Lobby404Response>();
    // A switch without its flag, or from a player with no seat, is refused with a code.
    const bool seated = ask && ask->HasField0() && state->SetOwnReady(ask->GetField0());
    reply->SetField0(seated ? 0 : 1);
    reply->SetField1(seated && ask->GetField0());
    Respond(request.session, 404, reply.get());
    if (!seated) return nullptr;
    net::Lobby408Request push;
    push.SetField0(state->Table());
    Push(408, &push);
    if (state->party.eventValue != 0) {
      net::Lobby415Request started;
      started.SetField0(state->party.eventValue);
      started.SetField1(state->party.eventObject);
      Push(415, &started);
    }
    int64_t leaver = 0;
    if (state->TakeLeaver(leaver)) {
      net::Lobby416Request left;
      left.SetField0(leaver);
      Push(416, &left);
      push.SetField0(state->Table());
      Push(408, &push);
    }
    PushConfirmations(state->Members());
    return nullptr;
  });
  // The party panel's actions: the search it asks for (401, answered with the kind taken), a
  // member's move from one seat to another (402: result 0 and the two seats), the party's match
  // (409, answered with the party's event value) and the player's leave (403, answered with 0).
  SetResponder(401, [](const Request& request) {
    auto reply = std::make_unique<net::Lobby401Response>();
    auto* ask = dynamic_cast<net::Lobby401Request*>(request.body.get());
    reply->SetField0(ask ? ask->GetField1() : 0);
    return reply;
  });
  SetResponder(402, [refusal = party.moveRefusal](const Request& request) {
    auto reply = std::make_unique<net::Lobby402Response>();
    auto* ask = dynamic_cast<net::Lobby402Request*>(request.body.get());
    // A move without both seats is refused with a code, and so is every move the script refuses.
    const bool whole = ask && ask->HasField0() && ask->HasField1() && refusal == 0;
    reply->SetField0(whole ? 0 : refusal != 0 ? refusal : 1);
    reply->SetField1(whole ? ask->GetField0() : 0);
    reply->SetField2(whole ? ask->GetField1() : 0);
    return reply;
  });
  SetResponder(409, [value = party.eventValue](const Request&) {
    auto reply = std::make_unique<net::Lobby409Response>();
    reply->SetField0(value);
    return reply;
  });
  SetResponder(403, [](const Request&) {
    auto reply = std::make_unique<net::Lobby403Response>();
    reply->SetField0(0);
    return reply;
  });
}

// The party's match asks every seated member to confirm (one side list: the
// party), reports each confirmation in seat order and, all in, clears the lists.
void LobbyPeer::PushConfirmations(const std::vector<int64_t>& members) {
  if (members.empty()) return;
  net::Lobby411Request lists;
  lists.SetField0(party_ ? party_->party.eventValue : 0);
  std::vector<std::shared_ptr<net::LobbyRecord249>> side;
  for (int64_t id : members) {
    auto member = std::make_shared<net::LobbyRecord249>();
    member->SetField0(id);
    member->SetField1(0);
    member->SetField2(false);
    side.push_back(std::move(member));
  }
  lists.SetField1(side);
  lists.SetField2({});
  Push(411, &lists);
  for (int64_t id : members) {
    net::Lobby413Request confirmed;
    confirmed.SetField0(id);
    Push(413, &confirmed);
  }
  net::Lobby414Request cleared;
  Push(414, &cleared);
}

void LobbyPeer::PushParty() {
  if (!party_) return;
  net::Lobby408Request push;
  push.SetField0(party_->Table());
  Push(408, &push);
}

}  // namespace kestrel::peers

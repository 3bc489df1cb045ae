#include "host/LobbyExtras.h"

#include <memory>
#include <string>
#include <vector>

#include "host/HostStage.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::host {

namespace {

std::shared_ptr<net::LobbyRecord215> Reward(int64_t entry, int64_t progress, int64_t slot, int64_t state) {
  auto record = std::make_shared<net::LobbyRecord215>();
  record->SetField0(entry);
  record->SetField1(progress);
  record->SetField2(slot);
  record->SetField3(state);
  return record;
}

// The sample reward table's entries as the lobby reports them: the first slot
// task done and ready to claim, the second under way; the milestones at 15
// points, the bronze one claimed; the first level's free reward ready to claim.
// Levels the list leaves out keep their defaults.
std::shared_ptr<net::Lobby1110Response> SampleTrack() {
  auto track = std::make_shared<net::Lobby1110Response>();
  track->SetField0({Reward(1, 1, 1, 2), Reward(2, 3, 2, 1), Reward(3, 0, 3, 1), Reward(11, 15, 0, 3),
                    Reward(12, 15, 0, 1), Reward(13, 15, 0, 1), Reward(21, 0, 0, 2), Reward(22, 0, 0, 1)});
  track->SetField1(1);
  track->SetField2(0);
  return track;
}

}  // namespace

std::shared_ptr<const net::Lobby1111Request> SampleTrackProgress() {
  auto changes = std::make_shared<net::Lobby1111Request>();
  changes->SetField0({Reward(2, 5, 2, 2)});
  changes->SetField1(1);
  changes->SetField2(0);
  return changes;
}

namespace {

// The player's squad: the player in the first seat, a mate ready in the
// second and a third member in the fourth, who leaves once the player is
// ready. Each member's value C is the one its own record carries (the
// player's is its sign-in record's); each shows one of the sample characters.
peers::LobbyPeer::PartyScript SampleParty(int64_t playerId) {
  peers::LobbyPeer::PartyScript party;
  // Its leader named it; only the word filter's second search sees the first listed word in its doubled
  // letters, the first search the second across its hyphen.
  party.name = "Baadword Foul-word Patrol";
  party.playerId = playerId;
  party.seats = {{1, playerId, "Sample", 1, false, 1}, {2, 1002, "Marten", 1, true, 2}, {4, 1004, "Wren", 1, false, 1}};
  party.leaver = 1004;
  party.settings = {3, 1, 2, 0, 5};
  // The squad's queue event starts once the player is ready; Wren's leave ends it.
  party.eventValue = 7;
  party.eventObject = 70;
  return party;
}

}  // namespace

// The player has seen the first and third of the collection's items (group 1, bits 0 and 2).
std::vector<std::pair<std::string, int64_t>> SampleStoredValues() { return {{"SeenGroup1", 0b101}}; }

// The player's flags: the reward track's second option, chosen in an earlier session.
std::vector<std::pair<std::string, int64_t>> SampleNamedValues() { return {{"RewardTrackOption", 2}}; }

// The wallet's currencies, and the match record: 14 matches played, enough for the daily reminders.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, int64_t>>>> SampleValueGroups() {
  return {{"wallet", {{"1", 1250}, {"2", 40}}}, {"MatchStatistics", {{"1", 14}}}};
}

// The loadouts the lobby keeps for the sample player's two characters: the
// rifle and the pistol in the weapon slots, then the two items. The second
// character's rifle wears its first variant (the entry marked 0 is the chosen one);
// its second variant is owned, not worn.
std::shared_ptr<net::Lobby1121Request> SampleLoadouts() {
  auto loadouts = std::make_shared<net::Lobby1121Request>();
  std::vector<std::shared_ptr<net::LobbyRecord109>> records;
  for (int64_t character : {1, 2}) {
    auto record = std::make_shared<net::LobbyRecord109>();
    record->SetField0(character);
    record->SetField1(1001);
    record->SetField3(1003);
    record->SetField5(31);
    record->SetField7(51);
    if (character == 2) {
      auto rifle = std::make_shared<net::LobbyRecord216>();
      rifle->SetField0(1001);
      std::vector<std::shared_ptr<net::LobbyRecord103>> owned;
      for (auto [variant, state] : {std::pair<int64_t, int64_t>{10011, 0}, {10012, 1}}) {
        owned.push_back(std::make_shared<net::LobbyRecord103>());
        owned.back()->SetField0(variant);
        owned.back()->SetField1(state);
      }
      rifle->SetField1(std::move(owned));
      record->SetField2({rifle});
    }
    records.push_back(std::move(record));
  }
  loadouts->SetField0(std::move(records));
  return loadouts;
}

namespace {
// What the player's first character wears: a cosmetic, and its rifle's item group.
std::shared_ptr<net::Lobby119Response> SampleSkins() {
  auto skins = std::make_shared<net::Lobby119Response>();
  auto worn = std::make_shared<net::LobbyRecord003>();
  worn->SetField0(1);
  worn->SetField1({102});
  auto rifle = std::make_shared<net::LobbyRecord018>();
  rifle->SetField0(1001);
  rifle->SetField2({10011});
  worn->SetField2({rifle});
  skins->SetField1({worn});
  return skins;
}
}  // namespace

void EnableSampleLobbyExtras(peers::LobbyPeer& peer, int64_t playerId, int64_t moveRefusal) {
  peers::LobbyPeer::SessionDataScript data;
  data.rewardTrack = SampleTrack();
  peer.EnableRewardTrack(data);
  data.loadouts = SampleLoadouts();
  data.skins = SampleSkins();
  peer.EnableLoadouts(data);
  peers::LobbyPeer::PartyScript party = SampleParty(playerId);
  party.moveRefusal = moveRefusal;
  peer.EnableLobbyExtras(data, party);
}

void ReportLobbyExtras(HostContext& context, const peers::LobbyPeer& peer) {
  int switches = 0, acks = 0, promptAsks = 0, moves = 0, matches = 0, leaves = 0;
  std::vector<int64_t> claims;
  std::string seen, searches;
  for (const peers::LobbyPeer::Request& request : peer.Requests()) {
    auto* stored = dynamic_cast<const net::Lobby111Request*>(request.body.get());
    if (stored && stored->GetField0().rfind("SeenGroup", 0) == 0) {
      seen += (seen.empty() ? "" : ", ") + stored->GetField0() + " " + std::to_string(stored->GetField1());
    }
    if (request.tag == 404) ++switches;
    if (request.tag == 1125) ++acks;
    if (request.tag == 145) ++promptAsks;
    if (auto* search = dynamic_cast<const net::Lobby401Request*>(request.body.get())) {
      searches += (searches.empty() ? "" : ", ") + std::to_string(search->GetField1());
    }
    if (request.tag == 402) ++moves;
    if (request.tag == 409) ++matches;
    if (request.tag == 403) ++leaves;
    if (auto* claim = dynamic_cast<const net::Lobby1112Request*>(request.body.get())) claims.push_back(claim->GetField0());
  }
  std::string claimed;
  for (int64_t id : claims) claimed += (claimed.empty() ? " (" : ", ") + std::to_string(id);
  if (!claimed.empty()) claimed += ")";
  context.Progress("summary: the lobby's extras: the prompts' switch asked " + std::to_string(promptAsks) +
                   ", prompts dismissed " + std::to_string(acks) + "; reward claims " + std::to_string(claims.size()) +
                   claimed + "; the party's ready switches " + std::to_string(switches) + "; seen items saved: " +
                   (seen.empty() ? std::string("none") : seen) + "; the party panel's searches (kinds " +
                   (searches.empty() ? std::string("none") : searches) + "), moves " + std::to_string(moves) +
                   ", matches asked " + std::to_string(matches) + ", leaves " + std::to_string(leaves));
}

void ReportScriptPages(HostContext& context, const peers::LobbyPeer& peer) {
  std::string claims, voice, presence;
  int claimCount = 0, voiceCount = 0, presenceCount = 0;
  for (const peers::LobbyPeer::Request& request : peer.Requests()) {
    if (auto* in = dynamic_cast<const net::Lobby1101Request*>(request.body.get())) {
      presence += (presenceCount++ ? ", " : " (") + std::to_string(in->GetField0());
    }
    if (auto* claim = dynamic_cast<const net::Lobby1091Request*>(request.body.get())) {
      claims += (claimCount++ ? ", " : " (") + std::to_string(claim->GetField0()) + ":" + std::to_string(claim->GetField1());
    }
    if (auto* state = dynamic_cast<const net::Lobby1036Request*>(request.body.get())) {
      voice += (voiceCount++ ? ", " : " (") + std::to_string(state->GetField0());
    }
  }
  if (claimCount) claims += ")";
  if (voiceCount) voice += ")";
  if (presenceCount) presence += ")";
  context.Progress("summary: the scripts' lobby pages: activity claims " + std::to_string(claimCount) + claims +
                   "; voice states reported " + std::to_string(voiceCount) + voice +
                   "; voice channel presence reported " + std::to_string(presenceCount) + presence);
  std::string chosen;
  int choiceCount = 0;
  for (const peers::LobbyPeer::Request& request : peer.Requests()) {
    if (auto* choice = dynamic_cast<const net::Lobby1020Request*>(request.body.get())) {
      chosen += (choiceCount++ ? ", " : " (") + std::to_string(choice->GetField0());
    }
  }
  if (choiceCount) chosen += ")";
  context.Progress("summary: the lobby peer took " + std::to_string(choiceCount) + " character choice(s)" + chosen);
  std::string painted;
  int paintCount = 0;
  for (const peers::LobbyPeer::Request& request : peer.Requests()) {
    if (auto* skin = dynamic_cast<const net::Lobby156Request*>(request.body.get())) {
      painted += (paintCount++ ? ", " : " (") + std::to_string(skin->GetField0()) + " on " +
                 std::to_string(skin->GetField1().size()) + " item(s)";
    }
  }
  if (paintCount) painted += ")";
  context.Progress("summary: the lobby peer took " + std::to_string(paintCount) + " skin assignment(s)" + painted);
}

}  // namespace kestrel::host

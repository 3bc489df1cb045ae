#pragma once
// The sample lobby's data for a signed-in player beside the sign-in and the
// match: the reward track, the timed prompts' switch and the party; and the
// summary of what the client did with them.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "peers/LobbyPeer.h"

namespace kestrel::host {

class HostContext;

/// The values the lobby stores for the sample player and sends with its record: the seen items' group.
std::vector<std::pair<std::string, int64_t>> SampleStoredValues();
/// The sample player's flags in its record, by name.
std::vector<std::pair<std::string, int64_t>> SampleNamedValues();
/// The sample player's value groups in its record: the wallet's currencies by number.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, int64_t>>>> SampleValueGroups();
/// What a match moves on in the sample reward track: the second slot task done, ready to claim.
std::shared_ptr<const net::Lobby1111Request> SampleTrackProgress();
/// The result code the lobby refuses the party's seat move with on --party-refusal: the move is not allowed.
inline constexpr int64_t kPartyMoveRefusal = 402;
/// Installs the sample reward track, the prompts' switch and the party on the peer; a move refusal
/// other than 0 refuses the party panel's seat move with that result code.
void EnableSampleLobbyExtras(peers::LobbyPeer& peer, int64_t playerId, int64_t moveRefusal = 0);
/// One summary line: the prompts dismissed, the claims, the ready switches and the seen groups saved.
void ReportLobbyExtras(HostContext& context, const peers::LobbyPeer& peer);
/// The summary of what the sample scripts' lobby pages asked of the lobby:
/// the activities page's claims and the voice states the match preparation reported.
void ReportScriptPages(HostContext& context, const peers::LobbyPeer& peer);

}  // namespace kestrel::host

#pragma once
// The sample lobby's data for a signed-in player beside the sign-in and the
// match: the reward track, the timed prompts' switch and the party; and the
// summary of what the client did with them.

#include "peers/LobbyPeer.h"

namespace kestrel::host {

class HostContext;

/// Installs the sample reward track, the prompts' switch and the party on the peer.
void EnableSampleLobbyExtras(peers::LobbyPeer& peer, int64_t playerId);
/// One summary line: the party tables the peer pushed, the ready switches, the claims and the prompts dismissed.
void ReportLobbyExtras(HostContext& context, const peers::LobbyPeer& peer);

}  // namespace kestrel::host

/*
 * Holds both latencies in two process-wide integers that start at 0, so a reader gets whatever was
 * stored last.
 */
#include "session/LinkStates.h"

namespace kestrel::session {

namespace {
int lobbyPing = 0;
int battlePing = 0;
}  // namespace

int LobbyLinkState::GetPing() { return lobbyPing; }
void LobbyLinkState::SetPing(int milliseconds) { lobbyPing = milliseconds; }
int BattleLinkState::GetPing() { return battlePing; }
void BattleLinkState::SetPing(int milliseconds) { battlePing = milliseconds; }

}  // namespace kestrel::session

#pragma once
// The quick message's battle request: the wheel names a message by its label
// text, the server by the message's row id, sent as one byte (id + 104) that
// it relays to the sender's teammates as their team line.

#include <cstdint>
#include <string>

namespace kestrel::app {

/// Sends the local team's message whose label is `textId`; false (logged) when
/// the team lists no such message or there is no battle channel.
bool SendQuickMessage(int textId);

/// The quick messages sent since start-up (the summary reads it).
int QuickMessagesSent();

/// A teammate's team line reached the notice feed: logged and counted.
void NoteTeamLineShown(const std::string& line);
int TeamLinesShown();

}  // namespace kestrel::app

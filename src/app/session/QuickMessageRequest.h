#pragma once
// The quick messages' counts for the summary: those the hold button sent
// (through the request cooldown) and the teammates' team lines shown.

#include <string>

namespace kestrel::app {

/// The quick messages sent since start-up (the summary reads it).
int QuickMessagesSent();

/// A teammate's team line reached the notice feed: logged and counted.
void NoteTeamLineShown(const std::string& line);
int TeamLinesShown();

}  // namespace kestrel::app

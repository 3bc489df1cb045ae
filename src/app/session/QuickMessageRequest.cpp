/*
 * Counts the teammates' lines in a global raised once per noted line, while the number sent is
 * read from QuickMessageButton on each call.
 */
#include "app/session/QuickMessageRequest.h"

#include <string>

#include "core/Log.h"
#include "ui/battle/QuickMessages.h"

namespace kestrel::app {

namespace {
int g_linesShown = 0;
}  // namespace

int QuickMessagesSent() { return ui::QuickMessageButton::MessagesSent(); }

void NoteTeamLineShown(const std::string& line) {
  ++g_linesShown;
  Log::Info("notice feed: a teammate's team line \"" + line + "\"");
}

int TeamLinesShown() { return g_linesShown; }

}  // namespace kestrel::app

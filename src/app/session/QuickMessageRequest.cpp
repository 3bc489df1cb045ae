#include "app/session/QuickMessageRequest.h"

#include <string>

#include "battle/RequestSender.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/NetworkManager.h"
#include "ui/battle/QuickMessages.h"

namespace kestrel::app {

namespace {
int g_sent = 0;
int g_linesShown = 0;
// The byte carries the id above this offset, so an id must leave it within a byte.
constexpr int kByteOffset = 104;
}  // namespace

bool SendQuickMessage(int textId) {
  const config::ConfigRow67* message = nullptr;
  for (const config::ConfigRow67* row : ui::LocalTeamMessages()) {
    if (row && row->GetLabelTextId() == textId) message = row;
  }
  if (!message) {
    Log::Error("quick message: the local team lists no message with text " + std::to_string(textId));
    return false;
  }
  const int id = message->GetId();
  if (id < 0 || id > 255 - kByteOffset) {
    Log::Error("quick message: message id " + std::to_string(id) + " does not fit the request");
    return false;
  }
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) {
    Log::Error("quick message: there is no battle channel");
    return false;
  }
  sender->SendMessage670(id);
  ++g_sent;
  Log::Info("quick message: sent message " + std::to_string(id) + " (text " + std::to_string(textId) + ")");
  return true;
}

int QuickMessagesSent() { return g_sent; }

void NoteTeamLineShown(const std::string& line) {
  ++g_linesShown;
  Log::Info("notice feed: a teammate's team line \"" + line + "\"");
}

int TeamLinesShown() { return g_linesShown; }

}  // namespace kestrel::app

#include "app/session/MatchResultHandler.h"

#include <memory>

#include "app/GameApp.h"
#include "app/boot/ResultShowcase.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "core/Log.h"
#include "config/tables/map_tables.gen.h"
#include "ui/MatchSummaryView.h"
#include "ui/battle/BuffOverlay.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/FlowNames.h"
#include "session/ValueHolders.h"
#include "ui/ViewCommands.h"
#include "util/TeamRegistry.h"
#include "world/GameMain.h"

namespace kestrel::app {

namespace {

// The summary of the result record: the blocks are sides 1 and 2, so the
// numbers are the two sides' scores in that order; the heading counts the
// rounds played.
ui::MatchSummaryData SummaryOf(const net::LobbyRecord111& record) {
  ui::MatchSummaryData d;
  d.ownSide = ui::SideResolver::GetLocalSide();
  d.outcome = ui::SideResolver::ResolveSide(record) == 1 ? 1 : 2;
  const int32_t own = record.GetField0();
  const int32_t other = record.GetField1();
  d.first = d.ownSide == 2 ? other : own;
  d.second = d.ownSide == 2 ? own : other;
  const int64_t rounds = static_cast<int64_t>(own) + other;
  d.heading = static_cast<uint8_t>(rounds < 0 ? 0 : rounds > 255 ? 255 : rounds);
  if (const battle::BattleSession* session = battle::ActiveBattle::GetSession()) {
    if (const config::BattleModeRow* mode = session->GetBattleModeRow()) d.modeId = mode->GetColumn0();
    if (const config::ConfigRow54* map = session->GetRow54()) d.entryId = map->GetId();
  }
  return d;
}

// The end view with the record, then the summary over its backdrop unless one is up already;
// answers the summary of the record.
std::shared_ptr<ui::MatchSummaryData> ShowEnd(const std::shared_ptr<net::LobbyRecord111>& record) {
  auto summary = std::make_shared<ui::MatchSummaryData>(SummaryOf(*record));
  ui::ViewCommands::Open(MatchResultHandler::kEndView, MatchResultHandler::kEndLayer, ui::ViewArgs{record});
  if (ui::ViewCommands::IsVisible(MatchResultHandler::kSummaryView)) return summary;
  ui::ViewCommands::Open(MatchResultHandler::kBackdropView, MatchResultHandler::kBackdropLayer, ui::ViewArgs{});
  ui::ViewCommands::Open(MatchResultHandler::kSummaryView, MatchResultHandler::kSummaryLayer, ui::ViewArgs{*summary});
  return summary;
}

class EndScreenPresenter final : public battle::IRoundEndPresenter {
 public:
  // The session hands on what the handler gave it: the lobby's result record.
  void Show(const std::shared_ptr<void>& result, std::function<void(std::shared_ptr<void>)> done) override {
    auto record = std::static_pointer_cast<net::LobbyRecord111>(result);
    if (!record) {
      Log::Error("battle end: the round's end came without its result record");
      return;
    }
    std::shared_ptr<ui::MatchSummaryData> summary = ShowEnd(record);
    if (done) done(summary);
  }
};

}  // namespace

std::shared_ptr<battle::IRoundEndPresenter> MatchResultHandler::EndPresenter() {
  return std::make_shared<EndScreenPresenter>();
}

void MatchResultHandler::InstallEndPresenter() {
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->SetRoundEndPresenter(EndPresenter());
}

void MatchResultHandler::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  Keep(tag, message);
  session::HeldLobbyMessage& held = session::HeldLobbyMessage::GetInstance();
  held.Store(&message);
  // The battle's end screen shows the result while the battle is still on the
  // screen; its continue button leads on to the match result pages.
  const std::shared_ptr<net::Lobby1032Request>& result = held.GetMessage();
  if (!result || !result->GetField0()) return;
  // The result pages' experience section reads the player's experience from
  // the match registry, which keeps it from the result record.
  if (util::TeamRegistry* teams = session::AppHooks::TeamRegistry(); teams && result->GetField0()->GetField4()) {
    teams->SetExperienceRecord(result->GetField0()->GetField4());
  }
  if (GameApp::GetInstance().GetFlowState() != session::FlowNames::kD) return;
  // The battle still on the screen takes its result: the main game keeps it
  // with an entry per listed player, the showcase puts them on its stage, and
  // the session's round-end presenter shows the end screen (the entries are
  // built first, for the end view reads them).
  bool presented = false;
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) {
    world::GameMain::GetInstance().BuildResultEntries(*result->GetField0());
    ResultShowcase::Raise();
    const battle::BattleManager* manager = battle::BattleManager::GetInstance();
    presented = manager && manager->GetRoundEndPresenter();
    session->OnBattleResult(result->GetField0());
  }
  if (!presented) ShowEnd(result->GetField0());
}

}  // namespace kestrel::app

/*
 * Fills the result panel step by step and runs those steps for the battle result view. Outcome and
 * scores come from the record handed to OnShow, the mode and the reward lines from the team
 * registry, the side mark from the connection's session info. Bind has to find the panel's root
 * before OnShow; without it the steps are skipped, though the other views are still closed and the
 * sound still starts. The rewards come last, after a delay the view may not outlive.
 */
#include "ui/result/BattleResultView.h"

#include <string>
#include <vector>

#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "ui/AudioHelper.h"
#include "ui/HudHooks.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "ui/result/MatchResultView.h"
#include "ui/result/ResultParts.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {

namespace {

using namespace result;

constexpr engine::Color kVictoryColour{255 / 255.0f, 226 / 255.0f, 63 / 255.0f, 1};
constexpr engine::Color kDefeatColour{171 / 255.0f, 171 / 255.0f, 171 / 255.0f, 1};

/// The child at the path, or none with an error naming the path and the parent.
engine::Ref<engine::Transform> Logged(const engine::Ref<engine::Transform>& parent, const std::string& path) {
  engine::Ref<engine::Transform> t = parent ? parent->Find(path) : nullptr;
  if (!t) Log::Error("result panel: no child '" + path + "' under '" + (parent ? parent->gameObject()->name() : "") + "'");
  return t;
}

template <class T>
engine::Ref<T> LoggedComponent(const engine::Ref<engine::Transform>& parent, const std::string& path) {
  // Logged has already reported a missing child, so the second error is kept for a child that
  // exists without the component: one message for each problem.
  engine::Ref<engine::Transform> t = Logged(parent, path);
  engine::Ref<T> c = t ? t->gameObject()->template GetComponent<T>() : nullptr;
  if (t && !c) Log::Error("result panel: the child '" + path + "' lacks its component");
  return c;
}

void Shown(const engine::Ref<engine::Transform>& t, bool shown) {
  if (t) UIHelper::SetShownByScale(t, shown);
}

void SetTextColour(const engine::Ref<engine::Text>& text, const std::string& value, engine::Color colour) {
  if (!text) return;
  text->SetText(value);
  text->SetColor(colour);
}

}  // namespace

// Only a missing root fails the bind. The later steps test each element before they use it, so a
// panel that lacks a mark still shows the rest.
bool ResultPanel::Bind(const engine::Ref<engine::Transform>& panel) {
  root = panel;
  if (!root) return false;
  outcome = LoggedComponent<engine::Text>(root, kOutcomePath);
  side1Mark = Logged(root, kSide1Path);
  extraMark = Logged(root, kExtraPath);
  defeatMark = Logged(root, kDefeatPath);
  modeText = LoggedComponent<LocalizedText>(root, kModePath);
  side2Mark = Logged(root, kSide2Path);
  victoryMark = Logged(root, kVictoryPath);
  root->gameObject()->SetActive(true);
  return true;
}

void ResultPanel::ShowModeName() const {
  const util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  // Mode 0 stands for "not set", with or without a registry, and starts the fallback to the
  // running battle.
  int32_t mode = teams ? teams->GetMode() : 0;
  // A registry the match has not told its mode: the mode of the battle still on the screen.
  if (mode == 0) {
    const battle::BattleSession* running = battle::ActiveBattle::GetSession();
    const config::BattleModeRow* own = running ? running->GetBattleModeRow() : nullptr;
    if (own) mode = own->GetColumn0();
  }
  auto modes = config::ConfigTables::GetBattleModeTable();
  const config::BattleModeRow* row = modes ? modes->GetRow(mode) : nullptr;
  if (!row) {
    Log::Error("battle result: no battle mode row " + std::to_string(mode));
    return;
  }
  if (modeText) modeText->SetTextId(row->GetColumn2());
}

// Compares the record's first score with its second and does not consult the local side: 3 to 3 is
// a victory, 2 to 3 a defeat. No record counts as 0 to 0, which takes the victory branch.
void ResultPanel::ShowOutcome(const net::LobbyRecord111* record) const {
  const int64_t a = record ? record->GetField0() : 0;
  const int64_t b = record ? record->GetField1() : 0;
  const bool victory = a >= b;
  SetTextColour(outcome, LanguageManager::GetInstance().GetText(victory ? kVictoryText : kDefeatText),
                victory ? kVictoryColour : kDefeatColour);
  Shown(victoryMark, victory);
  Shown(defeatMark, !victory);
  Shown(extraMark, false);
}

void ResultPanel::ShowSide() const {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  const int side = info ? info->GetSide() : 0;
  // Any side but 1 or 2, including the 0 used without session info, leaves both marks as they
  // were.
  if (side != 1 && side != 2) return;
  Shown(side1Mark, side == 1);
  Shown(side2Mark, side == 2);
}

// Looks its two texts up on each call, since Bind keeps no reference to them. Without a record
// they keep their present content.
void ResultPanel::ShowScores(const net::LobbyRecord111* record) const {
  if (!root || !record) return;
  SetText(ComponentAt<engine::Text>(root, kScoreAPath), std::to_string(record->GetField0()));
  SetText(ComponentAt<engine::Text>(root, kScoreBPath), std::to_string(record->GetField1()));
}

void ResultPanel::ShowRewards() const {
  const util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  const std::vector<util::SettlementEntry>* list = teams ? teams->GetSettlements() : nullptr;
  if (!list || !root) return;
  std::vector<config::ScoreRecord> records;
  for (const util::SettlementEntry& entry : *list) {
    records.push_back({entry.configId, static_cast<int32_t>(entry.value)});
  }
  const std::vector<config::ScoreLine> lines =
      config::ResultScoreLines(records, config::ConfigTables::GetConfigTable64().get());
  // Stops at the shorter of the list and the panel's four lines. With two results, Line0 and Line1
  // are switched on and the other two are not touched.
  for (size_t j = 0; j < lines.size() && j < static_cast<size_t>(kRewardLines); ++j) {
    engine::Ref<engine::Transform> line = Logged(root, kRewardLinePrefix + std::to_string(j));
    // The index moves on past a missing line, so its entry is dropped and the later ones keep
    // their places.
    if (!line) continue;
    line->gameObject()->SetActive(true);
    SetTextColour(ComponentAt<engine::Text>(line, kRewardNamePath),
                  LanguageManager::GetInstance().GetText(lines[j].TextId), lines[j].Colour);
    SetTextColour(ComponentAt<engine::Text>(line, kRewardValuePath), lines[j].ValueText, lines[j].Colour);
  }
}

void BattleResultView::OnBindControls() {
  HudHooks::SetTraceLoads(false);
  bound_ = panel_.Bind(Logged(GetTransform()->transform(), kPanelPath));
}

void BattleResultView::OnShow(const std::any& data) {
  // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
  // payload ends in the same logged error as an empty one.
  const ViewArgs* args = std::any_cast<ViewArgs>(&data);
  if (!args || args->empty()) {
    Log::Error("battle result: opened without its result record");
    return;
  }
  std::shared_ptr<net::LobbyRecord111> record;
  // The type must match exactly. With anything else in front the record stays none, which
  // ShowOutcome and ShowScores both accept.
  if (const auto* r = std::any_cast<std::shared_ptr<net::LobbyRecord111>>(&args->front())) record = *r;
  if (ViewManager* manager = GetManager()) {
    static const ViewManager::ViewPredicate closes = [](BaseView& view) {
      // typeid of the reference gives the view's dynamic type, so this screen and the match result
      // view are spared by exact type.
      return typeid(view) != typeid(BattleResultView) && typeid(view) != typeid(MatchResultView);
    };
    manager->CloseAll(closes);
  }
  if (bound_) {
    panel_.ShowModeName();
    panel_.ShowOutcome(record.get());
    panel_.ShowSide();
    panel_.ShowScores(record.get());
    // The panel outlives the delay only while the view does.
    std::weak_ptr<bool> alive = alive_;
    battle::DelayedCall::Run(
        [this, alive] {
          // The captured this may dangle by the time the delay ends. The weak pointer is a copy
          // inside the lambda and expires with the view's alive_, so it has to be tested before
          // the panel is touched.
          if (alive.lock()) panel_.ShowRewards();
        },
        kRewardDelay);
  }
  const util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  // The sound follows the registry's flag, not the scores compared in ShowOutcome. No registry
  // gives the other sound.
  AudioHelper::PostEvent(teams && teams->GetFlag() != 0 ? kWinSound : kOtherSound, session::AppHooks::MusicEmitter());
}

}  // namespace kestrel::ui

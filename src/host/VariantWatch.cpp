/*
 * Polls the battle's variant switcher once a frame and folds what it finds into maxima, flags and
 * a set of ids, which Describe later turns into one line of text. Frame returns early while no
 * variant is selected. The first frame with one latches the selection, and later frames follow the
 * selected body's level to report a capture's start and then the taking. Nothing here resets
 * between battles, so one object serves one battle.
 */
#include "host/VariantWatch.h"

#include <algorithm>
#include <cstdio>

#include "battle/BattleContext.h"
#include "battle/SceneSwitches.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "session/ScreenEffectSlots.h"
#include "ui/ViewManager.h"
#include "ui/battle/ObjectMarkerView.h"

namespace kestrel::host {

void VariantWatch::Frame(const Report& report) {
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  battle::IVariantBody* body = switcher ? switcher->GetSelectedVariant() : nullptr;
  if (!body) return;
  // Id 0 means nothing has been latched yet. Once a non-zero id is read, the id, the point count
  // and the session text stay as they were, even if the switcher selects another point.
  if (!selected_) {
    selected_ = switcher->GetSelectedId();
    points_ = switcher->GetVariantTable().size();
    const battle::BattleSession* session = battle::ActiveBattle::GetSession();
    const config::BattleModeRow* mode = session ? session->GetBattleModeRow() : nullptr;
    session_ = mode ? mode->GetColumn3() : std::string("?");
    const engine::Vector3 at = body->GetAnchorPosition();
    char where[64];
    std::snprintf(where, sizeof where, "(%.1f, %.1f)", at.x, at.z);
    report("battle: the " + session_ + " session's switcher holds " + std::to_string(points_) +
           " objective points; point " + std::to_string(selected_) + " selected at " + where);
  }
  // The largest count of one frame is kept, so marks that go away later don't lower the summary's
  // number.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext())
    markers_ = std::max(markers_, static_cast<int>(context->GetMarkedObjects().size()));
  // The object marker view keeps a marker for each marked object the local side is shown.
  if (const ui::ObjectMarkerView* view = ui::ViewManager::GetInstance().GetView<ui::ObjectMarkerView>()) {
    shownMarkers_ = std::max(shownMarkers_, static_cast<int>(view->markers().size()));
  }
  // The effects shown this frame: the scene's own and the battle's.
  for (int32_t id : session::ScreenEffectSlots::GetInstance().Active()) screenEffects_.insert(id);
  const float progress = body->GetLevel();
  mostProgress_ = std::max(mostProgress_, progress);
  // The server's rate moves the level on between its messages: a rising level is a capture.
  const bool taking = progress > lastProgress_ && !taken_;
  lastProgress_ = progress;
  // Reports on the change only, not on each rising frame. A level that holds or falls ends the
  // taking: levels 10, 20, 20, 30 count as two starts.
  if (taking && !taking_) {
    ++captureStarts_;
    report("battle: objective point " + std::to_string(selected_) + " is being taken");
  }
  taking_ = taking;
  const auto [player, flag] = switcher->GetOwner();
  // The first owner found is kept. Once taken_ is set, a rising level no longer counts as a
  // capture.
  if (!taken_ && player != 0 && body->IsMarked()) {
    taken_ = true;
    owner_ = player;
    report("battle: objective point " + std::to_string(selected_) + " taken by player " + std::to_string(player) +
           (flag ? "" : " (the server's flag clear)"));
  }
}

std::string VariantWatch::Describe() const {
  // The ids each bring a leading space, so "none" carries one too; ids 3 and 8 read "shown 3 8",
  // in ascending order.
  std::string effects = screenEffects_.empty() ? std::string(" none") : std::string();
  for (int32_t id : screenEffects_) effects += " " + std::to_string(id);
  char most[16];
  std::snprintf(most, sizeof most, "%.0f", mostProgress_);
  return "the " + session_ + " battle selected objective point " + std::to_string(selected_) + " of " +
         std::to_string(points_) + " (" + std::to_string(markers_) + " marked objects, " +
         std::to_string(shownMarkers_) + " on the object marker view), captures begun " +
         std::to_string(captureStarts_) + ", progress seen up to " + most + " %, " +
         (taken_ ? "taken by player " + std::to_string(owner_) : std::string("not taken")) + ", screen effects shown" +
         effects;
}

}  // namespace kestrel::host

/*
 * Polls the objective controller once a battle frame and compares it with what earlier frames left
 * in the members. Differences go out at once through the report callback, while counts, maxima and
 * the list of states pile up for Describe to put into one sentence. Nothing here clears the
 * members, so one object stands for one battle. Until a controller with sites exists Frame returns
 * early and Seen stays false.
 */
#include "host/ObjectiveWatch.h"

#include <algorithm>

#include "battle/modes/ObjectiveController.h"
#include "battle/modes/ObjectiveEventCounter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "world/scene_objects/ThrownObjects.h"

namespace kestrel::host {

void ObjectiveWatch::Frame(const Report& report) {
  if (!battle::ObjectiveController::Exists()) return;
  battle::ObjectiveController& controller = *battle::ObjectiveController::GetInstance();
  if (controller.Sites.empty()) return;
  // Runs on the first frame with sites only, as a zero count doubles as "not seen yet". The
  // session's name is fixed here too, and stays "?" if there is no mode row at that moment.
  if (!sites_) {
    sites_ = controller.Sites.size();
    const battle::BattleSession* session = battle::ActiveBattle::GetSession();
    const config::BattleModeRow* mode = session ? session->GetBattleModeRow() : nullptr;
    session_ = mode ? mode->GetColumn3() : std::string("?");
  }
  // Each round's naming of the active sites renews the list; the interface labels and names them.
  const auto& active = controller.GetActiveSites();
  // A missing or empty list leaves active_ alone, so the summary can still name the last active
  // sites after they are gone.
  if (active && !active->empty()) {
    std::string line;
    for (const auto& site : *active) {
      if (!site) continue;
      if (!line.empty()) line += ", ";
      line += site->GetLabel() + " " + site->GetDisplayName().value_or("(no name)");
    }
    // The whole text is compared, so a new label, name or order is reported as well as a new site.
    if (line != active_) {
      active_ = line;
      report("battle: the " + session_ + " session's active objective sites: " + active_);
    }
  }
  const auto id = static_cast<uint32_t>(controller.GetCurrentSiteId().ToInt64());
  // Id 0 means that no site holds the device. It is remembered too, so the ids 5, 5, 0, 5 count as
  // two holdings, not one or three.
  if (id != holding_) {
    holding_ = id;
    if (id != 0) {
      ++held_;
      report("battle: objective site " + controller.GetCurrentSiteLabel().value_or("?") + " holds the device");
    }
  }
  // The text the interface shows for that site follows the objective state.
  if (id != 0) {
    const std::string text = controller.GetCurrentSiteStatusText().value_or("");
    if (text != heldText_) report("battle: the objective site's status text: '" + text + "' (state " +
                                  std::to_string(controller.GetState()) + ")");
    // Written only while a site holds the device, so the last text outlives the holding and
    // Describe can quote it.
    heldText_ = text;
  }
  // state_ starts at 0, so an opening state 0 is not listed: 0, 1, 1, 2 is kept as 1, 2.
  if (controller.GetState() != state_) {
    state_ = controller.GetState();
    states_.push_back(state_);
  }
  // The device phase: the interface tracks the device and shows the phase's progress.
  if (controller.IsDeviceTracked()) {
    if (!tracked_) report("battle: the objective device is tracked in the device phase");
    tracked_ = true;
    mostProgress_ = std::max(mostProgress_, battle::ObjectiveController::GetPhaseProgress());
  }
  // The server's state for the device, which its model keeps.
  auto* device = dynamic_cast<world::ModeThrowable*>(controller.GetDevice());
  // Without a device, or with one of another class, the cast gives null and so does the model.
  const world::ModeThrowableModel* model = device ? device->GetModeModel() : nullptr;
  const std::optional<uint8_t> deviceState = model ? model->GetState() : std::nullopt;
  if (deviceState && deviceState != deviceState_)
    report("battle: the objective device holds the server's state " + std::to_string(*deviceState));
  // Without a model the remembered state stays. A model without a state clears it, so the same
  // number is reported again when it returns.
  if (model) deviceState_ = deviceState;
  siteEvents_ = std::max(siteEvents_, battle::ObjectiveEventCounter::GetInstance().GetCount());
}

// Progress is scaled and cut to a whole number, so 0.756 reads as 75 %.
std::string ObjectiveWatch::Describe() const {
  std::string states;
  for (int32_t s : states_) states += (states.empty() ? "" : " ") + std::to_string(s);
  return "the " + session_ + " battle's " + std::to_string(sites_) + " objective sites: the active ones " +
         (active_.empty() ? std::string("none") : active_) +
         "; active site states heard " + std::to_string(siteEvents_) + "; a site held the device " +
         std::to_string(held_) + " time(s)" + (held_ ? " (shown as '" + heldText_ + "')" : std::string()) +
         "; the objective state went " + (states.empty() ? "nowhere" : states) + "; the device phase " +
         (tracked_ ? "tracked it, its progress seen up to " + std::to_string(static_cast<int>(mostProgress_ * 100)) + " %"
                   : std::string("never came"));
}

}  // namespace kestrel::host

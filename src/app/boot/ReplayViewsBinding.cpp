#include "app/boot/ReplayViewsBinding.h"

#include <exception>
#include <functional>
#include <sstream>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/ReplayFocus.h"
#include "core/Log.h"
#include "engine/Camera.h"
#include "render/ReplayTracking.h"
#include "script/binding/Binding.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/battle/ReplayViews.h"

namespace kestrel::app {

namespace {

constexpr int kImageView = 20;
constexpr int kTrackView = 21;

struct BattleReplay {};

const battle::ReplayDirector* Director() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? &session->GetReplayDirector() : nullptr;
}

battle::IBattleCharacter* Followed() {
  const battle::ReplayDirector* director = Director();
  battle::IBattleAgent* killer = director ? director->GetTarget() : nullptr;
  return killer ? killer->GetCharacter() : nullptr;
}

// The script's test, asked every frame by the view: a failing script is
// logged once and counts as over, so the view never waits on a broken test.
std::function<bool()> FinishedTest(std::function<bool()> test, const char* view) {
  if (!test) return {};
  auto failed = std::make_shared<bool>(false);
  return [test = std::move(test), failed, view] {
    if (*failed) return true;
    try {
      return test();
    } catch (const std::exception& e) {
      *failed = true;
      Log::Error(std::string("scripts: the ") + view + "'s end test failed: " + e.what());
      return true;
    }
  };
}

bool Open(int id, int layer, std::any record) {
  try {
    ui::ViewCommands::Open(id, layer, true, ui::ViewArgs{std::move(record)});
    return true;
  } catch (const std::exception& e) {
    Log::Error("scripts: cannot open view " + std::to_string(id) + ": " + e.what());
    return false;
  }
}

std::string Number(float v) {
  std::ostringstream out;
  out.precision(1);
  out << std::fixed << v;
  return out.str();
}

}  // namespace

void OpenReplayViewsBinding(lua_State* L) {
  script::binding::Class<BattleReplay>(L, "BattleReplay")
      // A death or round replay sequence is on the screen.
      .Static("IsOnScreen", [] {
        const battle::BattleContext* context = battle::ActiveBattle::GetContext();
        return context != nullptr && context->GetReplayViewState() == 1;
      })
      // 1 follows the local player's killer; the final kill's kind otherwise; 0 without a replay.
      .Static("GetMode", [] {
        const battle::ReplayDirector* director = Director();
        return director ? director->GetMode() : 0;
      })
      .Static("GetKiller", [] {
        const battle::IBattleCharacter* c = Followed();
        return c ? c->GetCharacterId() : 0;
      })
      .Static("GetKillerName", [] {
        const battle::IBattleCharacter* c = Followed();
        const battle::CharacterSpawnInfo* info = c ? c->GetSpawnInfo() : nullptr;
        return info ? info->GetDisplayName() : std::string();
      })
      // Where the followed kill happened, on the ground plane (x, z).
      .Static("GetKillX", [] {
        const battle::ReplayDirector* director = Director();
        return director ? director->GetKillData().position.x : 0.0f;
      })
      .Static("GetKillZ", [] {
        const battle::ReplayDirector* director = Director();
        return director ? director->GetKillData().position.z : 0.0f;
      })
      .Static("OpenImageView",
              [](int layer, std::string title, int playerId, std::function<bool()> isFinished) {
                ui::ReplayImageData data;
                data.title = std::move(title);
                data.playerId = playerId;
                // The killer's picture, taken now; the view gives it back when it goes, and
                // a record no view took gives it back itself, however the open was refused.
                battle::BattleSession* session = battle::ActiveBattle::GetSession();
                data.texture = session ? session->CapturePortrait(playerId) : nullptr;
                data.isFinished = FinishedTest(std::move(isFinished), "replay image view");
                Open(kImageView, layer, std::move(data));
              })
      .Static("OpenTrackView",
              [](int layer, float startTime, float trackFirst, float trackSecond, float markerFirst,
                 float markerSecond, std::function<bool()> isFinished) {
                ui::ReplayTrackData data{startTime, trackFirst, trackSecond, markerFirst, markerSecond,
                                         FinishedTest(std::move(isFinished), "replay track view")};
                Open(kTrackView, layer, std::move(data));
              })
      // What the open image view shows: its title, whether the player's card and the picture are up, and whether it is done.
      .Static("DescribeImageView", [] {
        const auto* view = ui::ViewManager::GetInstance().GetView<ui::ReplayImageView>();
        if (!view) return std::string();
        return "'" + (view->title() ? view->title()->text() : std::string()) + "', the player's card " +
               (view->info() && view->info()->IsShown() ? "shown" : "hidden") + ", the killer's picture " +
               (view->image() && view->image()->gameObject()->activeSelf() ? "shown" : "hidden") +
               (view->IsDone() ? ", done" : "");
      })
      // What the open track view drove: the tracker's time and values, the marker's values and refreshes.
      .Static("DescribeTrackView", [] {
        const auto* view = ui::ViewManager::GetInstance().GetView<ui::ReplayTrackView>();
        if (!view || !view->tracker() || !view->marker()) return std::string();
        const render::ReplayTracker& t = *view->tracker();
        const render::ReplayMarker& m = *view->marker();
        return "tracker " + std::string(t.IsRunning() ? "running" : "stopped") + " after " + Number(t.GetElapsed()) +
               " s (" + Number(t.GetFirst()) + ", " + Number(t.GetSecond()) + "), marker (" + Number(m.GetFirst()) +
               ", " + Number(m.GetSecond()) + ") refreshed " + std::to_string(m.GetRefreshCount()) + " time(s)" +
               (m.IsFinished() ? ", finished" : "") + ", skip " +
               (view->skip() && view->skip()->gameObject()->activeSelf() ? "shown" : "hidden");
      });
}

}  // namespace kestrel::app

/*
 * Gives the scripts one call that opens the battle result view and one that describes it. Open
 * takes its record from the held lobby message, while Describe reads the texts and marks of the
 * view itself, so it reports what is on the screen rather than what was sent.
 */
#include "app/boot/ResultScreenBinding.h"

#include <exception>
#include <string>

#include "core/Log.h"
#include "engine/Text.h"
#include "net/lobby/lobby.gen.h"
#include "script/binding/Binding.h"
#include "session/ValueHolders.h"
#include "ui/UIHelper.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/result/BattleResultView.h"

namespace kestrel::app {

namespace {

constexpr int kResultView = 29;

// Carries nothing; it only gives the binding a type to register the static functions under.
struct BattleResultScreen {};

// A missing root, child or text component gives an empty string, so a description still comes out
// with a gap in it.
std::string TextAt(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root ? root->Find(path) : nullptr;
  engine::Ref<engine::Text> text = t ? t->GetComponent<engine::Text>() : nullptr;
  return text ? text->text() : std::string();
}

std::string Describe() {
  const auto* view = ui::ViewManager::GetInstance().GetView<ui::BattleResultView>();
  if (!view || !view->panel().root) return {};
  const ui::ResultPanel& p = view->panel();
  // Marks are judged by their scale, unlike the reward lines below, which count by their object's
  // active flag.
  const auto shown = [](const engine::Ref<engine::Transform>& t) { return t && ui::UIHelper::IsShownByScale(t); };
  int lines = 0;
  for (int j = 0; j < ui::ResultPanel::kRewardLines; ++j) {
    engine::Ref<engine::Transform> line = p.root->Find(ui::ResultPanel::kRewardLinePrefix + std::to_string(j));
    if (line && line->gameObject()->activeSelf()) ++lines;
  }
  const std::string outcome = p.outcome ? p.outcome->text() : std::string();
  // Reads, for example, 'Won' (victory mark), scores 3:1, side 1 marked, 2 reward line(s). If both
  // marks of a pair are shown, victory and side 1 are the ones named.
  return "'" + outcome + "' (" + (shown(p.victoryMark) ? "victory" : shown(p.defeatMark) ? "defeat" : "no") +
         " mark), scores " + TextAt(p.root, ui::ResultPanel::kScoreAPath) + ":" +
         TextAt(p.root, ui::ResultPanel::kScoreBPath) + ", side " +
         (shown(p.side1Mark) ? "1" : shown(p.side2Mark) ? "2" : "none") + " marked, " + std::to_string(lines) +
         " reward line(s)";
}

}  // namespace

void OpenResultScreenBinding(lua_State* L) {
  script::binding::Class<BattleResultScreen>(L, "BattleResultScreen")
      // Opens the screen with the result record of the lobby's held result message; false without one.
      .Static("Open",
              [](int layer) {
                const auto& held = session::HeldLobbyMessage::GetInstance().GetMessage();
                // The shared pointer keeps the record alive for the opening, even if the held
                // message is replaced meanwhile.
                std::shared_ptr<net::LobbyRecord111> record = held ? held->GetField0() : nullptr;
                if (!record) return false;
                // A standard exception from the opening ends here: it is logged and the script
                // gets false, the same answer as for a missing record.
                try {
                  ui::ViewCommands::Open(kResultView, layer, true, ui::ViewArgs{record});
                } catch (const std::exception& e) {
                  Log::Error("scripts: cannot open the battle result screen: " + std::string(e.what()));
                  return false;
                }
                return true;
              })
      .Static("Describe", &Describe);
}

}  // namespace kestrel::app

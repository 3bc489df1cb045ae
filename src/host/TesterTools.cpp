/*
 * Plays a fixed course of acts at the debug panels, working their own buttons, toggles and inputs
 * and passing each outcome to `say` as text. Frame is the sequencer: step_ picks the act, a
 * `return` in the switch keeps the step for the next frame, and a `break` moves on and zeroes
 * frames_. Place has to come first, since it sets overlay_, the root under which the later acts
 * find their panels by path; the log console is reached through LogConsole instead. Some acts
 * build on earlier ones, so their order matters: the message chosen in one act is repeated in the
 * next, and counts taken before an action are compared after it.
 */
#include "host/TesterTools.h"

#include <string_view>
#include <vector>

#include "app/boot/ErrorReporter.h"
#include "app/boot/MemoryOverlay.h"
#include "app/boot/SceneStates.h"
#include "app/panels/DebugCommandPanel.h"
#include "app/panels/QualityDebugPanel.h"
#include "battle/match/RoomFlowDebug.h"
#include "core/EventMessenger.h"
#include "core/LogConsole.h"
#include "engine/Debug.h"
#include "engine/ImmediateGui.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "peers/LobbyPeer.h"
#include "render/debug/LobbyRequestTestPanel.h"
#include "render/debug/MessageCatalog.h"
#include "render/debug/MessageTestPanel.h"
#include "script/LuaHost.h"
#include "session/UpdateFlowMarker.h"
#include "ui/FrameRateMeters.h"
#include "ui/LogConsolePanel.h"
#include "ui/ScriptCallRepeater.h"
#include "ui/UIRoot.h"
#include "util/DebugPanels.h"
#include "util/debug/DeviceInfoReadout.h"

namespace kestrel::host {

namespace {

// Finds a component by its path below `root`. A null root, a path that leads nowhere and an object
// without a T all end in a null reference, so callers need just one check.
template <class T>
engine::Ref<T> Under(const engine::Ref<engine::GameObject>& root, std::string_view path) {
  engine::Ref<engine::Transform> t = root ? root->transform()->Find(path) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

engine::Ref<engine::GameObject> ConsoleRoot() { return LogConsole::Root(); }

/// A tester's tap: the button's click, as the pointer gives it.
bool Click(const engine::Ref<engine::Button>& button) {
  // The result doubles as a count: callers add it up, a missing button giving 0 and an invoked one
  // 1.
  if (!button) return false;
  button->onClick.Invoke();
  return true;
}

/// The drawn button of a tab panel's place, as the row prefab drew it.
engine::Ref<engine::Button> DrawnButton(util::DebugTabPanel& panel, int index) {
  // Button i of the panel is taken to be child i of its transform. With 8 buttons but 6 drawn
  // children, indexes 6 and 7 give null, Click returns false, and the pressed total reads 6.
  engine::Ref<engine::Transform> t = panel.transform();
  return index < t->childCount() ? t->GetChild(index)->gameObject()->GetComponent<engine::Button>() : nullptr;
}

/// The rows as "label value" pairs, as the drawn rows show them.
std::string Rows(const util::DebugInfoPanel& panel, size_t first = 0, size_t count = 100) {
  std::string out;
  const auto& rows = panel.GetRows();
  // Both limits apply: Rows(panel, 0, 4) gives rows 0 to 3, fewer if the panel has fewer, and an
  // empty string if `first` is past the end.
  for (size_t i = first; i < rows.size() && i < first + count; ++i) {
    if (!out.empty()) out += ", ";
    // The label's text is preferred because it is what the screen shows; the stored value stands
    // in for a row that has no label yet.
    out += rows[i].label + " " + (rows[i].valueLabel ? rows[i].valueLabel->text() : rows[i].value);
  }
  return out;
}

// Gives a line such as "info 12, warnings 3, errors 0, asserts 0; 15 of 15 listed". The names are
// matched to the panel's counters by position, so both must keep the same order; a counter without
// a text shows as "-".
std::string Counters(const ui::LogConsolePanel& panel) {
  static constexpr const char* kNames[4] = {"info", "warnings", "errors", "asserts"};
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    if (!out.empty()) out += ", ";
    engine::Text* text = panel.GetCounters()[i];
    out += std::string(kNames[i]) + " " + (text ? text->text() : std::string("-"));
  }
  return out + "; " + std::to_string(LogConsole::VisibleCount()) + " of " + std::to_string(LogConsole::EntryCount()) +
         " listed";
}

/// Requests of a tag the loopback lobby has taken.
size_t Count(const peers::LobbyPeer& lobby, int tag) {
  // The comparison adds 0 or 1 per request, so tags 106, 1002, 106 give 2 for 106. The total
  // covers the whole list, not just the latest act, which is why acts that need a difference take
  // a count beforehand.
  size_t n = 0;
  for (const peers::LobbyPeer::Request& request : lobby.Requests()) n += request.tag == tag;
  return n;
}

// The caption Messages looks for at each level of the battle group; where it is not offered, the
// first real option is taken.
constexpr const char* kBattleMessage = "BattleMessage108";

// Looked up afresh for each act rather than kept, and null when the console's expanded part cannot
// be found.
ui::LogConsolePanel* ConsolePanel() {
  engine::Ref<engine::GameObject> root = ConsoleRoot();
  engine::Ref<ui::LogConsolePanel> panel = Under<ui::LogConsolePanel>(root, LogConsole::kExpandedPart);
  return panel.get();
}

}  // namespace

// Sequencer of the course, run once a frame. Signing out only pauses it: waited_, step_ and
// frames_ keep their values until the player is signed in again.
void TesterTools::Frame(bool signedIn, double step, const Say& say, const peers::LobbyPeer& lobby) {
  if (step_ == kDone || !signedIn) return;
  // Only signed-in time counts. With a step of 0.5, eight frames bring waited_ to 4.0 and the
  // ninth runs step 0.
  if (waited_ < kStartSeconds) {
    waited_ += step;
    return;
  }
  // Counts the frames spent in the present step, so an act sees 1 on its first frame; the waits
  // below and in the acts measure themselves by it.
  ++frames_;
  switch (step_) {
    case 0: Place(say); break;
    case 1: break;  // the overlay's panels start
    case 2: Console(0, say); break;
    case 3: QualityPass(1, say); break;
    case 4: QualityPass(2, say); break;
    case 5: MemoryAndDevice(say); break;
    case 6: LobbyRequests(say, lobby); break;
    case 7:
      // The loopback lobby takes the two requests a moment later.
      if (Count(lobby, 1002) == 0 && frames_ < kWaitFrames) return;
      // Reached also when the wait runs out: on frame 300 the course goes on and reports a count
      // of 0 instead of hanging.
      say("tester: the lobby took request 106 " + std::to_string(Count(lobby, 106)) + " time(s) and request 1002 " +
          std::to_string(Count(lobby, 1002)) + " time(s)");
      break;
    case 8: Messages(0, say, lobby); break;
    case 9: Messages(1, say, lobby); break;
    case 10:
      // Act 2 picks another message and then rebuilds the panel, so it is held back until the
      // repeats started by act 1 are over.
      if (overlay_ && Under<render::MessageTestPanel>(overlay_, "Messages")->IsRepeating()) return;
      Messages(2, say, lobby);
      break;
    case 11:
      // Four is the sum of what was sent so far: one from the lobby request panel, one from the
      // message panel's send button and two from its repeat.
      if (Count(lobby, 106) < 4 && frames_ < kWaitFrames) return;
      Messages(3, say, lobby);
      break;
    case 12: Console(1, say); break;
    case 13: Console(2, say); break;
    case 14: Console(3, say); break;
    case 15: Console(4, say); break;
    case 16:
      // Act 5 returns false while the badge is still empty; leaving here without the increment
      // below calls it again next frame.
      if (!Console(5, say)) return;
      break;
    case 17: Commands(0, say, lobby); break;
    case 18: Commands(1, say, lobby); break;
    case 19: Repeater(0, say); break;
    case 20:
      if (!Repeater(1, say)) return;
      break;
    case 21:
      if (!Repeater(2, say)) return;
      break;
    case 22:
      // Must be read before Commands presses the reconnect button, as the next step waits for the
      // count to differ from it. If it goes from 1 to 2, one connection is reported.
      acceptsBefore_ = lobby.AcceptCount();
      Commands(2, say, lobby);
      break;
    case 23:
      // The lobby reconnect lands a moment later: a second connection the lobby accepts.
      if (lobby.AcceptCount() == acceptsBefore_ && frames_ < kWaitFrames) return;
      say("summary: tester tools: the lobby accepted " + std::to_string(lobby.AcceptCount() - acceptsBefore_) +
          " connection(s) after the reconnect command; the lobby took request 106 " +
          std::to_string(Count(lobby, 106)) + " time(s) in all");
      break;
    // Step 24 is the first without a case. Returning here skips the increment, which would push
    // step_ past kDone and make Done() false again.
    default: step_ = kDone; return;
  }
  // Reached by `break` alone. The frame count restarts so that each step gets its full waiting
  // time.
  ++step_;
  frames_ = 0;
}

// Act 0 starts the panel, act 1 stops it after a few calls and act 2 checks that it stays stopped.
// If the panel is missing, every act returns true so the course moves on, and act 0 alone reports
// it.
bool TesterTools::Repeater(int act, const Say& say) {
  engine::Ref<engine::Transform> place = overlay_ ? overlay_->transform()->Find("Developer/Repeater") : nullptr;
  engine::Ref<engine::GameObject> root = place ? place->gameObject() : nullptr;
  engine::Ref<ui::ScriptCallRepeater> repeater = root ? root->GetComponent<ui::ScriptCallRepeater>() : nullptr;
  engine::Ref<engine::InputField> period = Under<engine::InputField>(root, ui::ScriptCallRepeater::kPeriodInputName);
  if (!repeater || !period) {
    if (act == 0) say("tester: the repeat-call panel did not start");
    return true;
  }
  // What the script's hook has seen: its number of calls and the last count it was given.
  auto seen = [] {
    // The chunk returns 0 and an empty string when the script has no LogHooks table. The size
    // checks below cover a run that hands back fewer values than the two asked for.
    script::LuaArgs r = script::LuaHost::GetInstance().DoString(
        "return LogHooks and LogHooks.calls or 0, LogHooks and LogHooks.last or ''", "tester");
    return std::to_string(r.size() > 0 ? r[0].AsInteger() : 0) + " call(s), the last with \"" +
           (r.size() > 1 ? r[1].AsString() : std::string()) + "\"";
  };
  switch (act) {
    case 0:
      // Start with no period typed does nothing; then a tenth of a second.
      Click(Under<engine::Button>(root, ui::ScriptCallRepeater::kStartButtonName));
      say("tester: the repeat-call panel's start with no period made " + std::to_string(repeater->counter()) +
          " call(s)");
      // The period has to be in the input before Start is pressed again; the first press was made
      // without one.
      period->SetText("0.1");
      Click(Under<engine::Button>(root, ui::ScriptCallRepeater::kStartButtonName));
      return true;
    case 1:
      // Waits for three calls, so the report rests on repeated calls and not on a single one;
      // after 300 frames it stops the panel with whatever count it has.
      if (repeater->counter() < 3 && frames_ < kWaitFrames) return false;
      Click(Under<engine::Button>(root, ui::ScriptCallRepeater::kStopButtonName));
      // Read after the stop, so it is the final count that act 2 compares with; a call made later
      // shows up as a difference.
      repeaterCalls_ = repeater->counter();
      say("tester: the repeat-call panel, every 0.1 s, stopped after " + std::to_string(repeaterCalls_) +
          " call(s); the script's hook saw " + seen());
      return true;
    default:
      // Half a second later: stopped means no more calls.
      if (frames_ < 30) return false;
      say("tester: half a second after its stop the repeat-call panel " +
          std::string(repeater->counter() == repeaterCalls_ ? "made no more calls" : "still calls") +
          "; the script's hook saw " + seen());
      return true;
  }
}

void TesterTools::Place(const Say& say) {
  // A developer build keeps the engine's log on with every entry, so the log console has entries to show.
  engine::Debug::SetLogEnabled(true);
  engine::Debug::SetFilterLogType(engine::LogType::Log);
  // The start-up placed the developer build's debug prefab; its quality panel sits on its first child.
  std::vector<engine::Ref<app::QualityDebugPanel>> panels;
  // Asking for the current player is allowed only if there is one; without it the list stays empty
  // and is handled like a missing panel.
  if (engine::Player::HasCurrent()) panels = engine::Player::Current().FindObjectsOfType<app::QualityDebugPanel>();
  // The quality panel's parent becomes the root for later paths such as "Quality", "Memory" and
  // "Developer/Repeater". Several panels may be found; the first one decides.
  engine::Ref<engine::Transform> parent = panels.empty() ? nullptr : panels.front()->transform()->parent();
  if (!parent) {
    say("tester: the start-up placed no debug panel");
    // Ends the course early. Frame still adds one after this returns, so 99 becomes 100, which is
    // kDone, and no other act runs without an overlay.
    step_ = kDone - 1;
    return;
  }
  overlay_ = parent->gameObject();
  LogConsole::Show();
  say("tester: found the start-up's debug panel " + overlay_->name() + " (" + std::to_string(parent->childCount()) +
      " panels) and showed the log console (mode " + std::to_string(LogConsole::Mode()) + ")");
}

// Act 5 is the only one that can return false. A missing console gives true as well, so the course
// reports it and goes on.
bool TesterTools::Console(int act, const Say& say) {
  engine::Ref<engine::GameObject> root = ConsoleRoot();
  ui::LogConsolePanel* panel = ConsolePanel();
  if (!root || !panel) {
    say("tester: the log console has no panel");
    return true;
  }
  switch (act) {
    case 0: {
      // The compact badge's frame rate opens the list.
      Click(Under<engine::Button>(root, "Compact/Badge"));
      say("tester: the console's badge expands it (mode " + std::to_string(LogConsole::Mode()) + ")");
      break;
    }
    case 1: {
      say("tester: the console counts " + Counters(*panel));
      Under<engine::Toggle>(root, "Expanded/Filters/Info")->SetIsOn(false);
      Under<engine::Toggle>(root, "Expanded/Filters/Warning")->SetIsOn(false);
      std::string on;
      // One digit per filter, 1 for on: with filters 0 and 1 off and the others on this reads
      // "0011".
      for (int i = 0; i < 4; ++i) on += LogConsole::Filter(i) ? "1" : "0";
      say("tester: with the info and warning filters off (filters " + on + ") the console lists " +
          std::to_string(LogConsole::VisibleCount()) + " of " + std::to_string(LogConsole::EntryCount()));
      // Both filters go back on after the count is reported, so act 2, a frame later, picks from a
      // list without these two left out.
      Under<engine::Toggle>(root, "Expanded/Filters/Info")->SetIsOn(true);
      Under<engine::Toggle>(root, "Expanded/Filters/Warning")->SetIsOn(true);
      break;
    }
    case 2: {
      // The list has been refilled; the tester picks the first entry shown and jumps to the newest.
      std::vector<engine::Ref<ui::LogEntryItem>> items = root->GetComponentsInChildren<ui::LogEntryItem>();
      // The empty check comes first, so front() is not called on an empty list; `picked` then also
      // tells whether the entry had a button.
      const bool picked = !items.empty() && Click(items.front()->gameObject()->GetComponent<engine::Button>());
      Click(Under<engine::Button>(root, "Expanded/JumpButton"));
      // Read after the click, since the pick is what fills the detail. The report keeps its first
      // line only; a text without a line break is used whole, as substr accepts npos as a length.
      const std::string detail = panel->GetDetail() ? panel->GetDetail()->text() : std::string();
      say("tester: the console lists " + std::to_string(LogConsole::VisibleCount()) + " entries in " +
          std::to_string(panel->EntryObjectCount()) + " cell(s); " +
          (picked ? "the first picked shows \"" + detail.substr(0, detail.find('\n')) + "\"" : "none to pick"));
      break;
    }
    case 3: {
      // The frame-rate text makes it compact again, the badge expands it.
      Click(Under<engine::Button>(root, "Common/FrameRate"));
      // Kept in a local because the badge click below changes the mode again, and the report names
      // both.
      const int compact = LogConsole::Mode();
      Click(Under<engine::Button>(root, "Compact/Badge"));
      say("tester: the console's frame-rate text makes it " + std::to_string(compact) + ", its badge " +
          std::to_string(LogConsole::Mode()));
      // Cleared at the end of this act, after its report, so act 4 reads the counters one frame
      // later.
      ui::LogConsolePanel::ClearConsole();
      break;
    }
    case 4:
      say("tester: cleared, the console counts " + Counters(*panel));
      // Compact again, the badge shows the frame rate once its sampling window is over.
      Click(Under<engine::Button>(root, "Common/FrameRate"));
      break;
    case 5: {
      engine::Ref<ui::ConsoleFpsBadge> badge = Under<ui::ConsoleFpsBadge>(root, "Compact/Badge");
      // Only a badge that exists with an empty text is waited for, for at most 300 frames. A
      // missing badge or text goes straight to the report, which then shows an empty string.
      if (badge && badge->text() && badge->text()->text().empty() && frames_ < kWaitFrames) return false;
      say("tester: the compact console's badge shows \"" + (badge && badge->text() ? badge->text()->text() : "") +
          "\" (mode " + std::to_string(LogConsole::Mode()) + ")");
      break;
    }
    default: break;
  }
  return true;
}

// Presses every drawn button once and reports the rows afterwards. Over two passes a switch with
// two states goes to the other one and back, while one with more states moves on twice.
void TesterTools::QualityPass(int pass, const Say& say) {
  engine::Ref<app::QualityDebugPanel> quality = Under<app::QualityDebugPanel>(overlay_, "Quality");
  if (!quality || !quality->GetInfoPanel() || !quality->GetButtonPanel()) {
    say("tester: the quality panel did not start");
    return;
  }
  util::DebugTabPanel& buttons = *quality->GetButtonPanel();
  // The first pass also lists the rows before any press, as the starting point for comparing both
  // passes.
  if (pass == 1) {
    say("tester: quality panel rows " + std::to_string(quality->GetInfoPanel()->GetRows().size()) + ", buttons " +
        std::to_string(buttons.GetButtons().size()) + ": " + Rows(*quality->GetInfoPanel()));
  }
  int pressed = 0;
  for (int i = 0; i < static_cast<int>(buttons.GetButtons().size()); ++i) pressed += Click(DrawnButton(buttons, i));
  // Refreshed before reading, so that the rows reported are those that follow from the presses
  // above.
  quality->GetInfoPanel()->Refresh();
  say("tester: quality pass " + std::to_string(pass) + " pressed " + std::to_string(pressed) + ": " +
      Rows(*quality->GetInfoPanel()));
}

void TesterTools::MemoryAndDevice(const Say& say) {
  engine::Ref<app::MemoryOverlay> memory = Under<app::MemoryOverlay>(overlay_, "Memory");
  engine::Ref<util::DebugInfoPanel> device = Under<util::DebugInfoPanel>(overlay_, "Device/Panel");
  if (!memory || !memory->infoPanel() || !memory->buttonPanel() || !device) {
    say("tester: the memory overlay or the device readout did not start");
    return;
  }
  // Taken before the presses, so the difference is what they added to the console: 40 before and
  // 41 after reads "1 new entry", 42 reads "2 new entries".
  const size_t entries = LogConsole::EntryCount();
  int pressed = 0;
  for (int i = 0; i < static_cast<int>(memory->buttonPanel()->GetButtons().size()); ++i) {
    pressed += Click(DrawnButton(*memory->buttonPanel(), i));
  }
  // The rows are brought up to date after the presses and before Rows reads them for the report.
  memory->infoPanel()->Refresh();
  say("tester: memory overlay pressed " + std::to_string(pressed) + " (the console took " +
      std::to_string(LogConsole::EntryCount() - entries) + " new entr" +
      (LogConsole::EntryCount() - entries == 1 ? "y" : "ies") + "): " + Rows(*memory->infoPanel()));
  say("tester: device readout rows " + std::to_string(device->GetRows().size()) + ": " + Rows(*device, 0, 4));
  // The immediate-mode overlays draw in the engine's interface pass, which the host runs as the tester looks.
  engine::ImmediateGui::RunPass();
  std::string labels;
  for (const engine::GuiLabel& label : engine::ImmediateGui::Labels()) labels += (labels.empty() ? "" : ", ") + label.text;
  say("tester: the immediate overlays show \"" + labels + "\"");
}

void TesterTools::LobbyRequests(const Say& say, const peers::LobbyPeer& lobby) {
  engine::Ref<engine::GameObject> root = overlay_ ? overlay_->transform()->Find("LobbyRequest")->gameObject() : nullptr;
  engine::Ref<engine::InputField> input = Under<engine::InputField>(root, render::LobbyRequestTestPanel::kInputName);
  if (!input) {
    say("tester: the lobby request panel has no input");
    return;
  }
  // The lobby takes requests a moment after they are sent, so this act can only report the count
  // from before; the next step waits and reports the new one.
  const size_t before = Count(lobby, 106);
  input->SetText("tester");
  const bool text = Click(Under<engine::Button>(root, render::LobbyRequestTestPanel::kTextButtonName));
  // Both buttons share one input. What the first send left in it must be read before "7" is
  // written over it, or the check for an emptied input would have nothing to go by.
  const std::string left = input->text();
  input->SetText("7");
  const bool number = Click(Under<engine::Button>(root, render::LobbyRequestTestPanel::kNumberButtonName));
  say(std::string("tester: the lobby request panel sent its text") + (text && left.empty() ? " (input emptied)" : "") +
      (number ? " and the number 7" : "") + "; the lobby had request 106 " + std::to_string(before) + " time(s)");
}

// Each act works on the choice the one before it left in the panel. Where something is missing the
// act reports it and returns, and Frame still goes on to the next step.
void TesterTools::Messages(int act, const Say& say, const peers::LobbyPeer& lobby) {
  engine::Ref<render::MessageTestPanel> panel = Under<render::MessageTestPanel>(overlay_, "Messages");
  if (!panel || panel->Levels().empty()) {
    say("tester: the message test panel shows no level");
    return;
  }
  switch (act) {
    case 0: {
      // Level 0 offers the lobby's requests by name; the tester picks 106 and types its text.
      engine::Ref<engine::Dropdown> level = panel->GetLevelObject(0)->GetComponent<engine::Dropdown>();
      // Stays -1 both when the level has no dropdown and when no option matches, so one check
      // covers the two cases.
      int option = -1;
      for (size_t i = 0; level && i < level->options.size(); ++i) {
        if (level->options[i].text == "Lobby106") option = static_cast<int>(i);
      }
      if (option < 0) {
        say("tester: the message panel's first level offers no Lobby106");
        return;
      }
      const size_t offered = level->options.size();
      // Setting the value is what makes the choice, so the panel's rows, title and tag are read
      // only after it.
      level->SetValue(option);
      if (panel->Rows().empty() || !panel->Rows()[0].ValueInput) {
        say("tester: the message panel shows no row for its choice");
        return;
      }
      panel->Rows()[0].ValueInput->SetText("from the message panel");
      Click(panel->sendButton);
      // The first option is no message name but the place for "nothing chosen", hence the minus
      // one: 13 options are reported as 12 names.
      say("tester: the message panel's first level offers " + std::to_string(offered - 1) + " names; picked " +
          (panel->title ? panel->title->text() : std::string()) + " (tag " + std::to_string(panel->SelectedTag()) +
          ", " + std::to_string(panel->Rows().size()) + " row " + panel->Rows()[0].NameLabel->text() + " " +
          panel->Rows()[0].TypeLabel->text() + ") and sent it");
      break;
    }
    case 1: {
      // Count and interval are typed before the button is pressed. The message is still the one
      // act 0 chose, so this sends request 106 twice more.
      panel->repeatCountInput->SetText("2");
      panel->repeatIntervalInput->SetText("0");
      Click(panel->repeatButton);
      Click(panel->traceButton);
      // Read between the two presses: the first should change the switch and the second put it
      // back, so that tracing is not left altered for the rest of the course.
      const bool traced = EventMessenger::TraceEnabled();
      Click(panel->traceButton);
      say(std::string("tester: the message panel repeats it twice") + (panel->IsRepeating() ? " (running)" : "") +
          "; its trace switch went " + (traced ? "on" : "off") + " and " +
          (EventMessenger::TraceEnabled() ? "stayed on" : "off again"));
      break;
    }
    case 2: {
      // Then browses the battle messages down to the first leaf; without a battle the tester sends none.
      engine::Ref<engine::Dropdown> level = panel->GetLevelObject(0)->GetComponent<engine::Dropdown>();
      std::string path;
      for (size_t i = 0; level && i < level->options.size(); ++i) {
        if (level->options[i].text == render::MessageCatalog::kBattleGroup) level->SetValue(static_cast<int>(i));
      }
      // A group keeps the earlier choice until a leaf below it is picked.
      const TypeDescription* earlier = panel->SelectedType();
      // Goes one dropdown deeper each turn and stops once the selected type changes, which means a
      // leaf was picked. DeepestLevel is asked again every turn because a pick can open a further
      // level; depth 5 is the last one tried.
      for (int depth = 1; depth < 6 && panel->SelectedType() == earlier && depth <= panel->DeepestLevel(); ++depth) {
        level = panel->levelsContainer->GetChild(depth)->gameObject()->GetComponent<engine::Dropdown>();
        // A single option is just the empty choice, so there is nothing below to pick.
        if (!level || level->options.size() < 2) break;
        // The tester's usual message, else the first one offered.
        int option = 1;
        for (size_t i = 1; i < level->options.size(); ++i) {
          if (level->options[i].text == kBattleMessage) option = static_cast<int>(i);
        }
        // Builds "/A/B" from the captions picked; the report drops the leading slash, and substr
        // from 0 keeps an empty path valid.
        path += "/" + level->options[static_cast<size_t>(option)].text;
        level->SetValue(option);
      }
      say("tester: the message panel's battle group leads by " + path.substr(path.empty() ? 0 : 1) + " to " +
          (panel->title ? panel->title->text() : std::string()) + " with " + std::to_string(panel->Rows().size()) +
          " row(s)");
      Click(panel->rebuildButton);
      say("tester: the message panel rebuilt: " + std::to_string(panel->Levels().size()) + " level, " +
          std::to_string(panel->Rows().size()) + " rows, " + (panel->SelectedType() ? "a choice" : "no choice"));
      break;
    }
    case 3:
      say("tester: the lobby took request 106 " + std::to_string(Count(lobby, 106)) + " time(s) in all");
      break;
    default: break;
  }
}

// Act 0 runs the typed commands, act 1 presses the buttons that leave the course intact, and act 2
// presses the rest.
void TesterTools::Commands(int act, const Say& say, const peers::LobbyPeer& lobby) {
  engine::Ref<app::DebugCommandPanel> commands = Under<app::DebugCommandPanel>(overlay_, "Developer");
  util::DebugTabPanel* panel = commands ? commands->GetTabPanel() : nullptr;
  if (!panel) {
    say("tester: the developer command panel did not start");
    return;
  }
  const auto& buttons = panel->GetButtons();
  // Reconnecting the lobby and closing the battle channel would cut the tester's own course: they go last.
  auto last = [](const std::string& caption) {
    return caption == "Reconnect lobby" || caption == "Close battle channel" || caption == "Hide log console";
  };
  switch (act) {
    case 0: {
      // The command console's commands, typed by name.
      std::string out;
      // Every command is run with the same single argument. Only PrintMemory's output is looked
      // at, and just for being empty or not, as the figure itself differs from run to run.
      for (const app::DebugCommands::Command& c : app::DebugCommands::All()) {
        std::string output;
        app::DebugCommands::Run(c.name, {"tester"}, output);
        if (c.name == "PrintMemory") out = output.empty() ? "no figure" : "a figure";
      }
      // Read before "hooklog" is run once more below, so the report shows the hook's state on both
      // sides of that run.
      const bool capture = app::DebugCommands::CaptureOn();
      std::string none;
      // A made-up name checks the other outcome: Run's result tells whether the name was accepted.
      const bool unknown = app::DebugCommands::Run("nosuchcommand", {}, none);
      app::DebugCommands::Run("hooklog", {}, none);
      say("tester: the command console ran " + std::to_string(app::DebugCommands::All().size()) +
          " commands (memory: " + out + ", log hook " + (capture ? "on" : "off") + " then " +
          (app::DebugCommands::CaptureOn() ? "on" : "off") + ", an unknown name " + (unknown ? "ran" : "refused") + ")");
      break;
    }
    case 1: {
      // These three are taken before any press. The release count is reported as a difference, the
      // request count as it stood, and the marker's state is what the second press must bring
      // back.
      const int releases = app::TransitionState::ReleaseCount();
      const size_t requests = Count(lobby, 106);
      const bool marker = session::UpdateFlowMarker::Exists();
      int pressed = 0, markerButton = -1;
      for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        // The index is remembered during the pass because this button is pressed a second time
        // after it.
        if (buttons[static_cast<size_t>(i)].caption == "Update flow marker") markerButton = i;
        if (!last(buttons[static_cast<size_t>(i)].caption)) pressed += Click(DrawnButton(*panel, i));
      }
      // The marker lives in the persistent folder: the tester switches it back for the next run.
      const bool switched = session::UpdateFlowMarker::Exists() != marker;
      if (markerButton >= 0) Click(DrawnButton(*panel, markerButton));
      engine::Ref<ui::UIRoot> root = ui::UIRoot::GetInstance();
      engine::Ref<engine::Canvas> canvas = root ? root->GetCanvas() : nullptr;
      say("tester: developer commands pressed " + std::to_string(pressed) + " of " + std::to_string(buttons.size()) +
          ": assets released " + std::to_string(app::TransitionState::ReleaseCount() - releases) + " time(s), display " +
          (canvas ? std::to_string(canvas->targetDisplay) : std::string("-")) + ", interface " +
          (app::DebugCommandPanel::InterfaceShown() ? "shown" : "hidden") + ", update marker " +
          (switched && session::UpdateFlowMarker::Exists() == marker ? "switched and back" : "stuck") +
          ", server data trace " +
          (session::ServerDataTrace::Enabled() ? "on" : "off") + ", room steps " +
          std::to_string(battle::RoomFlowDebug::Count(1)) + "+" + std::to_string(battle::RoomFlowDebug::Count(11)) +
          ", lobby requests 106 before " + std::to_string(requests));
      break;
    }
    case 2: {
      int pressed = 0;
      // Pressed in the panel's own order. The reconnect shows only later, so the last step of
      // Frame waits for it against the count taken before this act.
      for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        if (last(buttons[static_cast<size_t>(i)].caption)) pressed += Click(DrawnButton(*panel, i));
      }
      say("tester: the last developer commands pressed " + std::to_string(pressed) +
          " (the battle channel closed, the log console hidden: mode " + std::to_string(LogConsole::Mode()) +
          ", the lobby reconnecting)");
      break;
    }
    default: break;
  }
}

}  // namespace kestrel::host

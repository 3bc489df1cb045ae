#pragma once
// The names the lobby-side session code hands to the scripts or compares with
// what the scripts store: flow states, scenes, script arguments, event, key
// and view names, and the fixed texts of the sign-in report. They are shared
// with the script files (the sample scripts read them as the SessionNames
// table), so a change here is a change of the scripts' contract.

#include <cstdint>
#include <string>

#include "core/YamlUtil.h"
#include "session/FlowNames.h"
#include "script/LuaValue.h"

namespace kestrel::app {

struct SessionNames {
  /// A script that makes a SessionNames object keeps one value of its own on it.
  script::LuaValue value;

  /// Event names for LuaCallbacks::Dispatch: 1 a confirmation was marked, 2 the
  /// party's active flag changed, 5 the roster is about to be cleared, 7 the
  /// party's second value changed.
  static constexpr const char* kScriptEventNames[9] = {
      "SessionEvent0",  "RosterConfirmed", "PartyActiveChanged", "SessionEvent3",     "SessionEvent4",
      "RosterClearing", "SessionEvent6",   "PartyValueChanged",  "SessionEvent8"};
  /// The script name sent with the roster's view command.
  static constexpr const char* kScriptTableName = "ConfirmRoster";
  /// View keys: 1 the roster view, 6 the view of result code 1318, 9 the view
  /// opened before requests 108, 304 and 409.
  static constexpr const char* kScriptViewKeys[10] = {"View0",  "RosterView", "View2", "View3", "View4",
                                                      "View5",  "CodeView",   "View7", "View8", "WaitView"};

  // Flow-state, sub-flow and scene names compared with the hub's strings.
  static constexpr const char* kFlowNameA = session::FlowNames::kA;
  static constexpr const char* kFlowNameB = session::FlowNames::kB;
  static constexpr const char* kFlowNameC = session::FlowNames::kC;
  static constexpr const char* kFlowNameD = session::FlowNames::kD;
  static constexpr const char* kFlowNameE = session::FlowNames::kE;
  static constexpr const char* kFlowNameF = session::FlowNames::kF;
  static constexpr const char* kFlowNameG = session::FlowNames::kG;
  static constexpr const char* kFlowNameH = session::FlowNames::kH;
  static constexpr const char* kSubFlowNameA = "LobbyIntro";
  static constexpr const char* kSceneNameA = "Lobby";
  static constexpr const char* kSceneNameB = "LobbyLogin";
  /// The single argument the hub's script function gets from the game flow.
  static constexpr const char* kScriptArgA = "ResumeLobby";
  static constexpr const char* kScriptArgB = "BackToLogin";
  static constexpr const char* kScriptArgC = "BackToEntry";

  // Script events of the sign-in and its pushes.
  static constexpr const char* kEventNameA = "SpecialItemA";  ///< kind text 2
  static constexpr const char* kEventNameB = "SpecialItemB";  ///< kind text 1
  static constexpr const char* kEventNameC = "Granted:";      ///< prefix of the tag-110 alert text
  static constexpr const char* kGrantedSeparator = ", ";
  static constexpr const char* kGrantedTitle = "Granted";
  static constexpr const char* kGrantedButton = "OK";

  // The profile's statistics sections the rankings read. The player's
  // statistics (entries 1 and 5), the match statistics (by number, 101 the
  // 64-bit total) and one section per sub id: 1 score, 2 first figure,
  // 3 count, 4 total.
  static constexpr const char* kStatisticsSection = "Statistics";
  static constexpr const char* kMatchStatisticsSection = "MatchStatistics";
  static constexpr const char* kSubStatisticsPrefix = "SubStatistics.";
  static constexpr const char* kEvent114 = "Lobby114";
  static constexpr const char* kEvent152 = "Lobby152";  ///< also tag 153
  static constexpr const char* kEvent115 = "Lobby115";
  static constexpr const char* kEvent115Failed = "Lobby115Failed";
  static constexpr const char* kEvent116 = "Lobby116";
  static constexpr const char* kEvent142 = "Lobby142";
  static constexpr const char* kEvent157 = "Lobby157";
  static constexpr const char* kEvent151 = "Lobby151";
  static constexpr const char* kEvent149 = "Lobby149";
  static constexpr const char* kEvent150 = "Lobby150";
  static constexpr const char* kPlayerDataChanged = "PlayerDataChanged";
  static constexpr const char* kEventSlotChanged = "PartySlotChanged";

  // Key names and the fixed texts of the sign-in report.
  static constexpr const char* kKeyNameA = "Guide";
  static constexpr const char* kKeyNameB = "Motto";
  static constexpr const char* kClientKindText = "kestrel-headless";
  static constexpr const char* kUnknownText = "unknown";
};

/// Orders two records by one integer field, ascending: -1, 0 or 1.
template <class Record, auto Field>
struct AscendingBy {
  static int Compare(const Record& a, const Record& b) {
    const auto x = (a.*Field)(), y = (b.*Field)();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
};

/// One flag for the scripts.
class FlagHolder {
 public:
  bool Get() const { return value_; }
  void Set(bool value) { value_ = value; }

 private:
  bool value_ = false;
};

/// The YAML text of a record.
template <class T>
std::string YamlText(const T& value) {
  return YamlUtil::Serialize(value);
}

}  // namespace kestrel::app

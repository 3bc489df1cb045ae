// The match flow's script surface: the lobby request facade, the skin
// loadouts, the voice bridge and the voice SDK the scripts drive, and the
// scheduled rows.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session/LoginManager.h"
#include "app/session/SessionBinding.h"
#include "battle/match/LobbyRequests.h"
#include "battle/match/OwnedItemIds.h"
#include "battle/match/SkinLoadoutManager.h"
#include "battle/match/VoiceChatBridge.h"
#include "platform/VoiceChat.h"
#include "session/ScheduledRowList.h"
#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "script/LuaValue.h"
#include "script/binding/Binding.h"

namespace kestrel::app {

namespace {

using battle::LobbyRequests;
using Args = LobbyRequests::Args;
using Ints = std::vector<int64_t>;

// One static per table row, typed by its arguments, so the scripts get the
// binding layer's argument errors.
template <class C>
void AddRow(C& cls, const LobbyRequests::Row& row) {
  // The copy belongs to the closure: scripts call it long after AddRow has returned, so it must
  // not reach back through the row reference.
  const std::string name = row.name;
  const std::string shape = row.arguments;
  // Args takes the integers, then the text, then the list, whatever order the script passes them
  // in. Each form below copies this lambda, and the row's name with it, into the function it
  // registers.
  auto send = [name](Args args) { LobbyRequests::Send(name, args); };
  if (shape.empty()) {
    cls.Static(row.name, [send] { send({}); });
  } else if (shape == "i") {
    cls.Static(row.name, [send](int32_t a) { send({{a}, {}, {}}); });
  } else if (shape == "ii") {
    cls.Static(row.name, [send](int32_t a, int32_t b) { send({{a, b}, {}, {}}); });
  } else if (shape == "iii") {
    cls.Static(row.name, [send](int32_t a, int32_t b, int32_t c) { send({{a, b, c}, {}, {}}); });
  } else if (shape == "iiii") {
    cls.Static(row.name, [send](int32_t a, int32_t b, int32_t c, int32_t d) { send({{a, b, c, d}, {}, {}}); });
  } else if (shape == "s") {
    cls.Static(row.name, [send](std::string s) { send({{}, std::move(s), {}}); });
  } else if (shape == "sI") {
    // The script gives the text first, yet the number lands in the integers: a call with ("x", 5)
    // sends {{5}, "x", {}}. The argument is 64-bit, so a large value is not cut to the 32 bits of
    // the i forms.
    cls.Static(row.name, [send](std::string s, int64_t v) { send({{v}, std::move(s), {}}); });
  } else if (shape == "isL") {
    // All three parts are used here: a call with (3, "x", {7, 8}) sends {{3}, "x", {7, 8}}. The
    // closure owns its text and list, so both are moved on instead of copied.
    cls.Static(row.name, [send](int32_t a, std::string s, Ints l) { send({{a}, std::move(s), std::move(l)}); });
  } else if (shape == "iiL") {
    // The text between the integers and the list stays empty: (2, 5, {9}) sends {{2, 5}, {}, {9}}.
    cls.Static(row.name, [send](int32_t a, int32_t b, Ints l) { send({{a, b}, {}, std::move(l)}); });
  } else {
    // This is thrown while the binding is being opened, not when a script calls the row. A row
    // with a new shape therefore needs its own branch above before the binding can open.
    throw std::logic_error("LobbyRequests: no script form for the arguments '" + shape + "' of " + name);
  }
}

}  // namespace

// Registers the classes on the Lua state one after another. The entries are thin forwards that
// look up their target when called; what they add is the handling of nil arguments and of script
// callbacks.
void OpenMatchFlowBinding(lua_State* L) {
  auto cls = script::binding::Class<LobbyRequests>(L, "LobbyRequests");
  // The table's rows become statics first. The ones written by hand after them go on the same
  // class and include forms that no shape covers, such as flags, vectors, a callback and returned
  // values.
  for (const LobbyRequests::Row& row : LobbyRequests::Rows()) AddRow(cls, row);
  cls.Static("Send1002", [](int32_t a) { LobbyRequests::Send1002(a); })
      .Static("Send1012", [](int32_t kind) { LobbyRequests::Send1012(kind); })
      .Static("Rotation1012", [] { return LobbyRequests::Rotation1012(); })
      .Static("Send1036", [](int32_t a, bool flag) { LobbyRequests::Send1036(a, flag); })
      .Static("Send419", [](int32_t a) { LobbyRequests::Send419(a); })
      .Static("Send301", [](int32_t a, int32_t b, std::string s) { LobbyRequests::Send301(a, b, s); })
      .Static("Send115",
              [](int32_t a, int32_t b, int32_t c, int32_t d, script::LuaValue fn) {
                // Checked before anything is sent, so a wrong type, say a number, raises an error
                // and no request goes out. Nil is accepted and means no callback.
                if (!fn.IsNil() && !fn.IsFunction())
                  throw std::invalid_argument("Send115: the callback must be a function or nil, not " + fn.Describe());
                // Stays empty when the script passed nil, and Send115 is then given an empty
                // function.
                std::function<void(int)> callback;
                if (fn.IsFunction()) {
                  // The reference is captured by value, so it lives as long as the callback does
                  // and not just for this call. The reply's code becomes the script function's
                  // single argument.
                  script::LuaRef ref = fn.AsRef();
                  callback = [ref](int code) { script::binding::detail::CallScript<void>(ref, code); };
                }
                LobbyRequests::Send115(a, b, c, d, std::move(callback));
              })
      .Static("SendBattle600", [](int32_t a) { LobbyRequests::SendBattle600(a); })
      .Static("SendBattle665", [] { LobbyRequests::SendBattle665(); })
      .Static("SendBattle640", [](int32_t a, int32_t b, engine::Vector3 first, engine::Vector3 second) {
        LobbyRequests::SendBattle640(a, b, first, second);
      })
      .Static("SendBattle2045", [](int32_t a) { LobbyRequests::SendBattle2045(a); })
      .Static("SendBattle1197", [] { LobbyRequests::SendBattle1197(); })
      .Static("SendBattle1007", [] { LobbyRequests::SendBattle1007(); })
      .Static("SetLoginTexts",
              [](std::optional<std::string> first, std::optional<std::string> second) {
                // Nil for either text is passed on as an empty one, so a script cannot tell the
                // request facade "leave this text as it was" by omitting it.
                LobbyRequests::SetLoginTexts(first.value_or(""), second.value_or(""));
              })
      .Static("SetLoginOptions",
              [](bool flag, script::LuaValue object) { LoginManager::GetInstance().SetLoginOptions(flag, std::move(object)); })
      .Static("LogFixedError", [] { LobbyRequests::LogFixedError(); })
      .Static("MakeRandomTriple", [] { return LobbyRequests::MakeRandomTriple(); })
      .Static("Noop", [](int32_t, int32_t) {});

  script::binding::Class<battle::OwnedItemIds>(L, "OwnedItemIds")
      .Static("Set", [](std::vector<int32_t> ids) { battle::OwnedItemIds::GetInstance().Set(ids); })
      .Static("Get", [] { return battle::OwnedItemIds::GetInstance().Get(); });

  using battle::IntPair;
  using battle::SkinLoadoutManager;
  using Ids = std::optional<std::vector<int32_t>>;
  script::binding::Class<IntPair>(L, "IntPair").Property("First", &IntPair::first).Property("Second", &IntPair::second);
  script::binding::Class<SkinLoadoutManager>(L, "SkinLoadoutManager")
      .Static("FetchScriptFunctions", [] { SkinLoadoutManager::GetInstance().FetchScriptFunctions(); })
      .Static("GetScriptList", [] { return SkinLoadoutManager::GetInstance().GetScriptList(); })
      .Static("SendSkinToMatching",
              [](int32_t skin, Ids characters) {
                // A nil list becomes an empty one and the call still goes through, here and in
                // SendSkinToAll. SendPairs below differs: a nil list ends the call there.
                SkinLoadoutManager::GetInstance().SendSkinToMatching(skin, characters.value_or(std::vector<int32_t>{}));
              })
      .Static("SendSkinToAll",
              [](int32_t skin, Ids characters) {
                SkinLoadoutManager::GetInstance().SendSkinToAll(skin, characters.value_or(std::vector<int32_t>{}));
              })
      .Static("SendPairs",
              [](Ids first, Ids second, script::LuaValue fn) {
                // A missing list sends nothing, like lists of unequal length.
                if (!first || !second) return;
                // The lists were checked first, so a call without one of them returns quietly: its
                // callback is neither type-checked nor run.
                std::function<void()> callback;
                if (fn.IsFunction()) {
                  // As in Send115 the reference is kept by value, but here the script function is
                  // called without arguments.
                  script::LuaRef ref = fn.AsRef();
                  callback = [ref] { script::binding::detail::CallScript<void>(ref); };
                } else if (!fn.IsNil()) {
                  // Raised before SendPairs is reached, so a callback of the wrong type sends no
                  // pairs.
                  throw std::invalid_argument("SendPairs: the callback must be a function or nil, not " + fn.Describe());
                }
                // Both lists can be dereferenced here because of the early return above; keep that
                // check ahead of this line.
                SkinLoadoutManager::GetInstance().SendPairs(*first, *second, std::move(callback));
              })
      .Static("GetPairs", [] { return SkinLoadoutManager::GetInstance().GetPairs(); });

  using battle::VoiceChatBridge;
  // Fetches the bridge anew on each script call. Registering the class does not touch the
  // singleton, and no pointer to it is kept in the closures.
  auto voice = [] { return &VoiceChatBridge::GetInstance(); };
  // These calls go through the bridge, while the VoiceSdk class further down goes straight to the
  // platform's voice chat. SetSpeaker and SetMicrophone exist on both, and the VoiceSdk ones do
  // not pass through the bridge's methods.
  script::binding::Class<VoiceChatBridge>(L, "VoiceChatBridge")
      .Static("Initialise", [voice] { voice()->Initialise(); })
      .Static("SetVoiceVolumeA", [voice](int32_t v) { voice()->SetVoiceVolumeA(v); })
      .Static("SetVoiceVolumeB", [voice](int32_t v) { voice()->SetVoiceVolumeB(v); })
      .Static("SetSpeaker", [voice](bool on) { voice()->SetSpeaker(on); })
      .Static("SetMicrophone", [voice](bool on) { voice()->SetMicrophone(on); })
      .Static("PushSpeakerState", [voice] { voice()->PushSpeakerState(); })
      .Static("PushMicrophoneState", [voice] { voice()->PushMicrophoneState(); })
      .Static("PushSpeakerOff", [voice] { voice()->PushSpeakerOff(); })
      .Static("PushMicrophoneOff", [voice] { voice()->PushMicrophoneOff(); })
      .Static("ResetToggles", [voice] { voice()->ResetToggles(); })
      .Static("Join", [voice] { voice()->Join(); })
      .Static("Leave", [voice] { voice()->Leave(); })
      .Static("Shutdown", [voice] { voice()->Shutdown(); })
      .Static("SetMemberFlag", [voice](int64_t id, bool flag) { voice()->SetMemberFlag(id, flag); })
      .Static("Send", [voice](script::LuaValue object) { voice()->Send(object); })
      .Static("IsEnabled", [voice] { return voice()->IsEnabled(); })
      .Static("Noop", [] {});
  // The voice SDK (the recording stand-in unless a platform installed one).
  script::binding::Class<platform::IVoiceChat>(L, "VoiceSdk")
      .Static("StartSession", [] { platform::VoiceChat::Get().StartSession(); })
      .Static("StopSession", [] { platform::VoiceChat::Get().StopSession(); })
      .Static("SetSpeaker", [](bool on) { platform::VoiceChat::Get().SetSpeaker(on); })
      .Static("SetMicrophone", [](bool on) { platform::VoiceChat::Get().SetMicrophone(on); })
      .Static("SetPlayerMuted", [](int64_t id, bool muted) { platform::VoiceChat::Get().SetPlayerMuted(id, muted); });

  using session::ScheduledRow;
  using session::ScheduledRowList;
  // Looked up per call, like the voice bridge above.
  auto rows = [] { return &ScheduledRowList::GetInstance(); };
  script::binding::Class<ScheduledRow>(L, "ScheduledRow")
      .Property("Id", &ScheduledRow::id)
      .Property("Order", &ScheduledRow::order)
      .Property("Start", &ScheduledRow::start)
      .Property("End", &ScheduledRow::end);
  script::binding::Class<ScheduledRowList>(L, "ScheduledRowList")
      .Static("Subscribe", [rows] { rows()->Subscribe(); })
      .Static("Unsubscribe", [rows] { rows()->Unsubscribe(); })
      .Static("ResetTrigger", [rows] { rows()->ResetTrigger(); })
      .Static("Build", [rows] { rows()->Build(); })
      .Static("MakeRow",
              [](int32_t id) -> std::optional<ScheduledRow> {
                // The table may be absent, and GetRow must not be called on it then. MakeRow gets
                // a null row in that case and decides the answer; the optional result lets the
                // script receive no row.
                auto table = config::ConfigTables::GetConfigTable07();
                return ScheduledRowList::MakeRow(table ? table->GetRow(id) : nullptr);
              })
      .Static("GetRows", [rows] { return rows()->Rows(); })
      .Static("GetFired", [rows] { return rows()->Fired(); })
      .Static("GetCountdown", [rows] { return rows()->Countdown(); });
}

}  // namespace kestrel::app

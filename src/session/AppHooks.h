#pragma once
// What session-level and match code below `app` asks of the game application,
// as hooks that `app` fills at start-up. Unfilled hooks do nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "script/LuaValue.h"

namespace kestrel::util {
class TeamRegistry;
}
namespace kestrel::engine {
class GameObject;
template <class T>
class Ref;
}  // namespace kestrel::engine

namespace kestrel {
struct AppEvent;
}

namespace kestrel::session {

class AppHooks {
 public:
  using ScriptEventSender = std::function<bool(std::string_view name, const script::LuaArgs& values)>;

  /// The application's script event function (the event name, then the values).
  static void SetScriptEventSender(ScriptEventSender sender);
  /// False when no sender is installed or the application has no script function.
  static bool SendScriptEvent(std::string_view name, const script::LuaArgs& values);

  /// The script notice of a player value: 5 and 3 tell their notices, others nothing.
  static void SetValueNotifier(std::function<void(int)> notifier);
  static void NotifyForValue(int value);

  /// The application's flow state name (empty when unset or without a source).
  static void SetFlowStateSource(std::function<std::string()> source);
  static std::string GetFlowState();

  /// What the match flow asks of the application: scene-flow switches, hiding
  /// the game flow's fixed view, and the application context's team registry.
  struct MatchFlowHooks {
    std::function<void(int)> switchSceneFlow;
    std::function<void()> hideFixedView;
    std::function<util::TeamRegistry*()> teamRegistry;
    /// The game flow's hold flag around a delayed match completion.
    std::function<void(bool)> setHoldFlag;
    /// The game flow's match-assigned step (a 1014 arriving in the battle flow).
    std::function<void()> matchAssigned;
    /// The game flow's lobby machine: must it not be disturbed, and its step on a match start.
    std::function<bool()> lobbyMachineBusy;
    std::function<void(int)> stepLobbyMachine;
    /// The application context's team table from the current match.
    std::function<void()> refreshTeams;
    /// The login state's sign-in and session texts (an empty text keeps the stored one).
    std::function<void(const std::string&, const std::string&)> setLoginTexts;
  };
  static void SetMatchFlowHooks(MatchFlowHooks hooks);
  /// The hooks as installed (members may be empty).
  static const MatchFlowHooks& Match();
  static void SwitchSceneFlow(int state);
  static void HideFixedView();
  /// Null without the hook.
  static util::TeamRegistry* TeamRegistry();

  /// What the server-data managers ask of the layers above: a hint by id,
  /// a named player option (none when the name is absent), whether the
  /// activity notices are held, and the badge tree (register, unregister,
  /// set a leaf's mark and count).
  struct ServerDataHooks {
    std::function<void(int hintId)> showHint;
    std::function<std::optional<int64_t>(const std::string& name)> optionValue;
    std::function<bool()> noticesHeld;
    std::function<void(const std::string& path)> registerBadge;
    std::function<void(const std::string& path)> unregisterBadge;
    std::function<void(const std::string& path, bool marked, int count)> setBadge;
  };
  static void SetServerDataHooks(ServerDataHooks hooks);
  static const ServerDataHooks& ServerData();

  /// The object the background music plays on, for interface sounds that go with it (none without the source).
  static void SetMusicEmitterSource(std::function<engine::Ref<engine::GameObject>()> source);
  static engine::Ref<engine::GameObject> MusicEmitter();

  /// The application context's event queue (the result rows' mute toggles);
  /// false (nothing posted) without the hook or when no state handled it.
  static void SetAppEventPoster(std::function<bool(const AppEvent&)> poster);
  static bool PostAppEvent(const AppEvent& event);

  /// The game's restart (managers reset, views closed); nothing without the hook.
  static void SetRestartHook(std::function<void()> hook);
  static void Restart();

  /// The local reminders of a kind (1 or 2) scheduled again or cancelled; nothing without the hook.
  static void SetReminderHook(std::function<void(int kind, bool on)> hook);
  static void SetReminderEnabled(int kind, bool on);

  /// The voice scripts' two volumes (0 the first, 1 the second), applied only while the voice module is available.
  static void SetVoiceVolumeHook(std::function<void(int which, int value)> hook);
  static void SetVoiceVolume(int which, int value);

  /// Whether the voice module is active (false without the source).
  static void SetVoiceAvailableSource(std::function<bool()> source);
  static bool IsVoiceAvailable();

  /// Back to no hooks (tests).
  static void Clear();
};

}  // namespace kestrel::session

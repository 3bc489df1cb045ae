/*
 * Keeps one process-wide set of callbacks through which lower layers reach the application. Each
 * setter overwrites its slot, and the matching call tests the slot first, because invoking an
 * empty std::function throws std::bad_function_call; an empty slot gives a neutral result such as
 * false, null or an empty string. Nothing is locked here, so installing and calling from several
 * threads needs ordering by the callers.
 */
#include "session/AppHooks.h"

#include <utility>

#include "engine/GameObject.h"

namespace kestrel::session {

namespace {
struct Hooks {
  AppHooks::ScriptEventSender sender;
  std::function<void(int)> valueNotifier;
  std::function<std::string()> flowState;
  AppHooks::MatchFlowHooks match;
  AppHooks::ServerDataHooks serverData;
  std::function<engine::Ref<engine::GameObject>()> musicEmitter;
  std::function<bool(const AppEvent&)> appEvents;
  std::function<void()> restart;
  std::function<void(int, bool)> reminders;
  std::function<void(int, int)> voiceVolume;
  std::function<bool()> voiceAvailable;
};
// Created on first use and never deleted, so the hooks can still be reached from destructors of
// other static objects at exit. What a hook captures lives until a setter or Clear replaces it.
Hooks& H() {
  static auto* hooks = new Hooks();
  return *hooks;
}
AppHooks::ScriptEventSender& Sender() { return H().sender; }
}  // namespace

void AppHooks::SetScriptEventSender(ScriptEventSender sender) { Sender() = std::move(sender); }

bool AppHooks::SendScriptEvent(std::string_view name, const script::LuaArgs& values) {
  const ScriptEventSender& sender = Sender();
  return sender ? sender(name, values) : false;
}

void AppHooks::SetValueNotifier(std::function<void(int)> notifier) { H().valueNotifier = std::move(notifier); }

void AppHooks::NotifyForValue(int value) {
  if (H().valueNotifier) H().valueNotifier(value);
}

void AppHooks::SetFlowStateSource(std::function<std::string()> source) { H().flowState = std::move(source); }

std::string AppHooks::GetFlowState() { return H().flowState ? H().flowState() : std::string(); }

// Replaces the whole group: a member left empty in the new struct loses its earlier hook, so
// adding one hook means passing the others again.
void AppHooks::SetMatchFlowHooks(MatchFlowHooks hooks) { H().match = std::move(hooks); }

// Refers to the live slot, so a later SetMatchFlowHooks or Clear shows through a kept reference.
const AppHooks::MatchFlowHooks& AppHooks::Match() { return H().match; }

void AppHooks::SwitchSceneFlow(int state) {
  if (H().match.switchSceneFlow) H().match.switchSceneFlow(state);
}

void AppHooks::HideFixedView() {
  if (H().match.hideFixedView) H().match.hideFixedView();
}

util::TeamRegistry* AppHooks::TeamRegistry() { return H().match.teamRegistry ? H().match.teamRegistry() : nullptr; }

void AppHooks::SetServerDataHooks(ServerDataHooks hooks) { H().serverData = std::move(hooks); }

const AppHooks::ServerDataHooks& AppHooks::ServerData() { return H().serverData; }

void AppHooks::SetMusicEmitterSource(std::function<engine::Ref<engine::GameObject>()> source) {
  H().musicEmitter = std::move(source);
}

engine::Ref<engine::GameObject> AppHooks::MusicEmitter() {
  return H().musicEmitter ? H().musicEmitter() : engine::Ref<engine::GameObject>();
}

void AppHooks::SetAppEventPoster(std::function<bool(const AppEvent&)> poster) { H().appEvents = std::move(poster); }

bool AppHooks::PostAppEvent(const AppEvent& event) { return H().appEvents ? H().appEvents(event) : false; }

void AppHooks::SetRestartHook(std::function<void()> hook) { H().restart = std::move(hook); }

void AppHooks::Restart() {
  if (H().restart) H().restart();
}

void AppHooks::SetReminderHook(std::function<void(int kind, bool on)> hook) { H().reminders = std::move(hook); }

void AppHooks::SetReminderEnabled(int kind, bool on) {
  if (H().reminders) H().reminders(kind, on);
}

void AppHooks::SetVoiceVolumeHook(std::function<void(int which, int value)> hook) { H().voiceVolume = std::move(hook); }

void AppHooks::SetVoiceVolume(int which, int value) {
  if (H().voiceVolume) H().voiceVolume(which, value);
}

void AppHooks::SetVoiceAvailableSource(std::function<bool()> source) { H().voiceAvailable = std::move(source); }

bool AppHooks::IsVoiceAvailable() { return H().voiceAvailable && H().voiceAvailable(); }

// Assigns over the existing object, so references handed out by Match and ServerData stay valid
// and then see empty members.
void AppHooks::Clear() { H() = Hooks(); }

}  // namespace kestrel::session

#include "app/boot/GameScriptApi.h"

#include <functional>
#include <string>

#include "app/boot/AppContext.h"
#include "app/boot/ScriptGameService.h"
#include "battle/SpawnedItemList.h"
#include "battle/debug/DebugRecorder.h"
#include "battle/match/BattleScriptModule.h"
#include "battle/match/VoiceChatBridge.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/BattleSessionInfo.h"
#include "core/VoiceMemberTable.h"
#include "net/lobby/ConnectionHolder.h"
#include "script/ScriptApi.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "ui/PointerRelay.h"

namespace kestrel::app {

namespace {

using script::binding::Class;

/// What a script holds of a list's click event; it follows the list's life.
struct ItemClickedEvent {
  engine::Ref<battle::SpawnedItemList> list;
};

uint32_t LocalPlayerId() {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetPlayerId() : 0u;
}

void Open(lua_State* L) {
  // The engine's classes come first: the list derives from Behaviour.
  script::exports::OpenEngineExports(L);
  Class<ItemClickedEvent>(L, "SpawnedItemList.ItemClickedEvent")
      .Method("AddListener",
              [](ItemClickedEvent& e, std::function<void(int)> listener) {
                return e.list ? e.list->GetItemClickedEvent().AddListener(std::move(listener)) : 0;
              })
      .Method("RemoveListener",
              [](ItemClickedEvent& e, int token) {
                return e.list ? e.list->GetItemClickedEvent().RemoveListener(token) : false;
              })
      .Method("Count", [](ItemClickedEvent& e) { return e.list ? e.list->GetItemClickedEvent().listenerCount() : 0; });
  Class<battle::SpawnedItemList, engine::Behaviour>(L, "SpawnedItemList")
      .Method("SetCount", &battle::SpawnedItemList::SetCount)
      .Method("GetCount", &battle::SpawnedItemList::GetCount)
      .Method("GetItem", &battle::SpawnedItemList::GetItem)
      .Method("GetItemClickedEvent",
              [](battle::SpawnedItemList& list) { return ItemClickedEvent{engine::Ref<battle::SpawnedItemList>(&list)}; })
      .Method("RemoveAllClickListeners", &battle::SpawnedItemList::RemoveAllClickListeners);
  using script::ScriptApi;
  Class<ScriptApi>(L, "ScriptApi")
      .Static("IsLocalTeamOne", &ScriptApi::IsLocalTeamOne)
      .Static("IsLocalTeamTwo", &ScriptApi::IsLocalTeamTwo)
      .Static("IsLocalPlayer", &ScriptApi::IsLocalPlayer)
      .Static("GetPairValue", &ScriptApi::GetPairValue)
      .Static("GetPairValueForLocalTeam", &ScriptApi::GetPairValueForLocalTeam)
      .Static("StripText", [](std::optional<std::string> text) { return ScriptApi::StripText(text); })
      .Static("IsNullOrEmpty", [](std::optional<std::string> text) { return ScriptApi::IsNullOrEmpty(text); })
      .Static("IsNullOrGone", [](engine::Ref<engine::Object> object) { return ScriptApi::IsNullOrGone(object); })
      .Static("RandomFloat", &ScriptApi::RandomFloat)
      .Static("RandomInt", &ScriptApi::RandomInt)
      .Static("SendBattleLogin", [](int64_t playerId, std::optional<std::string> token) {
        ScriptApi::SendBattleLogin(playerId, token.value_or(""));
      })
      .Static("SetEntityFloat",
              [](engine::Ref<engine::Object> behaviour, float value) { ScriptApi::SetEntityFloat(behaviour, value); })
      // fn(pressed, pointerId, object) on every press and release of the object.
      .Static("AddPointerCallback",
              [](engine::Ref<engine::GameObject> object, std::function<void(bool, int, engine::Ref<engine::GameObject>)> fn) {
                ScriptApi::AddPointerCallback(object, std::move(fn));
              });
  // The match flow connects battle channel 2 to the server its match start names.
  Class<net::ConnectionHolder>(L, "ConnectionHolder")
      .Static("ConnectBattle",
              [](std::string host, int port) { net::ConnectionHolder::GetInstance().ConnectBattle(host, port); })
      .Static("IsBattleChannelConnected", [] { return net::ConnectionHolder::GetInstance().IsBattleChannelConnected(); })
      .Static("GetStage", [] { return net::ConnectionHolder::GetInstance().GetStage(); });
  ScriptGameService::Open(L);
  character::LocalCharacterAgent::OpenScripts(L);
  using battle::BattleScriptModule;
  Class<BattleScriptModule>(L, "BattleScriptModule")
      .Static("StartTimer", [](float seconds) { BattleScriptModule::GetInstance().StartTimer(seconds); })
      .Static("SetStoredVector", [](engine::Vector3 v) { BattleScriptModule::GetInstance().SetStoredVector(v); })
      .Static("GetStoredVector", [] { return BattleScriptModule::GetInstance().GetStoredVector(); })
      .Static("GetHoldNotices", [] { return BattleScriptModule::GetInstance().GetHoldNotices(); })
      .Static("SetHoldNotices", [](bool hold) { BattleScriptModule::GetInstance().SetHoldNotices(hold); })
      .Static("SetForcedMove",
              [](std::optional<engine::Vector2> move) { BattleScriptModule::SetForcedMove(move); })
      .Static("SetControlLayoutA", &BattleScriptModule::SetControlLayoutA)
      .Static("SetControlLayoutB", &BattleScriptModule::SetControlLayoutB)
      .Static("SetControlLayoutC", &BattleScriptModule::SetControlLayoutC)
      .Static("SetFixedViewVisible", &BattleScriptModule::SetFixedViewVisible)
      .Static("SetLookInputEnabled", &BattleScriptModule::SetLookInputEnabled)
      .Static("SetSceneObjectActive",
              [](std::string name, bool active) { BattleScriptModule::SetSceneObjectActive(name, active); })
      .Static("GetFocusForward", &BattleScriptModule::GetFocusForward)
      .Static("PlaySound", [](std::string name) { return BattleScriptModule::PlaySound(name); })
      .Static("PlayFixedSound", &BattleScriptModule::PlayFixedSound)
      .Static("PlayListenerCue", &BattleScriptModule::PlayListenerCue)
      .Static("ReplayVariants", &BattleScriptModule::ReplayVariants);
  using battle::DebugOverlay;
  Class<DebugOverlay>(L, "DebugOverlay")
      .Static("GetEnabled", [] { return DebugOverlay::GetInstance().GetEnabled(); })
      .Static("SetEnabled", [](bool on) { DebugOverlay::GetInstance().SetEnabled(on); })
      .Static("add_EventA", [](std::function<void(bool)> fn) { return DebugOverlay::GetInstance().add_EventA(std::move(fn)); })
      .Static("remove_EventA", [](int token) { DebugOverlay::GetInstance().remove_EventA(token); })
      .Static("add_EventB", [](std::function<void()> fn) { return DebugOverlay::GetInstance().add_EventB(std::move(fn)); })
      .Static("remove_EventB", [](int token) { DebugOverlay::GetInstance().remove_EventB(token); });
  Class<ui::ObjectRegistry>(L, "ObjectRegistry")
      .Constructor<>()
      .Method("Set",
              [](ui::ObjectRegistry& r, std::string name, engine::Ref<engine::Object> object) {
                r.Set(name, object);
              })
      .Method("Remove", [](ui::ObjectRegistry& r, std::string name) { r.Remove(name); })
      .Method("Get", [](const ui::ObjectRegistry& r, std::string name) { return r.Get(name); });
  Class<VoiceScriptApi>(L, "VoiceScriptApi")
      .Static("MuteAllOthers",
              [] {
                VoiceScriptApi::MuteAllOthers(AppContext::GetInstance().VoiceMembers(),
                                              battle::VoiceChatBridge::GetInstance(), LocalPlayerId());
              })
      .Static("VisitMembers", [] { return VoiceScriptApi::VisitMembers(AppContext::GetInstance().VoiceMembers()); });
}

}  // namespace

void GameScriptApi::Register() {
  static bool added = false;
  if (added) return;
  added = true;
  script::binding::OnEveryEnv(Open);
}

}  // namespace kestrel::app

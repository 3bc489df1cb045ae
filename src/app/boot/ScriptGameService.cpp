/*
 * Implements the two interfaces through which scripts reach the client: GameService carries out
 * actions and lookups, StateSource answers game-state queries. Both hold no data of their own and
 * fetch the singletons, the running battle or the application context afresh on each call, so they
 * can be installed before a battle exists. Where something needed is absent, the queries mostly
 * answer with false, zero or an empty optional. Install connects both objects and the bridge
 * cleanup hook, and must run before scripts rely on them.
 */
#include "app/boot/ScriptGameService.h"

#include <cmath>
#include <typeindex>

#include "app/GameApp.h"
#include "app/boot/AppContext.h"
#include "app/boot/SceneFlow.h"
#include "app/boot/SlotListManager.h"
#include "character/core/Character.h"
#include "core/ComponentUtil.h"
#include "core/EventIds.h"
#include "ui/UIRoot.h"
#include "ui/UIHelper.h"
#include "ui/widgets/ScriptWidgets.h"
#include "engine/Camera.h"
#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/audio/BattleAudio.h"
#include "battle/audio/BattleSoundBanks.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "core/AppEventQueue.h"
#include "core/EventMessenger.h"
#include "engine/Material.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "platform/SoundEngine.h"
#include "render/quality/QualityManager.h"
#include "render/DelayedCallQueue.h"
#include "session/DataRegistry.h"
#include "session/PlayerData.h"
#include "ui/AlertQueue.h"
#include "ui/LanguageManager.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/panels/hints/HintCenter.h"
#include "util/HudLayoutStore.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"

namespace kestrel::app {

namespace {

using script::ScriptApi;
using View = ScriptApi::IGameService::FixedView;

// Goes from the fixed view to its numeric id and then to the registered C++ type. The result is
// empty when the id has no mapped type, and each caller has to handle that.
std::optional<std::type_index> ViewType(View view) {
  return ui::ViewTypeMap::GetType(ScriptGameService::ViewIdOf(view));
}

class GameService final : public ScriptApi::IGameService {
 public:
  void SwitchSceneState(int state) override { SceneFlow::GetInstance().SwitchTo(state); }
  void MarkSceneFlow() override { SceneFlow::GetInstance().SetCurrent(1); }
  void ApplyResolutionCap() override {
    render::QualityManager& quality = render::QualityManager::GetInstance();
    const render::QualityPreset& preset = render::QualityManager::GetPreset(quality.GetCurrentPresetIndex());
    // The resolution is replaced by the cap while the scale still comes from the current preset,
    // so the preset's own scaling is kept.
    quality.SetResolution(ScriptGameService::kResolutionCap, preset.ResolutionScale);
    engine::Shader::EnableKeyword(ScriptGameService::kResolutionCapKeyword);
  }
  void SetBroadcastToggle(bool flag) override { util::HudLayoutStore::GetInstance().SetEnabled(flag); }
  void SetSceneName(const std::optional<std::string>& name) override { GameApp::GetInstance().SetSceneName(name); }
  void SetFlowState(const std::optional<std::string>& name) override { GameApp::GetInstance().SetFlowState(name); }
  void SetAppObject(const std::shared_ptr<script::LuaTableRef>& object) override {
    GameApp::GetInstance().scriptTableC = object;
  }
  int GetPlayerValue(int which) override {
    const session::PlayerData& player = session::PlayerData::GetInstance();
    // Zero selects the first value; any other number, not just 1, selects the second.
    return which == 0 ? player.GetProtectedValueA() : player.GetProtectedValueB();
  }
  // Tests whether the current time lies in the item's window, with the start included and the end
  // excluded. With start 100 and end 200 the item is active at 100 and 199 but not at 200. A
  // missing player entry or item gives false.
  bool IsOwnItemActive(int64_t key) override {
    const int64_t playerId = session::PlayerData::GetInstance().GetPlayerId();
    auto entry = session::DataRegistry::GetInstance().Get<session::PlayerRegistryEntry>(static_cast<int>(playerId));
    if (!entry) return false;
    auto it = entry->timedItems.find(key);
    if (it == entry->timedItems.end()) return false;
    const float now = static_cast<float>(net::LobbyConnectionManager::GetInstance().GetTimeValue());
    const float start = static_cast<float>(it->second.start);
    const float end = static_cast<float>(it->second.end);
    // A negative start means the item is not active at any time, whereas a start of 0 passes as
    // soon as the clock is at or above 0.
    if (start < 0 || start > now) return false;
    // An end of zero or less means no expiry: start 100 with end 0 stays active from 100 onwards.
    return end <= 0 || end > now;
  }
  std::string GetText(int id) override { return ui::Lang::Get(id); }
  void ShowHint(int hintId, const std::string& argument, const engine::Ref<engine::GameObject>&) override {
    ui::HintCenter::ShowWithArgs(hintId, {argument}, ui::HintCenter::kNoDuration);
  }
  void ShowConfirm(const std::string& title, const std::string& message, const std::string& first,
                   const std::string& second, std::function<void()> onFirst, std::function<void()> onSecond,
                   std::function<void()> onClose) override {
    ui::AlertQueue::GetInstance().ShowConfirm(title, message, first, second, std::move(onFirst), std::move(onSecond),
                                              std::move(onClose));
  }
  void ShowAlert(const std::string& title, const std::string& message, const std::string& label,
                 std::function<void()> onClick) override {
    ui::AlertQueue::GetInstance().ShowAlert(title, message, label, std::move(onClick));
  }
  void ShowTimed(const std::string& title, const std::string& message, float seconds) override {
    ui::AlertQueue::GetInstance().ShowTimed(title, message, seconds);
  }
  void RefreshView(int viewId, const std::vector<std::any>& data) override { ui::ViewCommands::Refresh(viewId, data); }
  void OpenView(int viewId, int layer, const std::any& data) override { ui::ViewCommands::Open(viewId, layer, data); }
  bool IsViewVisible(View view) override {
    std::optional<std::type_index> type = ViewType(view);
    return type && ui::ViewManager::GetInstance().IsViewVisible(*type);
  }
  void CloseAllBut(View view) override {
    std::optional<std::type_index> kept = ViewType(view);
    // The predicate compares the exact dynamic type, so a class derived from the kept view's type
    // does not count as kept. If the view has no mapped type, the predicate is true for every view
    // and none is spared.
    ui::ViewManager::GetInstance().CloseAll(
        [kept](ui::BaseView& v) { return !kept || std::type_index(typeid(v)) != *kept; });
  }
  void SendToView(View view, const std::vector<std::any>& data) override {
    // A view without a mapped type drops the data silently.
    if (std::optional<std::type_index> type = ViewType(view)) ui::ViewManager::GetInstance().SendToView(*type, true, data);
  }
  // Returns a function that cancels the pending call. Cancelling sets a flag on the entry instead
  // of removing it from the queue.
  std::function<void()> RunDelayed(std::function<void()> call, float seconds) override {
    battle::DelayedCall::Handle handle = battle::DelayedCall::RunCancellable(std::move(call), seconds);
    // The weak reference keeps the returned function from prolonging the entry's life; once the
    // entry is gone, calling it does nothing, so scripts may cancel late or more than once.
    std::weak_ptr<render::DelayedCallEntry> entry = handle;
    return [entry] {
      if (auto pending = entry.lock()) pending->Cancelled = true;
    };
  }
  void PostAppEvent(int kind, std::optional<int64_t> payload) override {
    AppEventQueue* queue = AppContext::GetInstance().GetEventQueue();
    // Unlike the lookups that fall back to a default, posting before the queue exists throws, so
    // the event is not lost unnoticed.
    if (!queue) throw std::runtime_error("ScriptApi: the application event queue is not made yet");
    // A present payload is passed on even when it is 0; Make is used just for events that carry
    // none.
    queue->Post(payload ? AppEvent{kind, *payload} : AppEvent::Make(kind));
  }
  std::pair<bool, bool> GetVoiceToggles() override {
    util::SettingsStore* store = AppContext::GetInstance().GetSettingsStore();
    // Without a settings store both toggles read as off, speaker first and microphone second.
    if (!store) return {false, false};
    return {store->Record().audio.speakerOn, store->Record().audio.micOn};
  }
  void ResetTeamRegistry() override { AppContext::GetInstance().GetTeamRegistry().Reset(); }
  bool ConsoleEnabled() override {
    engine::Ref<ClientSettings> settings = AppContext::GetInstance().GetSettings();
    return settings && settings->DebugPanel;
  }
  void LoadSoundBank(const std::string& bank) override { ScriptGameService::SoundBanks().Load(bank); }
  void PostSoundEvent(const std::string& soundName, int value, float argument) override {
    // The sound name is turned into a numeric id, then cast to the signed 32-bit type that
    // Announce is given.
    battle::BattleAudio::Announce(static_cast<int32_t>(platform::SoundIdFromName(soundName)), value, argument);
  }
  std::optional<engine::Vector3> GetBattleRootPosition() override {
    battle::BattleContext* context = battle::ActiveBattle::GetContext();
    // An empty result covers both no running battle and a battle whose root object is absent,
    // which keeps it distinct from a root standing at the origin.
    if (!context) return std::nullopt;
    engine::Ref<engine::GameObject> root = context->GetRootObject();
    if (!root) return std::nullopt;
    return root->transform()->position();
  }
  void SetShownByScale(const engine::Ref<engine::Transform>& transform, bool shown) override {
    ui::UIHelper::SetShownByScale(transform, shown);
  }
  bool ShowAtWorldPoint(const engine::Ref<engine::Transform>& element, engine::Vector3 point) override {
    battle::BattleContext* context = battle::ActiveBattle::GetContext();
    engine::Ref<engine::GameObject> root = context ? context->GetRootObject() : nullptr;
    // False means there is no battle root and the element was not moved. The root is needed
    // because the camera is searched for beneath it.
    if (!root) return false;
    engine::Ref<engine::Camera> camera = root->GetComponentInChildren<engine::Camera>();
    ui::UIHelper::PlaceAtWorldPoint(camera, element, point);
    return true;
  }
  engine::Ref<engine::RectTransform> GetUiRoot() override {
    engine::Ref<ui::UIRoot> root = ui::UIRoot::GetInstance();
    return root ? engine::RectTransform::Of(root->gameObject()) : nullptr;
  }
  bool SetFollowTarget(const engine::Ref<engine::RectTransform>& element,
                       const engine::Ref<engine::RectTransform>& target) override {
    engine::Ref<ui::RectFollower> follower = element->gameObject()->GetComponentInChildren<ui::RectFollower>(true);
    // The element must already have a follower on itself or below it; none is added here, and
    // false reports that nothing was changed.
    if (!follower) return false;
    follower->target = target;
    return true;
  }
};

// The scripts' game-state queries over the running battle, the interface and the client state.
class StateSource final : public EventIds::IStateSource {
 public:
  std::optional<int32_t> GetBattleOption() override {
    battle::BattleContext* context = battle::ActiveBattle::GetContext();
    // No battle and a battle without the option look the same to the caller.
    return context ? context->GetOptionalInt() : std::nullopt;
  }
  // Not answered yet: the local agent's current equipment logic and its state query.
  bool IsHoldingCurrentEquipment() override { return false; }
  // The session's first mode query.
  bool GetSessionFlag() override {
    battle::BattleSession* session = battle::ActiveBattle::GetSession();
    return session && session->GetModeOption();
  }
  bool IsQueriedViewVisible() override {
    // This is the same id that ViewIdOf gives for View::Queried, so both interfaces ask about one
    // view.
    std::optional<std::type_index> type = ui::ViewTypeMap::GetType(ui::ViewTypeMap::kFirstId);
    return type && ui::ViewManager::GetInstance().IsViewVisible(*type);
  }
  bool HasPositiveWeight() override {
    character::Character* character = LocalCharacter();
    return character && character->GetWeight() > 0;
  }
  // The mode panels give no count yet.
  int32_t GetContextCount(int) override { return 0; }
  bool IsLocalCharacterFree() override {
    character::Character* character = LocalCharacter();
    // Without a local character the answer is false, so false does not by itself mean that the
    // character is blocked.
    return character && !character->IsBlocked();
  }
  // Adds up the field "1" of each named record of the local player. Records {"a": {"1": 5}, "b":
  // {"2": 7}} queried with a, b and c give 5, since b lacks the field and c does not exist. A name
  // listed twice is counted twice.
  int64_t GetRecordSum(const char* const* names, size_t count) override {
    const int64_t playerId = session::PlayerData::GetInstance().GetPlayerId();
    auto entry = session::DataRegistry::GetInstance().Get<session::PlayerRegistryEntry>(static_cast<int>(playerId));
    if (!entry) return 0;
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
      auto record = entry->records.find(names[i]);
      if (record == entry->records.end()) continue;
      auto field = record->second.find("1");
      if (field != record->second.end()) sum += field->second;
    }
    return sum;
  }
  bool HasClientStateEntries() override { return util::HudLayoutStore::GetInstance().HasCustomLayout(); }
  std::optional<float> GetPanelOffset() override {
    engine::Ref<ui::UIRoot> root = ui::UIRoot::GetInstance();
    if (!root) return std::nullopt;
    engine::Ref<engine::Transform> at = root->transform();
    // Each name is searched for below the previous match, so the order of kPanelPath matters and
    // one missing step ends the search with an empty result.
    for (const char* name : EventIds::kPanelPath) {
      at = HierarchyUtil::FindChildRecursive(at, name, true);
      if (!at) return std::nullopt;
    }
    // The sign is dropped: a local x of -120 and one of 120 both give 120, so the side the panel
    // sits on is not told.
    return std::fabs(at->localPosition().x);
  }
  bool GetSlotManagerFlag() override { return SlotListManager::GetInstance().GetFlag(); }
  bool IsLocalAgentInState2() override { return false; }
  bool IsSlotSelectionCurrent() override {
    const SlotListManager& slots = SlotListManager::GetInstance();
    return slots.GetFirstIndex() == slots.GetCurrentSlot();
  }

 private:
  static character::Character* LocalCharacter() {
    // The battle check comes first, so the session is not asked for a local agent outside a
    // battle.
    if (!battle::ActiveBattle::GetContext()) return nullptr;
    battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
    // The cast yields null when the agent has no character or one of another type; callers must
    // test the result.
    return agent ? dynamic_cast<character::Character*>(agent->GetCharacter()) : nullptr;
  }
};

}  // namespace

int ScriptGameService::ViewIdOf(View view) {
  switch (view) {
    case View::Kept:
      return ui::ViewCommands::kKeptView;
    case View::Queried:
      return ui::ViewTypeMap::kFirstId;
    case View::Blocking:
      return kBlockingViewId;
    case View::Waiting:
      return kWaitingViewId;
  }
  // No case matched, which takes a value outside the enumeration.
  return -1;
}

battle::BattleSoundBanks& ScriptGameService::SoundBanks() {
  // Created on first use and shared by all callers for the rest of the process, so banks loaded by
  // scripts and by other code end up in one object.
  static battle::BattleSoundBanks banks;
  return banks;
}

// Hands over shared ownership of both objects, so nothing here has to keep them alive. The cleanup
// hook lets EventMessenger trigger ClearBridges without this code calling it.
void ScriptGameService::Install() {
  ScriptApi::SetGameService(std::make_shared<GameService>());
  EventMessenger::SetCleanupHook(&ScriptApi::ClearBridges);
  EventIds::SetStateSource(std::make_shared<StateSource>());
}

}  // namespace kestrel::app

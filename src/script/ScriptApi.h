#pragma once
// Engine operations the script binding exposes with a result type, and the
// scripts' small battle queries, texts, random numbers and the battle login.
// What the battle functions need from the layers above (the running battle,
// its agents, the channels) comes through one service the application
// installs; without it the battle queries raise an error.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "script/LuaRefs.h"

namespace kestrel::net {
class TaggedMessage;
}

namespace kestrel::script {

class ScriptApi {
 public:
  using PointerCallback = std::function<void(bool pressed, int pointerId, engine::Ref<engine::GameObject> object)>;

  /// What the battle functions ask of the game; the application installs it.
  class IBattleService {
   public:
    virtual ~IBattleService() = default;
    /// Whether a battle session runs (the queries that need one raise without).
    virtual bool HasBattle() const = 0;
    /// The local player's agent's team (0 without an agent).
    virtual int GetLocalTeam() const = 0;
    virtual int GetLocalPlayerId() const = 0;
    /// The battle context's pair value: its second integer when asked, else its first.
    virtual int GetPairValue(bool second) const = 0;
    /// Sends the battle login on channel 2.
    virtual void SendBattleLogin(int64_t playerId, const std::string& token) = 0;
    /// The script float component of the behaviour's entity in the default entity world.
    virtual void SetEntityFloat(const engine::Ref<engine::Object>& behaviour, float value) = 0;
    /// The object's pointer listener calls back with (pressed, pointer id, object) on each press and release.
    virtual void AddPointerCallback(const engine::Ref<engine::GameObject>& object, PointerCallback callback) = 0;
  };
  static void SetBattleService(std::shared_ptr<IBattleService> service);

  /// A record the scripts hand to the detail view: five integers.
  struct DetailRecord {
    int64_t values[5] = {};
  };

  /// What the forwarders reach above the script layer (scene flow, the
  /// application, views, texts, alerts, hints, player data, sounds, the
  /// battle's root object); the application installs it. Without it every
  /// forwarder raises, as a missing manager would.
  class IGameService {
   public:
    virtual ~IGameService() = default;
    virtual void SwitchSceneState(int state) = 0;
    /// The scene flow's first integer field becomes 1.
    virtual void MarkSceneFlow() = 0;
    virtual void ApplyResolutionCap() = 0;
    /// Stores the client toggle, which broadcasts event 50000 when its value changes.
    virtual void SetBroadcastToggle(bool flag) = 0;
    virtual void SetSceneName(const std::optional<std::string>& name) = 0;
    virtual void SetFlowState(const std::optional<std::string>& name) = 0;
    virtual void SetAppObject(const std::shared_ptr<LuaTableRef>& object) = 0;
    /// The player's first (0) or second (1) protected value.
    virtual int GetPlayerValue(int which) = 0;
    virtual bool IsOwnItemActive(int64_t key) = 0;
    virtual std::string GetText(int id) = 0;
    virtual void ShowHint(int hintId, const std::string& argument, const engine::Ref<engine::GameObject>& target) = 0;
    virtual void ShowConfirm(const std::string& title, const std::string& message, const std::string& first,
                             const std::string& second, std::function<void()> onFirst, std::function<void()> onSecond,
                             std::function<void()> onClose) = 0;
    virtual void ShowAlert(const std::string& title, const std::string& message, const std::string& label,
                           std::function<void()> onClick) = 0;
    virtual void ShowTimed(const std::string& title, const std::string& message, float seconds) = 0;
    /// ViewCommands.Refresh of a view id with the data (a bool, a number, a list of ids or a record).
    virtual void RefreshView(int viewId, const std::vector<std::any>& data) = 0;
    virtual void OpenView(int viewId, int layer, const std::any& data) = 0;
    /// The four fixed view types: kept, queried, blocking, waiting.
    enum class FixedView { Kept, Queried, Blocking, Waiting };
    virtual bool IsViewVisible(FixedView view) = 0;
    virtual void CloseAllBut(FixedView view) = 0;
    virtual void SendToView(FixedView view, const std::vector<std::any>& data) = 0;
    /// Runs `call` after `seconds`; the result cancels it.
    virtual std::function<void()> RunDelayed(std::function<void()> call, float seconds) = 0;
    /// An application event of a kind with an optional 64-bit payload.
    virtual void PostAppEvent(int kind, std::optional<int64_t> payload) = 0;
    /// The voice settings' two toggles.
    virtual std::pair<bool, bool> GetVoiceToggles() = 0;
    virtual void ResetTeamRegistry() = 0;
    virtual bool ConsoleEnabled() = 0;
    virtual void LoadSoundBank(const std::string& bank) = 0;
    /// The battle's sound request with the sound engine's id of the name.
    virtual void PostSoundEvent(const std::string& soundName, int value, float argument) = 0;
    /// The battle root object's position; none without a battle context or root object.
    virtual std::optional<engine::Vector3> GetBattleRootPosition() = 0;
    // Interface layout.
    virtual void SetShownByScale(const engine::Ref<engine::Transform>& transform, bool shown) = 0;
    /// Shows the element at the point's screen place from the battle root's view; false without a battle root.
    virtual bool ShowAtWorldPoint(const engine::Ref<engine::Transform>& element, engine::Vector3 point) = 0;
    /// The interface root's rectangle; null when it is missing or destroyed.
    virtual engine::Ref<engine::RectTransform> GetUiRoot() = 0;
    /// Points the element's first following component (inactive children included) at the target; false without one.
    virtual bool SetFollowTarget(const engine::Ref<engine::RectTransform>& element,
                                 const engine::Ref<engine::RectTransform>& target) = 0;
  };
  static void SetGameService(std::shared_ptr<IGameService> service);
  /// The installed game service; std::runtime_error naming the function without one.
  static IGameService& RequireGameService(const char* function);

  // ---------------------------------------------------------- forwarders
  static constexpr const char* kChunkName = "boot";
  /// The waiting key that stands for the session's number, as the empty key does.
  static constexpr const char* kSessionWaitingKey = "session";
  static constexpr int kPinnedView = 5;
  static constexpr int kDetailView = 7;
  static constexpr int kListView = 11;
  static constexpr int kDetailPreView = 41;

  static void SwitchSceneState3();
  static void MarkSceneFlow();
  static void ApplyResolutionCap();
  static void SetBroadcastToggle(bool flag);
  static void RunChunk(const std::string& chunk);
  static void SetSceneName(const std::optional<std::string>& name);
  static void SetFlowState(const std::optional<std::string>& name);
  static void SetAppObject(const std::shared_ptr<LuaTableRef>& object);
  static int GetPlayerValueA();
  static int GetPlayerValueB();
  static bool IsOwnItemActive(int64_t key);
  static std::string GetText(int id);
  static void ShowHint(int hintId, const std::string& argument, const engine::Ref<engine::GameObject>& target);
  static void ShowConfirm(const std::string& title, const std::string& message, const std::string& first,
                          const std::string& second, std::function<void()> onFirst, std::function<void()> onSecond,
                          std::function<void()> onClose);
  static void ShowAlert(const std::string& title, const std::string& message, const std::string& label,
                        std::function<void()> onClick);
  static void ShowTimed(const std::string& title, const std::string& message, float seconds);
  static void RefreshPinnedView(double number);
  static void ClearPinnedView();
  /// Every text as ToInt; an absent or empty list sends nothing.
  static void RefreshListView(const std::optional<std::vector<std::string>>& texts);
  static void OpenDetailView(const DetailRecord& record);
  static void CloseAllButKept();
  static bool IsQueriedViewVisible();
  static void ShowWaiting(const std::optional<std::string>& key, float seconds);
  static void PostEvent1();
  static void PostEvent2(const std::optional<std::string>& number);
  static void PostEvent3(const std::optional<std::string>& number);
  static void ResetEvent3();
  static void Send1101(int64_t value);
  static void SendVoiceToggles();
  static void ResetTeamRegistry();
  /// Decimal text as a 64-bit integer; null is 0, other text a format error (std::invalid_argument).
  static int64_t ToInt(const std::optional<std::string>& text);
  static void ConsoleLog(const std::string& text, const LuaValue& context, int a, int b, const LuaValue& extra);
  static void Vibrate();
  static void LoadSoundBank(const std::string& bank);
  static void PostSoundEvent(const std::string& soundName, int value, float argument);
  /// The fraction times 100 truncated toward zero, as decimal text.
  static std::string PercentText(float fraction);
  static int ConstantTwo() { return 2; }

  // ---------------------------------------------------------- math
  static float Atan2(float y, float x);
  static engine::Quaternion Euler(float x, float y, float z);
  static engine::Quaternion LookRotation(float fx, float fy, float fz, float ux, float uy, float uz);
  static engine::Vector3 InverseRotate(float qx, float qy, float qz, float qw, float x, float y, float z);
  static float Magnitude(float x, float y, float z);
  /// The zero vector for a length of 1e-5 or less.
  static engine::Vector3 Normalize(float x, float y, float z);
  static float Dot(float ax, float ay, float az, float bx, float by, float bz);
  static void SetRotation(const engine::Ref<engine::Transform>& transform, float x, float y, float z, float w);
  static void SetLocalScale(const engine::Ref<engine::Transform>& transform, float x, float y, float z);
  /// Rounded down; 0 without a battle context or root object.
  static int DistanceToBattleRoot(float x, float y, float z);

  // ---------------------------------------------------------- interface layout
  /// Loads an asset of the script's resource holder by path (null when missing).
  using AssetLoader = std::function<engine::Ref<engine::Object>(const std::string& path)>;
  static constexpr const char* kPathSeparator = "/";
  static constexpr const char* kSpritePrefix = "UI/Sprites/";
  static constexpr const char* kContainerName = "UiPathContainer";
  static constexpr const char* kElementName = "ScriptGraphic";
  static constexpr const char* kNoRootError = "ScriptApi.MountInUiPath: there is no interface root";
  static constexpr const char* kPathNotFoundError = "ScriptApi.MountInUiPath: a path element was not found: ";
  static constexpr const char* kNoTargetError = "ScriptApi.MountInUiPath: the element has no following component";
  static constexpr float kOffSideX = 1111.0f;

  static bool IsNull(const engine::Ref<engine::Object>& object) { return !object; }
  /// Null for a null or destroyed object; else the child under the path.
  static engine::Ref<engine::Transform> FindChild(const engine::Ref<engine::GameObject>& object, const std::string& path);
  static void SetActive(const engine::Ref<engine::Component>& component, bool active);
  static void DestroyObject(const engine::Ref<engine::Object>& object);
  static void DestroyOwner(const engine::Ref<engine::Component>& component);
  static void SetShownByScale(const engine::Ref<engine::Transform>& transform, bool shown);
  static engine::Ref<engine::GameObject> InstantiateFromPath(const AssetLoader& load,
                                                             const engine::Ref<engine::Transform>& parent,
                                                             const std::string& part1, const std::string& part2,
                                                             const std::optional<std::string>& part3);
  static engine::Ref<engine::RectTransform> InstantiateRect(const AssetLoader& load,
                                                            const engine::Ref<engine::Transform>& parent,
                                                            const std::optional<std::string>& path);
  static engine::Ref<engine::RectTransform> CloneActive(const engine::Ref<engine::Transform>& transform);
  static void SetSpriteByName(const AssetLoader& load, const engine::Ref<engine::Image>& image, const std::string& name);
  static void SetSpriteByPath(const AssetLoader& load, const engine::Ref<engine::Image>& image, const std::string& part1,
                              const std::string& part2, const std::string& part3);
  static void SetRectLayout(const engine::Ref<engine::RectTransform>& rect, float minX, float minY, float maxX,
                            float maxY, float x, float y, float angle);
  struct RectPreset {
    engine::Vector2 position, anchor, pivot;
    engine::Vector3 euler, scale;
    float width = 0, height = 0;
    engine::Color color;
  };
  static void ApplyRectPreset(const engine::Ref<engine::Graphic>& graphic, const RectPreset& preset);
  /// t clamped to [0, 1]; pivot, both anchors and the anchored position follow their pairs.
  static void LerpRect(const engine::Ref<engine::Graphic>& graphic, float t, engine::Vector2 positionFrom,
                       engine::Vector2 positionTo, engine::Vector2 anchorFrom, engine::Vector2 anchorTo,
                       engine::Vector2 pivotFrom, engine::Vector2 pivotTo);
  static engine::Ref<engine::Graphic> CreateRectChild(const engine::Ref<engine::Transform>& parent,
                                                      engine::Vector2 position, engine::Vector2 anchor,
                                                      engine::Vector2 size, engine::Vector2 pivot,
                                                      engine::Vector3 euler);
  static void CopyRect(const engine::Ref<engine::RectTransform>& destination,
                       const engine::Ref<engine::RectTransform>& source);
  static void PlaceAtWorldPoint(const engine::Ref<engine::Transform>& element, float x, float y, float z);
  /// Wraps the element into containers copying the layout of the path's objects under the interface root;
  /// the outermost container, or null (logged) without a root or when a path element is missing.
  static engine::Ref<engine::RectTransform> MountInUiPath(const std::optional<std::string>& path,
                                                          const engine::Ref<engine::RectTransform>& element);

  // ---------------------------------------------------------- listener bridges
  // Each add takes the script function (the table's key) and the call the
  // binding made of it. An entry keeps the event id it was added under: a
  // remove under another id removes nothing and answers false.
  template <class... A>
  using ScriptCall = std::function<void(const A&...)>;

  static void AddListener0(int id, const LuaFunctionRef& fn, ScriptCall<> call);
  static bool RemoveListener0(int id, const LuaFunctionRef& fn);
  static void AddListenerInt(int id, const LuaFunctionRef& fn, ScriptCall<int> call);
  static bool RemoveListenerInt(int id, const LuaFunctionRef& fn);
  static void AddListenerBool(int id, const LuaFunctionRef& fn, ScriptCall<bool> call);
  static bool RemoveListenerBool(int id, const LuaFunctionRef& fn);
  static void AddListenerFloat(int id, const LuaFunctionRef& fn, ScriptCall<float> call);
  static bool RemoveListenerFloat(int id, const LuaFunctionRef& fn);
  static void AddListenerVector3(int id, const LuaFunctionRef& fn, ScriptCall<engine::Vector3> call);
  static bool RemoveListenerVector3(int id, const LuaFunctionRef& fn);
  /// Lobby messages (the first object type).
  static void AddListenerObject(int id, const LuaFunctionRef& fn, ScriptCall<net::TaggedMessage*> call);
  static bool RemoveListenerObject(int id, const LuaFunctionRef& fn);
  /// Texts (the second object type).
  static void AddListenerObject2(int id, const LuaFunctionRef& fn, ScriptCall<std::string> call);
  static bool RemoveListenerObject2(int id, const LuaFunctionRef& fn);
  /// The direct registration of a message callback (its own table).
  static void AddCallback(int id, const LuaFunctionRef& fn, ScriptCall<net::TaggedMessage*> call);
  static bool RemoveCallback(int id, const LuaFunctionRef& fn);

  // Add-only: the registration lasts until the messenger is cleaned up.
  static void AddListenerIntObject(int id, ScriptCall<int, std::string> call);
  static void AddListenerObjectLong(int id, ScriptCall<std::string, int64_t> call);
  static void AddListenerObjectBool(int id, ScriptCall<std::string, bool> call);
  static void AddListenerEnumBool(int id, ScriptCall<uint32_t, bool> call);
  static void AddListenerIntInt(int id, ScriptCall<int, int> call);
  static void AddListenerHandleInt(int id, ScriptCall<intptr_t, int> call);
  static void AddListenerBoolIntObject(int id, ScriptCall<bool, int, std::string> call);

  /// Broadcasts without requiring a listener.
  static void Broadcast(int id);
  static void BroadcastObject(int id, net::TaggedMessage* message);
  /// Empties every listener table (the messenger's cleanup runs it).
  static void ClearBridges();

  /// The text StripText removes from a text.
  static constexpr const char* kStrippedText = "\u200b";

  /// Clones the component's game object under `parent` and returns the clone's
  /// matching component; a missing original gives null.
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  static engine::Ref<T> Instantiate(engine::Ref<T> original, engine::Ref<engine::Transform> parent) {
    if (!original) return nullptr;
    return engine::Object::Instantiate(original, parent);
  }

  /// Clones a game object tree under `parent`; a missing original gives null.
  static engine::Ref<engine::GameObject> Instantiate(engine::Ref<engine::GameObject> original,
                                                     engine::Ref<engine::Transform> parent) {
    if (!original) return nullptr;
    return engine::Object::Instantiate(original, parent);
  }

  // Battle queries: each raises std::runtime_error without a running battle.
  static bool IsLocalTeamOne();
  static bool IsLocalTeamTwo();
  static bool IsLocalPlayer(int id);
  static int GetPairValue(bool second);
  static int GetPairValueForLocalTeam() { return GetPairValue(IsLocalTeamOne()); }

  /// Null for null; else trimmed at both ends with every kStrippedText removed.
  static std::optional<std::string> StripText(const std::optional<std::string>& text);
  static bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
  /// True for a null or destroyed engine object.
  static bool IsNullOrGone(const engine::Ref<engine::Object>& object) { return !object; }
  /// The engine's random numbers: [min, max] for floats, [min, max) for integers (min when max <= min).
  static float RandomFloat(float min, float max);
  static int RandomInt(int min, int max);

  /// The battle login: the player id and token (the lobby's last match-start text when empty).
  static void SendBattleLogin(int64_t playerId, const std::string& token);
  /// Raise std::runtime_error without the application's service; a null object does nothing.
  static void SetEntityFloat(const engine::Ref<engine::Object>& behaviour, float value);
  static void AddPointerCallback(const engine::Ref<engine::GameObject>& object, PointerCallback callback);
};

}  // namespace kestrel::script

// The scripts' forwarders to the game's managers and their math helpers.

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "core/BattleSessionInfo.h"
#include "core/LogConsole.h"
#include "core/NumericCast.h"
#include "engine/Handheld.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaHost.h"
#include "script/ScriptApi.h"

namespace kestrel::script {

namespace {

using View = ScriptApi::IGameService::FixedView;

// Gives scripts one set of static functions over the game service, the lobby connection and the
// engine's math. Most game calls go through RequireGameService, which throws while no service is
// installed, so SetGameService has to run first. Number texts from scripts pass through ToInt
// before they reach a view or an event. Waiting displays add shared state: a table keyed by text
// holds the cancel function of each pending end, and that table is emptied when the service
// changes. The math helpers and the chunk runner need no service.
std::shared_ptr<ScriptApi::IGameService>& GameServiceSlot() {
  static std::shared_ptr<ScriptApi::IGameService> service;
  return service;
}

// Passes on the name of the calling script function so that the exception can say which call came
// too early.
ScriptApi::IGameService& Game(const char* function) { return ScriptApi::RequireGameService(function); }

// Waiting key to the cancel of its pending end.
std::map<std::string, std::function<void()>>& WaitingTable() {
  static std::map<std::string, std::function<void()>> table;
  return table;
}

// Yields the current player id as decimal text, or "0" when there is no session info. ShowWaiting
// uses it as a key and PostEvent2 compares against it, so both depend on the same format.
std::string SessionNumber() {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return std::to_string(info ? info->GetPlayerId() : 0u);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// The returned reference is borrowed from the slot. It should not be kept across SetGameService,
// which may release the object.
ScriptApi::IGameService& ScriptApi::RequireGameService(const char* function) {
  IGameService* service = GameServiceSlot().get();
  if (!service) throw std::runtime_error(std::string("ScriptApi.") + function + ": the game's managers are not installed");
  return *service;
}

// Accepts null, after which calls that need the service throw again. Clearing the table drops the
// cancel functions without calling them. An end that still runs afterwards holds only a weak
// reference to its own service, so it cannot reach the new one.
void ScriptApi::SetGameService(std::shared_ptr<IGameService> service) {
  GameServiceSlot() = std::move(service);
  // Pending ends belong to the service that scheduled them.
  WaitingTable().clear();
}

void ScriptApi::SwitchSceneState3() { Game("SwitchSceneState3").SwitchSceneState(3); }
void ScriptApi::MarkSceneFlow() { Game("MarkSceneFlow").MarkSceneFlow(); }
void ScriptApi::ApplyResolutionCap() { Game("ApplyResolutionCap").ApplyResolutionCap(); }

void ScriptApi::SetBroadcastToggle(bool flag) {
  Game("SetBroadcastToggle").SetBroadcastToggle(flag);
}

// Goes to the Lua host directly and therefore works without an installed game service.
void ScriptApi::RunChunk(const std::string& chunk) { LuaHost::GetInstance().DoString(chunk, kChunkName); }
void ScriptApi::SetSceneName(const std::optional<std::string>& name) { Game("SetSceneName").SetSceneName(name); }
void ScriptApi::SetFlowState(const std::optional<std::string>& name) { Game("SetFlowState").SetFlowState(name); }
void ScriptApi::SetAppObject(const std::shared_ptr<LuaTableRef>& object) { Game("SetAppObject").SetAppObject(object); }
// The A and B variants differ only in the index they ask for, 0 here and 1 below.
int ScriptApi::GetPlayerValueA() { return Game("GetPlayerValueA").GetPlayerValue(0); }
int ScriptApi::GetPlayerValueB() { return Game("GetPlayerValueB").GetPlayerValue(1); }
bool ScriptApi::IsOwnItemActive(int64_t key) { return Game("IsOwnItemActive").IsOwnItemActive(key); }
std::string ScriptApi::GetText(int id) { return Game("GetText").GetText(id); }

void ScriptApi::ShowHint(int hintId, const std::string& argument, const engine::Ref<engine::GameObject>& target) {
  Game("ShowHint").ShowHint(hintId, argument, target);
}

void ScriptApi::ShowConfirm(const std::string& title, const std::string& message, const std::string& first,
                            const std::string& second, std::function<void()> onFirst, std::function<void()> onSecond,
                            std::function<void()> onClose) {
  Game("ShowConfirm")
      .ShowConfirm(title, message, first, second, std::move(onFirst), std::move(onSecond), std::move(onClose));
}

void ScriptApi::ShowAlert(const std::string& title, const std::string& message, const std::string& label,
                          std::function<void()> onClick) {
  Game("ShowAlert").ShowAlert(title, message, label, std::move(onClick));
}

void ScriptApi::ShowTimed(const std::string& title, const std::string& message, float seconds) {
  Game("ShowTimed").ShowTimed(title, message, seconds);
}

// The leading true marks the number as present. ClearPinnedView sends false with no number to the
// same view.
void ScriptApi::RefreshPinnedView(double number) { Game("RefreshPinnedView").RefreshView(kPinnedView, {true, number}); }
void ScriptApi::ClearPinnedView() { Game("ClearPinnedView").RefreshView(kPinnedView, {false}); }

// An absent or empty list leaves the view as it is and does not clear it.
void ScriptApi::RefreshListView(const std::optional<std::vector<std::string>>& texts) {
  if (!texts || texts->empty()) return;
  std::vector<int64_t> ids;
  ids.reserve(texts->size());
  // All texts are converted before the service is asked for anything, so one bad text throws and
  // the view is not refreshed with part of the list.
  for (const std::string& text : *texts) ids.push_back(ToInt(text));
  Game("RefreshListView").RefreshView(kListView, {0, std::move(ids)});
}

void ScriptApi::OpenDetailView(const DetailRecord& record) {
  IGameService& game = Game("OpenDetailView");
  // While the blocking view is visible the request is dropped, not queued, and neither view opens.
  if (game.IsViewVisible(View::Blocking)) return;
  game.OpenView(kDetailPreView, -5, {});
  game.OpenView(kDetailView, 0, record);
}

void ScriptApi::CloseAllButKept() { Game("CloseAllButKept").CloseAllBut(View::Kept); }
bool ScriptApi::IsQueriedViewVisible() { return Game("IsQueriedViewVisible").IsViewVisible(View::Queried); }

// Shows the waiting view under a key and schedules its end. A repeated call with the same key
// replaces the pending end, so the earlier one cannot cut the new display short. Different keys
// keep separate ends.
void ScriptApi::ShowWaiting(const std::optional<std::string>& keyText, float seconds) {
  IGameService& game = Game("ShowWaiting");
  std::string key = keyText.value_or("");
  // An absent text, an empty text and kSessionWaitingKey all become the session number, so these
  // three forms share one entry and replace each other's end.
  if (key.empty() || key == kSessionWaitingKey) key = SessionNumber();
  game.SendToView(View::Waiting, {0, key, seconds});
  auto& table = WaitingTable();
  // The old end is cancelled before the entry is overwritten, because its cancel function is lost
  // after that.
  if (auto it = table.find(key); it != table.end() && it->second) it->second();
  // A weak reference keeps the scheduled function from prolonging the service's life. If the
  // service is gone when the end runs, only the table entry is removed.
  std::weak_ptr<IGameService> owner = GameServiceSlot();
  table[key] = game.RunDelayed(
      [key, owner] {
        WaitingTable().erase(key);
        // The end is the same message with 0.0 as its seconds, sent under the same key.
        if (std::shared_ptr<IGameService> service = owner.lock()) service->SendToView(View::Waiting, {0, key, 0.0f});
      },
      1.0f);
}

void ScriptApi::PostEvent1() { Game("PostEvent1").PostAppEvent(1, std::nullopt); }

// When the text equals the session number, request 1101 with value 1 is sent before the event is
// posted. A missing number sends no request and posts the event with 0, while a malformed one
// throws before the event is posted.
void ScriptApi::PostEvent2(const std::optional<std::string>& number) {
  IGameService& game = Game("PostEvent2");
  if (number && *number == SessionNumber()) Send1101(1);
  game.PostAppEvent(2, ToInt(number));
}

void ScriptApi::PostEvent3(const std::optional<std::string>& number) {
  Game("PostEvent3").PostAppEvent(3, ToInt(number));
}

// Sends value 0, the counterpart of the 1 in PostEvent2, and then posts event 3 with the player's
// own number, or 0 without a session.
void ScriptApi::ResetEvent3() {
  IGameService& game = Game("ResetEvent3");
  Send1101(0);
  game.PostAppEvent(3, std::stoll(SessionNumber()));
}

void ScriptApi::Send1101(int64_t value) {
  auto request = std::make_shared<net::Lobby1101Request>();
  request->SetField0(value);
  net::NetSend::Send(1101, request, true);
}

void ScriptApi::SendVoiceToggles() {
  auto [first, second] = Game("SendVoiceToggles").GetVoiceToggles();
  auto request = std::make_shared<net::Lobby1036Request>();
  // Packs the two toggles into one number: the first adds 1 and the second adds 2, so off and on
  // gives 2 and both on gives 3.
  request->SetField0((first ? 1 : 0) + (second ? 2 : 0));
  net::NetSend::Send(1036, request, true);
}

void ScriptApi::ResetTeamRegistry() { Game("ResetTeamRegistry").ResetTeamRegistry(); }

// Reads a signed 64-bit decimal and ignores surrounding white space. An absent text gives 0, but
// an empty or blank one throws, as do trailing characters and values out of range. For example "
// +42 " gives 42 and "42x" throws.
int64_t ScriptApi::ToInt(const std::optional<std::string>& text) {
  if (!text) return 0;
  size_t begin = 0, end = text->size();
  while (begin < end && IsSpace((*text)[begin])) ++begin;
  while (end > begin && IsSpace((*text)[end - 1])) --end;
  const char* first = text->data() + begin;
  const char* last = text->data() + end;
  // std::from_chars does not accept a leading plus sign, so it is stepped over here. A lone "+"
  // then leaves nothing to read and is rejected below.
  if (first != last && *first == '+') ++first;
  int64_t value = 0;
  auto [at, error] = std::from_chars(first, last, value);
  // The check on the end position is what rejects "42x", because from_chars stops at the x and
  // reports success for the 42.
  if (first == last || error != std::errc() || at != last)
    throw std::invalid_argument("ScriptApi.ToInt: '" + *text + "' is not a 64-bit decimal number");
  return value;
}

// The console switch is tested first, so the context is not turned into text when the console is
// off. The parameters b and extra have no effect.
void ScriptApi::ConsoleLog(const std::string& text, const LuaValue& context, int a, int b, const LuaValue& extra) {
  (void)b;
  (void)extra;
  if (!Game("ConsoleLog").ConsoleEnabled()) return;
  LogConsole::OnLogMessage(text, context.IsNil() ? std::string() : context.Describe(), a);
}

void ScriptApi::Vibrate() { engine::Handheld::Vibrate(); }
void ScriptApi::LoadSoundBank(const std::string& bank) { Game("LoadSoundBank").LoadSoundBank(bank); }

void ScriptApi::PostSoundEvent(const std::string& soundName, int value, float argument) {
  Game("PostSoundEvent").PostSoundEvent(soundName, value, argument);
}

// Cuts the fraction off instead of rounding: 0.756 becomes 75.6 and then "75". No percent sign is
// added.
std::string ScriptApi::PercentText(float fraction) {
  const float scaled = fraction * 100.0f;
  // NaN and values outside int have no integer to show.
  if (!(std::fabs(scaled) < 2147483648.0f)) return std::string();
  return std::to_string(static_cast<int32_t>(scaled));
}

float ScriptApi::Atan2(float y, float x) { return std::atan2(y, x); }
engine::Quaternion ScriptApi::Euler(float x, float y, float z) { return engine::Quaternion::Euler(x, y, z); }

engine::Quaternion ScriptApi::LookRotation(float fx, float fy, float fz, float ux, float uy, float uz) {
  return engine::Quaternion::LookRotation(engine::Vector3(fx, fy, fz), engine::Vector3(ux, uy, uz));
}

// Applies the inverse of the rotation, so it undoes what the same quaternion does to a vector. The
// quaternion parts come in the order x, y, z, w.
engine::Vector3 ScriptApi::InverseRotate(float qx, float qy, float qz, float qw, float x, float y, float z) {
  return engine::Quaternion::Inverse(engine::Quaternion(qx, qy, qz, qw)) * engine::Vector3(x, y, z);
}

float ScriptApi::Magnitude(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

engine::Vector3 ScriptApi::Normalize(float x, float y, float z) {
  const float length = Magnitude(x, y, z);
  // Vectors too short to give a stable direction become zero instead of being divided by almost
  // nothing. Written as a negated comparison, the test also catches a NaN length. A normal case:
  // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
  if (!(length > 1e-5f)) return engine::Vector3(0, 0, 0);
  return engine::Vector3(x / length, y / length, z / length);
}

float ScriptApi::Dot(float ax, float ay, float az, float bx, float by, float bz) { return ax * bx + ay * by + az * bz; }

void ScriptApi::SetRotation(const engine::Ref<engine::Transform>& transform, float x, float y, float z, float w) {
  transform->SetRotation(engine::Quaternion(x, y, z, w));
}

void ScriptApi::SetLocalScale(const engine::Ref<engine::Transform>& transform, float x, float y, float z) {
  transform->SetLocalScale(engine::Vector3(x, y, z));
}

// Rounds the distance down, so 7.9 gives 7. A result of 0 can mean either that there is no battle
// root or that the point is less than one unit away.
int ScriptApi::DistanceToBattleRoot(float x, float y, float z) {
  std::optional<engine::Vector3> root = Game("DistanceToBattleRoot").GetBattleRootPosition();
  if (!root) return 0;
  return SaturatingInt<int>(std::floor(engine::Vector3::Distance(*root, engine::Vector3(x, y, z))));
}

}  // namespace kestrel::script

/*
 * Answers the scripts' battle queries through one installed service and adds small text and
 * random-number helpers. The queries pass through Battle(), which demands both a service and a
 * running battle on each call. The login, entity and pointer calls need only the service.
 */
#include "script/ScriptApi.h"

#include <stdexcept>

#include "engine/Random.h"

namespace kestrel::script {

namespace {

std::shared_ptr<ScriptApi::IBattleService>& Service() {
  // A function-local static is built on first use, so installing the service does not depend on
  // the initialisation order of other files.
  static std::shared_ptr<ScriptApi::IBattleService> service;
  return service;
}

// The reference shares no ownership, so use it at once and do not keep it across a
// SetBattleService call.
ScriptApi::IBattleService& Battle() {
  ScriptApi::IBattleService* service = Service().get();
  if (!service || !service->HasBattle()) throw std::runtime_error("ScriptApi: no battle is running");
  return *service;
}

// Unlike std::isspace, this ignores the locale and accepts negative char values, which UTF-8 bytes
// can be.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

void ScriptApi::SetBattleService(std::shared_ptr<IBattleService> service) { Service() = std::move(service); }

// The team is 0 without an agent, so both team tests then answer false.
bool ScriptApi::IsLocalTeamOne() { return Battle().GetLocalTeam() == 1; }
bool ScriptApi::IsLocalTeamTwo() { return Battle().GetLocalTeam() == 2; }
bool ScriptApi::IsLocalPlayer(int id) { return Battle().GetLocalPlayerId() == id; }
int ScriptApi::GetPairValue(bool second) { return Battle().GetPairValue(second); }

std::optional<std::string> ScriptApi::StripText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  size_t begin = 0;
  size_t end = text->size();
  while (begin < end && IsSpace((*text)[begin])) ++begin;
  while (end > begin && IsSpace((*text)[end - 1])) --end;
  // For text that is all whitespace, begin meets end and the result is empty, not null.
  std::string out = text->substr(begin, end - begin);
  const std::string removed = kStrippedText;
  // The search resumes at the same position because erase moves the rest down: after three bytes
  // are erased at 2, the byte from 5 sits at 2.
  for (size_t at = out.find(removed); at != std::string::npos; at = out.find(removed, at)) out.erase(at, removed.size());
  return out;
}

float ScriptApi::RandomFloat(float min, float max) { return engine::Random::Range(min, max); }
int ScriptApi::RandomInt(int min, int max) { return engine::Random::Range(min, max); }

void ScriptApi::SendBattleLogin(int64_t playerId, const std::string& token) {
  if (!Service()) throw std::runtime_error("ScriptApi.SendBattleLogin: there is no battle channel");
  Service()->SendBattleLogin(playerId, token);
}

}  // namespace kestrel::script

namespace kestrel::script {

void ScriptApi::SetEntityFloat(const engine::Ref<engine::Object>& behaviour, float value) {
  if (!Service()) throw std::runtime_error("ScriptApi.SetEntityFloat: there is no entity world");
  // The service is checked before the object, so a missing service raises even for a null object.
  if (behaviour) Service()->SetEntityFloat(behaviour, value);
}

void ScriptApi::AddPointerCallback(const engine::Ref<engine::GameObject>& object, PointerCallback callback) {
  if (!Service()) throw std::runtime_error("ScriptApi.AddPointerCallback: there is no interface");
  // An empty callback is ignored just like a null object, so the service is not handed a function
  // that would throw when called.
  if (object && callback) Service()->AddPointerCallback(object, std::move(callback));
}

}  // namespace kestrel::script

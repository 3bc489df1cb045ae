/*
 * Gathers what a battle login carries and sends it, and gives scripts their functions over the
 * running battle. Install hands the request sender functions rather than values, so the player id,
 * match text and client info are read when the sender calls them. A script's login goes through
 * the service to Send, which stores the player id in the session info before it passes the message
 * on.
 */
#include "app/session/BattleLogin.h"

#include <array>
#include <stdexcept>

#include "app/boot/UpdateState.h"
#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/match/LobbyPushHub.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "core/BattleSessionInfo.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/ScriptFloat.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "script/ScriptApi.h"
#include "session/PlayerData.h"
#include "ui/PointerEventListener.h"

namespace kestrel::app {

namespace {

// A local static is built on first use, so the source can be set or read without depending on the
// start-up order of other files.
std::function<std::string()>& MatchTexts() {
  static std::function<std::string()> source;
  return source;
}

// The record's fifteen texts: device text n (1-based) as n, the three login texts as -1, -2, -3.
constexpr std::array<int, 15> kTextOrder = {6, 9, 12, 1, -1, -2, -3, 2, 3, 4, 5, 7, 8, 10, 11};

// The scripts' battle functions over the running battle.
class BattleScriptService final : public script::ScriptApi::IBattleService {
 public:
  // GetLocalPlayerId and GetPairValue use the session and context without a check, so callers need
  // a true result here first.
  bool HasBattle() const override { return battle::ActiveBattle::GetSession() && battle::ActiveBattle::GetContext(); }
  int GetLocalTeam() const override {
    battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
    battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
    // Team 0 also stands for no local agent, or an agent without a character.
    return character ? character->GetTeamId() : 0;
  }
  int GetLocalPlayerId() const override { return battle::ActiveBattle::GetSession()->GetLocalPlayerId(); }
  // The pair the battle start record carries.
  int GetPairValue(bool second) const override {
    // The cast is unchecked: it relies on the running battle's start header being a
    // BattleStartRecord.
    const auto* record =
        static_cast<const battle::BattleStartRecord*>(battle::ActiveBattle::GetContext()->GetStartHeader().get());
    if (!record) return 0;
    return second ? record->GetValueB() : record->GetValueA();
  }
  void SendBattleLogin(int64_t playerId, const std::string& token) override {
    // A negative id becomes a huge unsigned one, which the range check in Send keeps out of the
    // session info.
    BattleLogin::Send(static_cast<uint64_t>(playerId), token);
  }
  void SetEntityFloat(const engine::Ref<engine::Object>& behaviour, float value) override {
    // The cast gives null both for an empty reference and for an object of another type, so both
    // end in the exception.
    auto* entity = dynamic_cast<ecs::EntityBehaviour*>(behaviour.get());
    if (!entity) throw std::runtime_error("ScriptApi.SetEntityFloat: the object is not an entity behaviour");
    ecs::EntityWorldHost::SetComponentValue<ecs::ScriptFloat>(entity->GetEntityRef(), ecs::ScriptFloat{value});
  }
  void AddPointerCallback(const engine::Ref<engine::GameObject>& object,
                          script::ScriptApi::PointerCallback callback) override {
    engine::Ref<ui::PointerEventListener> listener = ui::PointerEventListener::Get(object);
    // Press and release share one script callback, told apart by its first argument: true for
    // down, false for up. The handlers hold their own copies of the callback and the object
    // reference.
    listener->AddDownHandler(
        [callback, object](engine::PointerEventData& e) { callback(true, e.pointerId, object); });
    listener->AddUpHandler(
        [callback, object](engine::PointerEventData& e) { callback(false, e.pointerId, object); });
  }
};

}  // namespace

net::BattleMessage1005Data BattleLogin::ClientInfo() {
  const session::PlayerData& player = session::PlayerData::GetInstance();
  const ServerVersionInfo* version = UpdateState::GetInstance().GetCurrentVersion();
  net::BattleMessage1005Data info;
  // Patch 0 is sent while no server version is known.
  info.Field1.SetValue(version ? version->Patch : 0);
  // Must stay in step with kTextOrder, entry by entry. Index 0 holds 6, so Field2 gets device[5];
  // index 4 holds -1, so Field6 gets LoginText1.
  net::NetString* texts[] = {&info.Field2,  &info.Field3,  &info.Field4,  &info.Field5,  &info.Field6,
                             &info.Field7,  &info.Field8,  &info.Field9,  &info.Field10, &info.Field11,
                             &info.Field12, &info.Field13, &info.Field14, &info.Field15, &info.Field16};
  const std::string* login[] = {&player.LoginText1, &player.LoginText2, &player.LoginText3};
  const std::vector<std::string>& device = player.ClientInfo.texts;
  for (size_t i = 0; i < kTextOrder.size(); ++i) {
    const int source = kTextOrder[i];
    if (source < 0) {
      // Turns -1, -2, -3 into the indexes 0, 1, 2.
      texts[i]->value = *login[-source - 1];
    } else if (static_cast<size_t>(source) <= device.size()) {
      // Reached only when the device list is long enough; otherwise the field keeps its initial
      // value. The table has no 0, so the subtraction cannot wrap.
      texts[i]->value = device[static_cast<size_t>(source - 1)];
    }
  }
  return info;
}

void BattleLogin::SetMatchTextSource(std::function<std::string()> source) { MatchTexts() = std::move(source); }

// Gives an empty text until a source is set, because calling an empty std::function would throw.
std::string BattleLogin::MatchText() { return MatchTexts() ? MatchTexts()() : std::string(); }

void BattleLogin::Install() {
  SetMatchTextSource([] { return battle::LobbyPushHub::GetInstance().GetLastMatchText(); });
  battle::RequestSender::SetLoginSources({
      [] {
        BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
        return info ? info->GetPlayerId() : 0u;
      },
      [] { return MatchText(); },
      [] { return ClientInfo(); },
  });
  script::ScriptApi::SetBattleService(std::make_shared<BattleScriptService>());
}

void BattleLogin::Send(uint64_t playerId, const std::string& token) {
  // The result is null when there is no sender or when the current one is not the battle's; both
  // are reported by the exception.
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) throw std::runtime_error("SendBattleLogin: there is no battle channel");
  // The battle start finds the local player by the id this login names.
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // The session info holds 32 bits: 0 or an id above 4294967295 leaves the stored one unchanged,
  // while the message below still carries the full 64-bit id.
  if (info && playerId != 0 && playerId <= UINT32_MAX) info->SetPlayerId(static_cast<uint32_t>(playerId));
  sender->SendMessage1005(playerId, token);
}

}  // namespace kestrel::app

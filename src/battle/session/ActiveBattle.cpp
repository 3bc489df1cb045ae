#include "battle/session/ActiveBattle.h"

#include "battle/BattleContext.h"
#include "battle/session/BattleSession.h"

namespace kestrel::battle {

namespace {
struct Held {
  std::unique_ptr<BattleContext> context;
  std::unique_ptr<BattleSession> session;
};
Held& GetHeld() {
  static Held held;
  return held;
}
}  // namespace

BattleSession* ActiveBattle::GetSession() { return GetHeld().session.get(); }
BattleContext* ActiveBattle::GetContext() { return GetHeld().context.get(); }
void ActiveBattle::SetSession(std::unique_ptr<BattleSession> session) {
  auto old = std::move(GetHeld().session);
  GetHeld().session = std::move(session);
}
void ActiveBattle::SetContext(std::unique_ptr<BattleContext> context) {
  auto old = std::move(GetHeld().context);
  GetHeld().context = std::move(context);
}
float ActiveBattle::Now() {
  BattleSession* session = GetSession();
  return session ? session->GetNow() : 0.0f;
}
void ActiveBattle::Clear() {
  SetSession(nullptr);
  SetContext(nullptr);
}

}  // namespace kestrel::battle

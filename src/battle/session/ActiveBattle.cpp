#include "battle/session/ActiveBattle.h"

#include "battle/BattleContext.h"
#include "battle/session/BattleSession.h"
#include "battle/session/OwnObjects.h"

namespace kestrel::battle {

namespace {
struct Held {
  std::unique_ptr<BattleContext> context;
  std::unique_ptr<BattleSession> session;
};
// Never destroyed: a battle still held when the process exits must not tear
// itself down during static destruction, after the caches and tables its
// teardown restores are gone. The program ends its battle before it releases
// the modules (IsEmpty says whether it did).
Held& GetHeld() {
  static Held* held = new Held;
  return *held;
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
  // The own objects' id sequences belong to the context they were made in.
  OwnObjects::Reset();
}
float ActiveBattle::Now() {
  BattleSession* session = GetSession();
  return session ? session->GetNow() : 0.0f;
}
bool ActiveBattle::IsEmpty() { return !GetHeld().session && !GetHeld().context; }
void ActiveBattle::Clear() {
  SetSession(nullptr);
  SetContext(nullptr);
}

}  // namespace kestrel::battle

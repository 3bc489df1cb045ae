/*
 * Exposes the battle loading sequence and the main game's battle start and end to Lua. A script
 * creates a sequence, fills it with AddBattleSteps and advances it with Update. The GameMain
 * functions are static and fetch the singleton on each call, so a script needs no game object to
 * use them.
 */
#include "app/boot/BattleLoadBinding.h"

#include <functional>
#include <memory>

#include "core/Log.h"
#include "script/binding/Binding.h"
#include "world/GameMain.h"
#include "world/game/BattleLoadSequence.h"

namespace kestrel::app {

void OpenBattleLoadBinding(lua_State* L) {
  using world::BattleLoadSequence;
  using world::GameMain;
  // The two Add methods go through lambdas that take the handler as a std::function and pass the
  // sequence's result back to the script.
  script::binding::Class<BattleLoadSequence>(L, "BattleLoadSequence")
      .Factory([] { return std::make_shared<BattleLoadSequence>(); })
      // The battle's steps over the start data the main game keeps (the lobby's battle-start message).
      .Method("AddBattleSteps",
              [](BattleLoadSequence& s) {
                // The start data is looked up at the moment of the call, so it must have arrived
                // by then. Without it this sequence gains no battle steps, and the script gets no
                // return value to test.
                if (const auto& data = GameMain::GetInstance().GetStartData()) s.AddBattleSteps({data->info});
                else Log::Error("BattleLoadSequence.AddBattleSteps: no battle start data");
              })
      .Method("ComputeTotalWeight", &BattleLoadSequence::ComputeTotalWeight)
      .Method("Update", &BattleLoadSequence::Update)
      .Method("DisposeRemaining", &BattleLoadSequence::DisposeRemaining)
      .Method("GetTotalWeight", &BattleLoadSequence::GetTotalWeight)
      .Method("GetLastReportedProgress", &BattleLoadSequence::GetLastReportedProgress)
      .Method("AddCompleted",
              [](BattleLoadSequence& s, std::function<void()> handler) { return s.AddCompleted(std::move(handler)); })
      .Method("RemoveCompleted", &BattleLoadSequence::RemoveCompleted)
      .Method("AddPrepared",
              [](BattleLoadSequence& s, std::function<void()> handler) { return s.AddPrepared(std::move(handler)); })
      .Method("RemovePrepared", &BattleLoadSequence::RemovePrepared);
  // The battle start the scripts make when the battle start data arrives
  // (false, logged, without start data), with or without its loading.
  script::binding::Class<GameMain>(L, "GameMain")
      .Static("BeginBattleLoading", [] { return GameMain::GetInstance().BeginBattleLoading(); })
      .Static("StartBattle", [] { return GameMain::GetInstance().StartBattle(); })
      .Static("EndBattle", [] { GameMain::GetInstance().EndBattle(); })
      .Static("HasStartData", [] { return GameMain::GetInstance().GetStartData() != nullptr; });
}

}  // namespace kestrel::app

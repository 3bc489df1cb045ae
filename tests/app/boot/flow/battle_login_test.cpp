// The scripts' battle support functions through the real VM, and the battle
// login they send, read back by a loopback battle peer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/boot/GameScriptApi.h"
#include "app/boot/UpdateState.h"
#include "app/session/BattleLogin.h"
#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "battle/match/BattleScriptModule.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/ScriptFloat.h"
#include "engine/EngineFixture.h"
#include "engine/ui/EventSystem.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "peers/BattlePeer.h"
#include "script/LuaHost.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"
#include "script/ScriptApi.h"
#include "session/PlayerData.h"
#include "ui/PointerEventListener.h"
#include "script/ScriptTestSupport.h"
#include "support/PumpUntil.h"

namespace kestrel::app {
namespace {

class BattleLoginTest : public engine::testing::EngineTest {
 protected:
  // Registration and the login's installation come before the VM's first step, so they are in
  // place by the time a test runs script code.
  void SetUp() override {
    GameScriptApi::Register();
    BattleLogin::Install();
    script::LuaHost::GetInstance().Init()->MoveNext();
  }
  // The login sources, battle service, match text source and sender are process-wide and would
  // outlast the test, so each is cleared here. The sender in the login test is built on a channel
  // set local to that test's body, so it must not be used after that body ends.
  void TearDown() override {
    script::LuaHost::GetInstance().Release();
    battle::RequestSender::SetLoginSources({});
    script::ScriptApi::SetBattleService(nullptr);
    BattleLogin::SetMatchTextSource(nullptr);
    net::NetworkManager::GetInstance().SetSender(nullptr);
  }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
};

TEST_F(BattleLoginTest, TextsNumbersAndBattleQueriesFromTheScripts) {
  script::LuaArgs r = Run(R"(
    return ScriptApi.StripText(nil), ScriptApi.StripText("  \t "), ScriptApi.StripText(" a\u{200b}b\u{200b} "),
           ScriptApi.IsNullOrEmpty(nil), ScriptApi.IsNullOrEmpty(""), ScriptApi.IsNullOrEmpty("x"),
           ScriptApi.RandomInt(3, 3), ScriptApi.IsNullOrGone(nil)
  )");
  ASSERT_EQ(r.size(), 8u);
  EXPECT_TRUE(r[0].IsNil());
  EXPECT_EQ(r[1].AsString(), "");
  EXPECT_EQ(r[2].AsString(), "ab");
  EXPECT_TRUE(r[3].AsBoolean());
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_FALSE(r[5].AsBoolean());
  // Equal bounds leave one possible result, which makes the random call checkable.
  EXPECT_EQ(r[6].AsInteger(), 3);
  EXPECT_TRUE(r[7].AsBoolean());
  for (int i = 0; i < 20; ++i) {
    const float f = script::ScriptApi::RandomFloat(1.5f, 2.5f);
    EXPECT_TRUE(f >= 1.5f && f <= 2.5f);
  }
  // Module 801's timer and values from the scripts.
  r = Run(R"(
    BattleScriptModule.SetStoredVector(Vector3.New(1, 2, 3))
    BattleScriptModule.SetHoldNotices(false)
    BattleScriptModule.SetControlLayoutB(-1)
    BattleScriptModule.SetLookInputEnabled(false)
    BattleScriptModule.SetSceneObjectActive("Door", true)
    BattleScriptModule.ReplayVariants()
    BattleScriptModule.PlayListenerCue(1, 2, 3)
    return BattleScriptModule.GetStoredVector().y, BattleScriptModule.GetHoldNotices(),
           BattleScriptModule.GetFocusForward().z
  )");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].AsNumber(), 2.0);
  EXPECT_FALSE(r[1].AsBoolean());
  EXPECT_EQ(r[2].AsNumber(), 1.0) << "no battle: the forward axis";
  // The script turned this off on a singleton, so it is turned on again for later tests.
  battle::BattleScriptModule::GetInstance().SetHoldNotices(true);
  // The battle queries need a battle.
  EXPECT_THAT(kestrel::testing::LuaErrorOf([&] { Run("return ScriptApi.IsLocalTeamOne()"); }),
              ::testing::HasSubstr("no battle"));
}

TEST_F(BattleLoginTest, PointerCallbacksAndTheEntityFloatFromTheScripts) {
  engine::Ref<engine::GameObject> button = engine::GameObject::Create("Button");
  // The push and lua_setglobal balance: the global takes the pushed button off the stack.
  script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
    script::exports::OpenEngineExports(L);
    script::binding::Stack<engine::Ref<engine::GameObject>>::Push(L, button);
    lua_setglobal(L, "button");
  });
  Run(R"(
    Seen = {}
    ScriptApi.AddPointerCallback(button, function(pressed, id, object)
      Seen[#Seen + 1] = tostring(pressed) .. " " .. id .. " " .. tostring(object == button)
    end)
  )");
  // Events are handed straight to the button's listener, with no input simulated. Pointer 3 going
  // down records "true 3 true" and going up "false 3 true"; the last word shows that the object
  // given to the callback equals the script's own button global.
  engine::Ref<ui::PointerEventListener> listener = ui::PointerEventListener::Get(button);
  engine::PointerEventData press;
  press.pointerId = 3;
  listener->OnPointerDown(press);
  listener->OnPointerUp(press);
  script::LuaArgs r = Run("return Seen[1], Seen[2], #Seen");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].AsString(), "true 3 true");
  EXPECT_EQ(r[1].AsString(), "false 3 true");
  EXPECT_EQ(r[2].AsInteger(), 2);

  // The float goes to the behaviour's entity; anything else is refused.
  auto holder = engine::GameObject::Create("Holder");
  auto entity = holder->AddComponent<ecs::EntityBehaviour>();
  script::ScriptApi::SetEntityFloat(entity, 2.5f);
  bool exists = false;
  const ecs::ScriptFloat& value =
      ecs::EntityWorldHost::TryGetComponentValue<ecs::ScriptFloat>(entity->GetEntityRef(), exists);
  // The lookup returns a reference in either case, so the flag must be checked before the value
  // means anything.
  ASSERT_TRUE(exists);
  EXPECT_EQ(value.value, 2.5f);
  // A game object is passed where the behaviour component is expected, and the refusal surfaces as
  // a Lua error.
  EXPECT_THAT(kestrel::testing::LuaErrorOf([&] { Run("ScriptApi.SetEntityFloat(button, 1)"); }),
              ::testing::HasSubstr("not an entity behaviour"));
  engine::Object::DestroyImmediate(holder);
  engine::Object::DestroyImmediate(button);
}

TEST_F(BattleLoginTest, TheLoginCarriesThePlayerDataTextsInTheRecordsOrder) {
  net::ManualTimerService timers;
  net::MessageChannelSet channels(timers);
  channels.SetLoginAcceptedSource([] { return false; });  // only the login passes
  battle::BattleClient client(&channels, nullptr);
  peers::BattlePeer peer;
  peer.Start(peers::BattlePeer::Mode::Plain);
  channels.Connect(2, "127.0.0.1", peer.Port(), &client);
  // The connection is only established while the channels are updated, so the test pumps them
  // until channel 2 reports it. The login must not be sent earlier.
  ASSERT_TRUE(kestrel::testing::PumpUntil([&] { channels.UpdateAll(); }, [&] { return channels.IsChannelConnected(2); }));
  // The scripts' login call names no channel set; this sender ties it to the one connected above.
  net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels));

  session::PlayerData& player = session::PlayerData::GetInstance();
  player.ClientInfo.texts.assign(12, "");
  // Each source text gets a distinct value, D1 to D12 here and P1 to P3 below, so a swapped field
  // shows up by name.
  for (int i = 0; i < 12; ++i) player.ClientInfo.texts[static_cast<size_t>(i)] = "D" + std::to_string(i + 1);
  player.LoginText1 = "P1";
  player.LoginText2 = "P2";
  player.LoginText3 = "P3";
  BattleLogin::SetMatchTextSource([] { return std::string("last match text"); });

  // The two calls take both token paths: nil falls back to the match text source, while "token" is
  // sent as given. The numbers 77 and 78 tell the messages apart.
  Run(R"(ScriptApi.SendBattleLogin(77, nil) ScriptApi.SendBattleLogin(78, "token"))");
  ASSERT_TRUE(peer.WaitForMessages(2));
  // The raw pointers below point into these messages, so this list has to stay alive as long as
  // they are used.
  const auto got = peer.Messages();
  const auto* first = dynamic_cast<net::BattleMessage1005*>(got[0].message.get());
  const auto* second = dynamic_cast<net::BattleMessage1005*>(got[1].message.get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Data.Field2.value, 77u);
  EXPECT_EQ(first->Data.Field3.value, "last match text") << "no token: the last match text";
  EXPECT_EQ(second->Data.Field3.value, "token");
  const auto& info = first->Data.ClientInfo;
  const net::NetString* texts[] = {&info.Field2,  &info.Field3,  &info.Field4,  &info.Field5,  &info.Field6,
                                   &info.Field7,  &info.Field8,  &info.Field9,  &info.Field10, &info.Field11,
                                   &info.Field12, &info.Field13, &info.Field14, &info.Field15, &info.Field16};
  // Fifteen fields take the twelve D texts and three P texts once each, but not in source order:
  // Field2 carries D6, Field5 carries D1, and Field6 to Field8 carry P1 to P3. A change to the
  // mapping must be matched here.
  const char* expected[] = {"D6", "D9", "D12", "D1", "P1", "P2", "P3", "D2", "D3", "D4", "D5", "D7", "D8", "D10", "D11"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(texts[i]->value, expected[i]) << "text " << i + 1;
  // D6 was just confirmed in the record, so its absence from the printed form shows the text is
  // withheld there.
  EXPECT_EQ(first->ToString().find("D6"), std::string::npos) << "the record is kept secret";
  // The client is declared after the channels and so destroyed before them; closing here ends the
  // connection while the client still exists.
  channels.CloseAll();
}

}  // namespace
}  // namespace kestrel::app

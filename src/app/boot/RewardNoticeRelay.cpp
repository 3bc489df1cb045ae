/*
 * Listens for one lobby message and passes its records to a script function. Init and Release
 * bound the time it listens. A received message goes through the checks in OnRewardMessage, a
 * simulated one is built on the spot, and both end in Forward, which turns the records into a
 * script value and makes the call.
 */
#include "app/boot/RewardNoticeRelay.h"

#include <array>
#include <utility>

#include "app/GameApp.h"
#include "core/EventMessenger.h"
#include "net/lobby/lobby.gen.h"
#include "script/binding/Binding.h"
#include "script/exports/Exports.h"

namespace kestrel::app {

RewardNoticeRelay::RewardNoticeRelay()
    : listener_(Callback<net::TaggedMessage*>::Bind<&RewardNoticeRelay::OnRewardMessage>(*this)) {}

void RewardNoticeRelay::Init() {
  // The flag makes repeated calls harmless: a second Init adds no second listener, and Release
  // without Init removes nothing.
  if (subscribed_) return;
  subscribed_ = true;
  EventMessenger::AddListener<net::TaggedMessage*>(kTag, listener_);
}

void RewardNoticeRelay::Release() {
  if (!subscribed_) return;
  subscribed_ = false;
  EventMessenger::RemoveListener<net::TaggedMessage*>(kTag, listener_);
}

void RewardNoticeRelay::OnRewardMessage(net::TaggedMessage* message) {
  // dynamic_cast gives null for a null message as well as for another type, so one test covers
  // both.
  const auto* notice = dynamic_cast<const net::Lobby141Request*>(message);
  if (!notice || notice->GetField0().empty()) return;
  Forward(*notice);
}

void RewardNoticeRelay::SimulateReward() {
  net::Lobby141Request notice;
  notice.SetField1(1);
  std::vector<std::shared_ptr<net::LobbyRecord004>> records;
  constexpr std::array<std::pair<int64_t, int64_t>, 4> kRecords = {
      {{50370, 1}, {11001, 100}, {900710010, 1}, {900630050, 1}}};
  for (auto [first, second] : kRecords) {
    auto record = std::make_shared<net::LobbyRecord004>();
    record->SetField0(first);
    record->SetField1(second);
    records.push_back(std::move(record));
  }
  notice.SetField0(std::move(records));
  Forward(notice);
}

void RewardNoticeRelay::Forward(const net::Lobby141Request& message) {
  const std::shared_ptr<script::LuaFunctionRef>& sink = GameApp::GetInstance().GetScriptFunction();
  if (!sink || sink->IsNull()) return;
  lua_State* L = sink->Raw().State();
  script::binding::Stack<std::vector<std::shared_ptr<net::LobbyRecord004>>>::Push(L, message.GetField0());
  // The reference is taken while the list is on top of the stack; the pop then undoes the Push
  // before the sink is called.
  script::LuaRef records = script::LuaRef::FromStack(L, -1);
  lua_pop(L, 1);
  sink->Call({kEventName, static_cast<int>(message.GetField1()), script::LuaValue(records)});
}

}  // namespace kestrel::app

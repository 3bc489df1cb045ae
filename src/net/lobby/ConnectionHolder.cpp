/*
 * Forwards battle-channel requests to the channel set that Init builds and keeps the login stage
 * in step with that channel's callbacks. Before Init, the connect calls log an error, while the
 * other calls do nothing or return null or false. A successful connect puts the stage at 1 and a
 * loss puts it back to 0; the higher stages are set from outside through SetStage.
 */
#include "net/lobby/ConnectionHolder.h"

#include "core/Callback.h"
#include "core/Log.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::net {

namespace {

engine::Routine YieldOnce() { co_yield nullptr; }

}  // namespace

ConnectionHolder::ConnectionHolder() = default;
ConnectionHolder::~ConnectionHolder() = default;

engine::EnumeratorPtr ConnectionHolder::Init() {
  // A repeated Init replaces the set below, which destroys the old one, so its channels are closed
  // first.
  if (channels_) channels_->CloseAll();
  channels_ = std::make_unique<MessageChannelSet>(timers_ ? *timers_ : TimerService::System());
  sessionInfo_ = std::make_unique<BattleSessionInfo>();
  stage_ = 0;
  channels_->SetLoginAcceptedSource([] { return NetSend::IsBattleLoggedIn(); });
  // The hook is handed over only here: one set after Init takes effect at the next Init.
  if (heartbeatSent_) channels_->SetHeartbeatSentHook(heartbeatSent_);
  channels_->RegisterHandlers(BattleChannel, Callback<>::Bind<&ConnectionHolder::OnChannelConnected>(*this),
                              nullptr, Callback<>::Bind<&ConnectionHolder::OnChannelLost>(*this),
                              Callback<>::Bind<&ConnectionHolder::OnChannelLost>(*this));
  LobbyConnectionManager::GetInstance().SetBattleLoggedInSource([] { return NetSend::IsBattleLoggedIn(); });
  return YieldOnce().Share();
}

void ConnectionHolder::Release() {
  // The set itself stays alive, so GetChannel keeps returning it, closed, until another Init
  // replaces it.
  if (channels_) channels_->CloseAll();
}

void ConnectionHolder::Update() {
  if (channels_) channels_->UpdateAll();
}

IMessageChannelSet* ConnectionHolder::GetChannel() { return channels_.get(); }

void ConnectionHolder::ConnectBattle(const std::string& host, int port) {
  if (!channels_) {
    Log::Error("The battle channel cannot connect before the connection holder is initialised");
    return;
  }
  channels_->Connect(BattleChannel, host, port, NetworkManager::GetInstance().GetClient());
}

void ConnectionHolder::ReconnectBattle() {
  if (!channels_) {
    Log::Error("The battle channel cannot reconnect before the connection holder is initialised");
    return;
  }
  channels_->Connect(BattleChannel, NetworkManager::GetInstance().GetClient());
}

bool ConnectionHolder::IsBattleChannelConnected() const {
  return channels_ && channels_->IsChannelConnected(BattleChannel);
}

void ConnectionHolder::SetHeartbeat(bool enabled) {
  if (channels_) channels_->EnableHeartbeat(BattleChannel, enabled);
}

void ConnectionHolder::CloseChannel(int id) {
  if (channels_) channels_->CloseChannel(id);
}

void ConnectionHolder::OnChannelConnected() { stage_ = 1; }

void ConnectionHolder::OnChannelLost() {
  stage_ = 0;
  // Heartbeats belong to a live login, so a loss turns them off until SetHeartbeat asks for them
  // again.
  if (channels_) channels_->EnableHeartbeat(BattleChannel, false);
}

}  // namespace kestrel::net

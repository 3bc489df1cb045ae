/*
 * Builds the battle client and sender from factories registered beforehand, then hands back a
 * routine that yields once. Factories set after Init has run take effect only at another Init.
 */
#include "net/lobby/NetworkManager.h"

#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/ConnectionHolder.h"

namespace kestrel::net {

namespace {

engine::Routine YieldOnce() { co_yield nullptr; }

NetworkManager::ClientFactory& ClientFactoryRef() {
  static NetworkManager::ClientFactory factory;
  return factory;
}

NetworkManager::SenderFactory& SenderFactoryRef() {
  static NetworkManager::SenderFactory factory;
  return factory;
}

}  // namespace

// Not itself a coroutine: both parts are built during the call, before the returned enumerator is
// stepped. The client needs channels and session info, the sender channels alone; a part whose
// condition fails keeps its earlier value.
engine::EnumeratorPtr NetworkManager::Init() {
  ConnectionHolder& holder = ConnectionHolder::GetInstance();
  IMessageChannelSet* channels = holder.GetChannel();
  BattleSessionInfo* info = holder.GetSessionInfo();
  if (channels && info && ClientFactoryRef()) client_ = ClientFactoryRef()(*channels, *info);
  if (channels && SenderFactoryRef()) sender_ = SenderFactoryRef()(*channels);
  return YieldOnce().Share();
}

void NetworkManager::SetClientFactory(ClientFactory factory) { ClientFactoryRef() = std::move(factory); }
void NetworkManager::SetSenderFactory(SenderFactory factory) { SenderFactoryRef() = std::move(factory); }

}  // namespace kestrel::net

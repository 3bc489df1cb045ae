#pragma once
// Module 302: owns the battle message router (the client, whose handler
// methods channel 2 dispatches to) and the battle request sender. Both are
// classes of the battle layer, which fills the two factories at start-up;
// Init builds them on ConnectionHolder's channel set and session info.

#include <any>
#include <functional>
#include <memory>

#include "core/BattleSessionInfo.h"
#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::net {

class IBattleHandlerObject;
class IMessageChannelSet;

/// Base of the battle request sender.
class IRequestSender {
 public:
  virtual ~IRequestSender() = default;
  /// The battle-channel request that carries one value (the lobby session check sends 0);
  /// false when this sender has none.
  virtual bool SendValueRequest(int /*value*/) { return false; }
};

class NetworkManager final : public Singleton<NetworkManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 302;

  using ClientFactory =
      std::function<std::shared_ptr<IBattleHandlerObject>(IMessageChannelSet& channels, BattleSessionInfo& info)>;
  using SenderFactory = std::function<std::shared_ptr<IRequestSender>(IMessageChannelSet& channels)>;

  /// Client, then sender, then one yield. Without a factory (or before
  /// ConnectionHolder's Init) the part stays empty.
  engine::EnumeratorPtr Init() override;

  IBattleHandlerObject* GetClient() const { return client_.get(); }
  void SetClient(std::shared_ptr<IBattleHandlerObject> client) { client_ = std::move(client); }
  IRequestSender* GetSender() const { return sender_.get(); }
  void SetSender(std::shared_ptr<IRequestSender> sender) { sender_ = std::move(sender); }

  /// The scripts' network message handler, which the battle client calls (a
  /// script function reference; the application context hands it over).
  const std::any& GetScriptHandler() const { return scriptHandler_; }
  void SetScriptHandler(std::any handler) { scriptHandler_ = std::move(handler); }

  static void SetClientFactory(ClientFactory factory);
  static void SetSenderFactory(SenderFactory factory);

 private:
  friend class Singleton<NetworkManager>;
  NetworkManager() = default;

  std::shared_ptr<IBattleHandlerObject> client_;
  std::shared_ptr<IRequestSender> sender_;
  std::any scriptHandler_;
};

}  // namespace kestrel::net

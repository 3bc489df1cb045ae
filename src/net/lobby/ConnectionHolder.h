#pragma once
// Module 300: owns the battle connection's channel set, the battle
// session-info object and the battle login stage:
//   0 channel not usable, 1 channel 2 connected, 2 login accepted, 3 round started.
// The stage gates channel 2 (only the login message passes below 2) and the
// lobby's longer receive timeout. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/BattleSessionInfo.h"
#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::net {

class IMessageChannelSet;
class MessageChannelSet;
class TimerService;

class ConnectionHolder final : public Singleton<ConnectionHolder>, public ModuleBase {
 public:
  static constexpr int kModuleId = 300;
  static constexpr int BattleChannel = 2;

  /// Makes the channel set and the session info, registers channel 2's
  /// handlers, then yields once.
  engine::EnumeratorPtr Init() override;
  /// Closes every channel.
  void Release() override;
  /// Hands out the channels' socket events.
  void Update() override;

  IMessageChannelSet* GetChannel();
  MessageChannelSet* GetChannelSet() { return channels_.get(); }
  BattleSessionInfo* GetSessionInfo() { return sessionInfo_.get(); }
  int GetStage() const { return stage_; }
  void SetStage(int stage) { stage_ = stage; }

  /// Channel 2 to the battle server, dispatching to NetworkManager's client.
  /// Raises the channel set's error when channel 2 is already connected.
  void ConnectBattle(const std::string& host, int port);
  /// Channel 2 again, to the address of its last connect.
  void ReconnectBattle();
  bool IsBattleChannelConnected() const;
  void SetHeartbeat(bool enabled);
  void CloseChannel(int id);

  void OnChannelConnected();
  void OnChannelLost();

  /// Given to the channel set each Init makes: told (on a timer thread) just before each heartbeat.
  void SetHeartbeatSentHook(std::function<void(std::chrono::steady_clock::time_point)> hook) {
    heartbeatSent_ = std::move(hook);
  }

  /// The timers of the channel set that the next Init makes; null for the system's.
  void SetTimerService(TimerService* timers) { timers_ = timers; }

 private:
  friend class Singleton<ConnectionHolder>;
  ConnectionHolder();
  ~ConnectionHolder() override;

  std::unique_ptr<MessageChannelSet> channels_;
  std::unique_ptr<BattleSessionInfo> sessionInfo_;
  int stage_ = 0;
  TimerService* timers_ = nullptr;
  std::function<void(std::chrono::steady_clock::time_point)> heartbeatSent_;
};

}  // namespace kestrel::net

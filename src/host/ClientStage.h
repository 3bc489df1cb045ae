#pragma once
// The client itself as a host stage: the engine's frame loop, the start scene
// with its update flow (against a given update server, or a loopback update
// peer started here), then the main scene, whose launcher runs the module
// start-up and the boot scripts up to the lobby, where the scripts sign in to
// the lobby server (a given one, or a loopback lobby peer started here); then
// battle channel 2 to a loopback battle peer (the enciphered handshake and the
// build check). With the loopback lobby peer, a scripted match follows the
// sign-in: statuses, the match assignment and start, then the battle start
// message from the battle peer, which the scripts turn into a battle. With
// --battle the host logs in on channel 2 itself: the peer's battle start, the
// scripts' battle and its loading, the clock and a few battle frames.
#include <memory>
#include <string>
#include <vector>

#include "host/HostStage.h"

namespace kestrel::engine {
class AppController;
class Player;
}
namespace kestrel::app {
class StartupUpdate;
}
namespace kestrel::peers {
class BattlePeer;
class LobbyPeer;
class UpdatePeer;
}

namespace kestrel::host {

class ClientStage final : public HostStage {
 public:
  ClientStage();
  ~ClientStage() override;

  /// The battle the loopback peer starts: its mode and map rows, the player's
  /// loadout (equipment and item rows), clock time and the frames run once started.
  static constexpr uint32_t kBattleModeRow = 3;
  static constexpr uint32_t kBattleMapRow = 10;
  static constexpr uint32_t kLoadoutEquipment[2] = {1001, 1002};
  static constexpr uint32_t kLoadoutItems[2] = {10010, 10020};
  static constexpr uint32_t kBattleClockMs = 2000;
  static constexpr int kBattleFrames = 30;
  /// The running frame at which the loopback peer sends its battle events.
  static constexpr int kBattleEventsFrame = 10;

  std::string Name() const override { return "client"; }
  bool Start(HostContext& context, std::string& error) override;
  FrameResult Frame(const FrameInfo& frame, std::string& error) override;
  void Stop() override;

 private:
  bool StartUpdate(std::string& error);
  /// Battle channel 2 to a loopback battle peer, once the lobby is reached.
  void StartBattleLink();
  /// The battle's steps against the peer: login, start, build check, the scripts' battle, clock, frames.
  void FollowBattle();
  bool StartLobby(std::string& error);
  /// The sign-in's progress once the lobby is reached; false (with the error) when it was refused.
  bool FollowSignIn(std::string& error);
  /// The scripted match once signed in: statuses, the assignment, the match start, then the battle start.
  void FollowMatch();

  HostContext* context_ = nullptr;
  std::unique_ptr<engine::AppController> controller_;
  std::unique_ptr<engine::Player> player_;
  std::unique_ptr<peers::UpdatePeer> updatePeer_;
  std::unique_ptr<peers::BattlePeer> battlePeer_;
  std::unique_ptr<peers::LobbyPeer> lobbyPeer_;
  std::vector<std::unique_ptr<peers::BattlePeer>> regionPeers_;
  std::unique_ptr<app::StartupUpdate> update_;
  bool reportedMainScene_ = false;
  bool reportedRunning_ = false;
  bool reportedLobby_ = false;
  enum class BattleStep { None, Connecting, LoggingIn, Handshake, Loading, Clock, Running, Done };
  BattleStep battleStep_ = BattleStep::None;
  int battleFrames_ = 0;
  bool reportedSignIn_ = false;
  bool matchRequested_ = false;
  bool reportedRegions_ = false;
  int reportedStatus_ = 0;
  bool reportedAssignment_ = false;
  bool reportedMatchStart_ = false;
  bool reportedDeathCamera_ = false;
  bool reportedLocalAgent_ = false;
  bool reportedBattleStart_ = false;
  /// The battle peer's one drop: 0 not yet, 1 dropped, 2 reconnected.
  int dropState_ = 0;
  int framesSinceStart_ = 0;
  int acceptsBeforeDrop_ = 0;
  int modulesStarted_ = 0;
};

}  // namespace kestrel::host

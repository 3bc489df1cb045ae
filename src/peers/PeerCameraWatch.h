#pragma once
// A player of the other side looks through one of the map's surveillance
// cameras early in the first round's play, as a defender does: the server
// tells every client of the player's interaction with the camera (107, state
// 1), relays the camera's look as the player pans it (109: the yaw sweeping
// within the camera's limits, the pitch held), then scans: the players of
// the client's side the camera has in sight are relayed to every client as
// the camera's reveal list (102, the camera's id and angles with each found
// player where it stands), and the interaction ends (107, state 3). A round
// that ends first ends it then, unscanned; a camera that breaks ends it by
// its break. Once a match; the match thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class IBattleMessage;
}  // namespace kestrel::net

namespace kestrel::peers {

/// A player's use of a map camera as the server tells every client (107): the player's seat, the camera,
/// the use's state and whether the camera is let go.
std::shared_ptr<net::IBattleMessage> CameraInteraction(uint8_t seat, uint32_t camera, uint8_t state, bool release);

class PeerCameraWatch {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// The interaction states of 107: in use, and left.
  static constexpr uint8_t kInUse = 1;
  static constexpr uint8_t kLeft = 3;
  /// Seconds from the first round's play to the look, the relay's pace, and the looks relayed.
  static constexpr double kStartAfter = 1.0;
  static constexpr double kLookEvery = 0.125;
  static constexpr int kLooks = 12;
  /// The sweep's yaw step and the held pitch, in degrees (the sample cameras turn 50 and 25 either way).
  static constexpr float kYawStep = 2.5f;
  static constexpr float kPitch = -5.0f;

  /// The round's play began at `now`: `seat` looks through `camera` a little later, once a match.
  /// Nothing is planned for seat 0 or camera 0.
  void Plan(double now, uint8_t seat, uint32_t camera);
  /// A player the camera's scan found: its number and where it stands.
  struct Found {
    uint8_t seat = 0;
    Point3 position;
  };
  /// Who the camera has in sight when it scans.
  using Finder = std::function<std::vector<Found>()>;

  /// What is due at `now`: the interaction, the next look, or the scan and the end once the looks
  /// are relayed (no finder scans nobody). A camera that no longer stands ends the watch without a
  /// word: its break (103) ends every use.
  Messages Step(double now, bool cameraStands, const Finder& find = {});
  /// Ends an interaction still going at once (the round ends before its looks are through).
  Messages EndNow();

  int Uses() const { return uses_; }
  int Looks() const { return looks_; }
  int Ends() const { return ends_; }
  int CutByBreak() const { return cutByBreak_; }
  int Scans() const { return scans_; }
  int Revealed() const { return revealed_; }
  uint32_t GetCamera() const { return camera_; }

 private:
  std::shared_ptr<net::IBattleMessage> Interaction(uint8_t state) const;
  Messages End();
  std::shared_ptr<net::IBattleMessage> Scan(const Finder& find);
  float Yaw() const { return kYawStep * static_cast<float>(looks_); }

  bool planned_ = false;
  bool inUse_ = false;
  double startAt_ = -1;
  double nextLookAt_ = -1;
  uint8_t seat_ = 0;
  uint32_t camera_ = 0;
  int uses_ = 0;
  int looks_ = 0;
  int ends_ = 0;
  int cutByBreak_ = 0;
  int scans_ = 0;
  int revealed_ = 0;
};

}  // namespace kestrel::peers

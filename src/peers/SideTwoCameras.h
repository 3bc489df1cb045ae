#pragma once
// The client's own use of the map's surveillance cameras, as a server keeps it
// for a player of a side that may look through them: a request for a camera
// (105) puts the player in it (107, state 1, to every client), a request for
// another while in one moves it over (the first left without a release, the
// second taken), the camera's look the player sends (108) is kept and relayed
// to the other clients (109), and the leave request (104) ends the use with a
// release (107, state 3), which gives the player its own view back. A scan
// through the camera it is in (101) is kept with the players it found. A round's
// end ends a use still going. Only the match thread uses it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
}  // namespace kestrel::net

namespace kestrel::peers {

class SideTwoCameras {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// The interaction states of 107: in use, and left.
  static constexpr uint8_t kInUse = 1;
  static constexpr uint8_t kLeft = 3;

  /// What an answer sends to every client, and what it sends to the others only (the relays of the
  /// player's own looks). A request the server refuses gives an error and nothing to send.
  struct Answer {
    Messages toAll;
    Messages toOthers;
    std::string error;
  };
  struct Counts {
    int takes = 0;     ///< cameras the player was put in (its first and the ones it moved to)
    int switches = 0;  ///< moves from one camera to another
    int looks = 0;     ///< looks it sent for the camera it is in
    int leaves = 0;    ///< uses ended at its request
    int endedByRound = 0;
    int refused = 0;   ///< requests for a camera the map has not or no longer has standing
    int stale = 0;     ///< looks, scans and leaves that came after the use had ended
    int scans = 0;     ///< scans through the camera it is in
    int scanFinds = 0; ///< the players those scans found
    std::optional<float> lastYaw, lastPitch;
  };

  enum class CameraState { Unknown, Broken, Standing };

  explicit SideTwoCameras(uint8_t seat) : seat_(seat) {}

  /// 105: the player asks for `camera`, which the map has in `state`. An unknown camera is an error;
  /// a broken one (it broke while the request was on its way) is dropped.
  Answer Take(uint32_t camera, CameraState state);
  /// 108: the player's look through `camera`; one with no angle is an error, and one for a camera
  /// the player is no longer in is dropped.
  Answer Look(uint32_t camera, std::optional<float> yaw, std::optional<float> pitch);
  /// 101: the player's scan through `camera`, with the players it found; one for a camera the player
  /// is no longer in is dropped.
  void Scan(uint32_t camera, int found);
  /// 104: the player leaves the camera it is in.
  Answer Leave();
  /// The camera in use broke: its use ends with it, and no notice of leaving it follows.
  void Broke(uint32_t camera) {
    if (camera == camera_) camera_ = 0;
  }
  /// The round is over: a use still going ends with a release.
  Messages EndNow();

  uint32_t GetCamera() const { return camera_; }
  const Counts& GetCounts() const { return counts_; }

 private:
  std::shared_ptr<net::IBattleMessage> Interaction(uint32_t camera, uint8_t state, bool release) const;
  Answer Refuse(std::string error);

  uint8_t seat_;
  uint32_t camera_ = 0;  ///< the camera the player is in; 0 for none
  Counts counts_;
};

}  // namespace kestrel::peers

#pragma once
// The server's side of a battle whose scene holds a variant switcher of
// objective points: the battle start names the selected variant (the start's
// mode value), and while a round plays the server runs that point's capture.
// The client's player, where its pose reports (1) put it, standing within
// reach of the point starts the capture (its
// state 1, the progress climbing at kCaptureRate, 120 and 110); stepping away
// stops it where it got (state 2, rate 0); at 100 the point is the player's
// (112 with the player, the point and the flag; state 3) for the rest of the
// battle. Each round's play opens the point again until it is taken.
//
// The points and their ids come from the same scene prefab the client loads:
// its switcher's entries and the positions of their objects. Match thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class VariantPoints {
 public:
  /// Metres from the point within which a player takes it (the client's reach of a point).
  static constexpr float kReach = 2.0f;
  /// Progress (0 to 100) a standing player adds per second.
  static constexpr float kCaptureRate = 50.0f;
  /// The point's states as the server sets them.
  static constexpr uint8_t kStateTaking = 1, kStateOpen = 2, kStateTaken = 3;

  struct Point {
    uint32_t id = 0;
    Point3 position;
  };
  struct Counts {
    int captureStarts = 0;
    int captureStops = 0;
    int taken = 0;
    uint8_t owner = 0;  ///< the seat of the player who took it; 0 while nobody has
  };

  /// The switcher's entries of a prefab file, each with its object's position; an unreadable or
  /// malformed file, or an entry whose object is missing, rotated or scaled, gives none and says why.
  static std::vector<Point> FromPrefabFile(const std::string& path, std::string& error);

  /// The selected point must be one of the points (else nothing is ever captured).
  VariantPoints(std::vector<Point> points, uint32_t selected);

  uint32_t Selected() const { return selected_; }
  const std::vector<Point>& Points() const { return points_; }
  const Counts& GetCounts() const { return counts_; }

  /// The client's pose report: the position components it carries (a report leaves out those that
  /// have not changed).
  void TakeClientPose(std::optional<float> x, std::optional<float> y, std::optional<float> z);
  /// A round's play begins: the point open with the progress it has, unless it is taken.
  PeerPlayers::Messages RoundPlay(double now);
  /// One step of the play: whether the client's player lives, and its seat.
  PeerPlayers::Messages Step(double now, bool alive, uint8_t seat);

 private:
  float Progress(double now) const;
  void SendState(PeerPlayers::Messages& out, uint8_t state) const;
  void SendProgress(PeerPlayers::Messages& out, float progress, float rate) const;

  std::vector<Point> points_;
  uint32_t selected_;
  const Point* point_ = nullptr;
  bool taking_ = false;
  float progress_ = 0;
  double since_ = 0;
  Counts counts_;
  Point3 client_;
};

}  // namespace kestrel::peers

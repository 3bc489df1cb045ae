#pragma once
// The client's launched rounds (object kind 23) as the server plays them. A
// launch request (128) names a new projectile of the client's; its flight
// reports (179) say where it is; its hit report (211: 2 a surface, 4 a
// character) stops it where it hit (130, state 2) and a moment later ends it
// there (130, state 3, its final effect). A round that hits nothing within its
// flight time ends where it was last reported. A launch of another kind, a
// second launch of the same round or a hit of an unknown round is refused with
// an error and changes nothing. The match thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::net {
class BattleMessage128;
class BattleMessage179;
class BattleMessage211;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientLaunches {
 public:
  using Messages = PeerPlayers::Messages;
  static constexpr uint32_t kObjectKind = 23;
  /// The projectile's states the server sends.
  static constexpr int32_t kStopped = 2, kFinal = 3;
  /// The hit report's kinds.
  static constexpr uint32_t kSurfaceHit = 2, kCharacterHit = 4;
  /// More rounds in flight than a magazine holds; a flood beyond it is refused.
  static constexpr size_t kMaxInFlight = 16;
  /// Seconds a round flies before the server ends it unhit.
  static constexpr double kFlightSeconds = 4.0;
  /// Seconds from the stop to the final state (the hit's effect plays first).
  static constexpr double kFinalAfter = 0.5;

  struct Counts {
    int launched = 0;      ///< launch requests taken
    int refused = 0;       ///< launches and hit reports refused
    int poses = 0;         ///< flight reports of rounds in flight
    int surfaceHits = 0;   ///< hit reports on a surface
    int characterHits = 0; ///< hit reports on a character
    int stopped = 0;       ///< rounds stopped where they hit (130, 2)
    int ended = 0;         ///< rounds ended (130, 3), hit or not
    int unhit = 0;         ///< of them, rounds that flew out their time
  };

  /// The launch request at `now`; fills `error` when it is refused. Nothing is sent for it.
  void Launched(const net::BattleMessage128& request, double now, std::string& error);
  /// A flight report: where the round is now (another object's report is not ours and is ignored).
  void Moved(const net::BattleMessage179& report);
  /// A hit report at `now`: the round stopped where it hit; fills `error` for a round not in flight.
  Messages Hit(const net::BattleMessage211& report, double now, std::string& error);
  /// The final states due at `now`.
  Messages Step(double now);
  /// A new round: the rounds of the last one are gone with its world.
  void Forget() { flying_.clear(); }
  size_t InFlight() const { return flying_.size(); }
  const Counts& GetCounts() const { return counts_; }

 private:
  struct Flight {
    uint64_t id = 0;
    Point3 at;
    double endAt = 0;   ///< when the round ends
    bool hit = false;   ///< stopped: waiting for its final state
  };
  static std::shared_ptr<net::IBattleMessage> State(uint64_t id, const Point3& at, int32_t state);
  Flight* Find(uint64_t id);
  std::vector<Flight> flying_;
  Counts counts_;
};

}  // namespace kestrel::peers

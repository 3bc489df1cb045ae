#pragma once
// Once a match the server walks the depot's north upper window plate slot
// (scene id 5502, bare as the map starts) through its stages (48): a plate
// goes up (placing, then placed once the slot's placement delay is over),
// comes down again (open), and a second one is begun and given up before it
// stands (placing, then open as at the start). Then the slot's view, made
// when the plate stood, gets the volume messages (382, 376, 52). The match
// thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerPlateStages {
 public:
  static constexpr uint32_t kSlot = 5502;
  /// Seconds from the round's play to the first stage, and between the stages.
  static constexpr double kFirstAfter = 2.0;
  static constexpr double kStepSeconds = 1.0;
  /// The slot's phases: placing, open, open as at the start, placed.
  static constexpr int32_t kPlacing = 1;
  static constexpr int32_t kOpen = 2;
  static constexpr int32_t kOpenAtStart = 3;
  static constexpr int32_t kPlaced = 4;
  /// The value the volume messages carry.
  static constexpr uint32_t kVolumeValue = 7;

  struct Counts {
    int stages = 0;  ///< stage messages sent
    int placed = 0;  ///< of them, a plate standing
    int volumeMessages = 0;
  };

  void Plan(double now);
  /// The stage due at `now`, if any.
  PeerPlayers::Messages Step(double now, const PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }

 private:
  int next_ = -1;
  double dueAt_ = -1;
  Counts counts_;
};

}  // namespace kestrel::peers

#pragma once
// What a misbehaving battle server sends a client that has started its battle
// normally: every server message the loopback match never sends, each with
// its fields at their defaults (so it names players, objects and items the
// battle does not have), and a last message longer than any text a client
// may read. A client must log each and carry on, and close on the last.

#include <cstdint>
#include <span>
#include <vector>

namespace kestrel::peers {

class HostileVolley {
 public:
  /// The ids the loopback match sends (or reads) itself; the volley leaves them out, so the
  /// battle's own flow (its start, rounds, end and leave) is never faked.
  static std::span<const uint32_t> MatchIds();
  /// The volley's messages, each encoded (id, then body), in id order, one per id.
  static std::vector<std::vector<uint8_t>> Messages();
  /// Reports of another player's item that no module of that item takes: its activation (32), the
  /// mount-point install's pose, launch, retrieve and results (161, 163, 165, 168 twice), a value for one of
  /// its objects (405), a placement value (361) and the raise of a keyed object (365), each naming the player
  /// `seat` and its item `slot`. A client must log those it cannot apply and carry on.
  static std::vector<std::vector<uint8_t>> AimedAt(uint8_t seat, uint16_t slot);
  /// Answers about the client's own item `slot` that its client never asked for: a weapon event (412),
  /// an event with vectors (381) and an item message that failed, unhandled (401).
  static std::vector<std::vector<uint8_t>> AimedAtClient(uint8_t seat, uint16_t slot);
  /// The removal (368) of a thrown object of player `seat` in a mode no client knows (200).
  static std::vector<uint8_t> UnknownThrownRemoval(uint8_t seat);
  /// A well-formed build check (1014) whose text is one byte past the longest a reader takes.
  static std::vector<uint8_t> Oversized();
};

}  // namespace kestrel::peers

#pragma once
// The match server's side of the objects players place and take back: a
// placement report (362) of a player's own object becomes the object's
// notice (363, present, at the reported pose) for every client, and a recall
// (366) of an object the player placed is relayed to everyone with the
// player's number (367) and removes it for everyone (368, given back). The server holds the rules a client cannot break: an object is
// placed under its placer's own number, once, and only its placer takes it
// back; a refused request is an error on the peer's side and changes
// nothing. The match thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
class BattleMessage362;
class BattleMessage366;
}  // namespace kestrel::net

namespace kestrel::peers {

class ObjectPlacements {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// More objects at once than any loadout places; a flood beyond it is refused.
  static constexpr size_t kMaxObjects = 64;
  /// The removal mode of a recalled object: given back to its owner.
  static constexpr int32_t kGivenBack = 2;

  /// What a request asks; `error` is set (and nothing sent) when it is refused.
  struct Answer {
    Messages messages;
    std::string error;
  };

  /// The report a player sends as it places the object `id` at `at`, turned `yaw` degrees.
  static net::BattleMessage362 PlacementReport(uint64_t id, const std::array<float, 3>& at, float yaw);
  /// A player's placement report: the object's notice for everyone, or the refusal.
  Answer Place(const net::BattleMessage362& report, uint8_t player);
  /// A player's recall: the object's removal for everyone, or the refusal.
  Answer Recall(const net::BattleMessage366& recall, uint8_t player);
  size_t Count() const { return objects_.size(); }
  int Placed() const { return placed_; }
  int Recalled() const { return recalled_; }
  /// One player's: the client's own beside the peer's players' charges, which share the world.
  int PlacedBy(uint8_t player) const;
  int RecalledBy(uint8_t player) const;
  /// One player's objects of one kind (the kind its ids carry).
  int PlacedBy(uint8_t player, uint32_t kind) const;
  /// One player's objects of one kind in the world now.
  int Holding(uint8_t player, uint32_t kind) const;
  /// The object is in the world now (placed and not taken back or gone off).
  bool Has(uint64_t id) const { return objects_.count(id) > 0; }
  /// A player's own object of the kind, gone from the world as it goes off: where it was placed. Another's,
  /// another kind's or one not in the world fills `error` and changes nothing.
  std::optional<std::array<float, 3>> GoOff(uint64_t id, uint8_t player, uint32_t kind, std::string& error);

 private:
  /// The placer of each object in the world.
  std::map<uint64_t, uint8_t> objects_;
  /// Where each was placed.
  std::map<uint64_t, std::array<float, 3>> positions_;
  int placed_ = 0;
  int recalled_ = 0;
  std::map<uint8_t, int> placedBy_, recalledBy_;
  std::map<std::pair<uint8_t, uint32_t>, int> placedOfKind_;
};

}  // namespace kestrel::peers

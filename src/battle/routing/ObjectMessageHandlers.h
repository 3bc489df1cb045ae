#pragma once
// Server messages about battle objects that the client applies as they
// arrive, without a received-message command: another player's object moved
// to a placement, the second event for an object entity's listeners (a local command),
// a list of placed objects (created where this client has none of the id),
// a list of objects the characters carry
// and a list of object values (each found object gets its record; unknown
// ones are skipped).

namespace kestrel::net {
class BattleMessage345;
class BattleMessage611;
class BattleMessage1117;
class BattleMessage1121;
class BattleMessage1125;
}  // namespace kestrel::net

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class ObjectMessageHandlers {
 public:
  static void Install(BattleClient& client);

  /// The object of the id, unless the local player owns it, takes the placement with no velocity.
  static void OnObjectPlacement(const net::BattleMessage345& message);
  /// The listeners of the entity (id, 0) hear the second event, as a local command; nothing without a session.
  static void OnSecondEntityEvent(BattleClient& client, const net::BattleMessage611& message);
  /// Each listed object this client does not have is made at its pose: kinds 28 and 38 as the
  /// physics objects of rows 195 and 118, the others by the owner's object factory.
  static void OnPlacedObjects(BattleClient& client, const net::BattleMessage1117& message);
  /// Each listed object is made on the character of its owner, held as a carried object (with the
  /// second id as its link); an owner with no character is skipped.
  static void OnCarriedObjects(BattleClient& client, const net::BattleMessage1121& message);
  /// Every record whose object the battle knows updates that object's values; the others are skipped.
  static void OnObjectValues(BattleClient& client, const net::BattleMessage1125& message);
};

}  // namespace kestrel::battle::routing

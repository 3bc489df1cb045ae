#pragma once
// The received messages the battle acts on at once, without a command: prop
// breaks, ammunition counts, markers and slot owners, player values and
// states, the link's latency, team messages and object timers; and the
// helpers the received commands share for the level's destructible walls
// (their blocks are the pieces) and for the results of item launches.
//
// Handlers that look an object up log and change nothing when it is missing.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class BattleClient;
class BattleContext;
class BattleSession;
class IBattleAgent;
class IBattleCharacter;
class IWorldObject;
}  // namespace kestrel::battle

namespace kestrel::net {
class BattleMessage84;
class BattleMessage85;
class BattleMessage106;
class BattleMessage123;
class BattleMessage1000040;
class BattleMessage612;
class BattleMessage1101;
class BattleMessage1113;
class BattleMessage1129;
class BattleMessage1130;
class BattleMessage1138;
class BattleMessage1123;
class BattleMessage1126;
class BattleMessage1127;
class IBattleMessage;
class BattleMessage2047;
class BattleMessage2048;
struct CharacterStateData;
class BattleMessage379;
class BattleMessage413;
class BattleMessage414;
class BattleMessage492;
class BattleMessage494;
class BattleMessage671;
class BattleMessage1012;
class BattleMessage1119;
class BattleMessage1109;
class BattleMessage1111;
class BattleMessage1128;
}  // namespace kestrel::net

namespace kestrel::battle::routing {

class DirectHandlers {
 public:
  static void Install(BattleClient& client);

  // ---- helpers of the received commands ----
  /// Puts back the listed blocks of the wall filed under the id, when it is there and active
  /// (a replay's undo of piece hits).
  static void CountPieces(BattleContext* context, uint32_t objectId, const std::vector<int32_t>& pieces);
  /// The hit on the wall filed under the id: the block nearest to the hit point (the given
  /// index, then each listed block by its bounds) breaks with its effect there. A missing
  /// wall, or an index outside its blocks, is logged.
  static void HitPieces(BattleContext* context, uint32_t objectId, engine::Vector3 hitPoint,
                        const std::vector<int32_t>& pieces, int32_t index);
  /// The listed pieces (positions in the row) of one row of the piece wall filed under the
  /// id: broken, or shown again (a replay's undo). A missing wall is logged.
  static void SetWallPieces(BattleContext* context, uint32_t wallId, int32_t rowIndex,
                            const std::vector<int32_t>& columns, bool broken);
  /// The result of an item launch (a kind-15 id): the local agent's when the owner is the
  /// local player, else the owner's remote agent's; no agent, nothing.
  static void ReleaseKind15Object(BattleSession* session, ecs::PackedId id, uint32_t code);
  /// The physics object of the row at the pose, filed with the world objects under the id;
  /// null (logged by the factory) when the row or its model is missing.
  static IWorldObject* SpawnPhysicsObject(ecs::PackedId id, uint32_t rowId, engine::Vector3 position,
                                          engine::Quaternion rotation);
  /// A hit on a static object's state part (a kind-6 id) and its undo before a replay: the
  /// object filed under the id, when it follows such hits.
  static void GetObjectStateA(BattleSession* session, uint32_t objectId);
  static void GetObjectStateB(BattleSession* session, uint32_t objectId);

  // ---- the handlers ----
  static void OnPropBreaks(BattleClient& client, const net::BattleMessage1111& message);
  static void OnObjectTriggers(BattleClient& client, const net::BattleMessage1109& message);
  static void OnAmmoUpdate(BattleClient& client, const net::BattleMessage413& message);
  static void OnCharacterAmmo(BattleClient& client, const net::BattleMessage414& message);
  static void OnMarker(BattleClient& client, const net::BattleMessage494& message);
  static void OnSlotOwners(const net::BattleMessage379& message);
  static void OnPlayerValue(BattleClient& client, const net::BattleMessage1012& message);
  static void OnLatencyReply(const net::BattleMessage84& message);
  static void OnPlayerState(BattleClient& client, const net::BattleMessage492& message);
  static void OnTeamMessage(BattleClient& client, const net::BattleMessage671& message);
  static void OnObjectTimer(const net::BattleMessage1128& message);
  /// The listed scene objects made for their owners at their poses and filed with the world
  /// objects; an id already filed is not made again.
  static void OnObjectSpawns(BattleClient& client, const net::BattleMessage1119& message);
  /// The session holds object state from now on; each listed static object that is there and
  /// active gets its values in order (one call without a value for an empty list).
  static void OnObjectStates(BattleClient& client, const net::BattleMessage1101& message);
  /// The named part entities leave the battle; those still alive have their objects deactivated.
  static void OnObjectRemovals(BattleClient& client, const net::BattleMessage1129& message);
  static void OnLightSwitch(const net::BattleMessage2047& message);
  static void OnLightColour(const net::BattleMessage2048& message);
  /// The local agent's hands go back to the item of its active slot, in the message's mode.
  static void OnLocalSlot(BattleClient& client, const net::BattleMessage85& message);
  /// One error line with the object and the frame.
  static void OnDiagnostic(const net::BattleMessage612& message);
  /// The local player's death goes to the application's reaction (the side it scores for: field 2).
  static void OnLocalPlayerKilled(const net::BattleMessage123& message);
  /// The value goes to the battle scene's value service (none: nothing).
  static void OnSceneValue(const net::BattleMessage106& message);
  /// The battle camera's per-layer cull distances (no battle camera: nothing).
  static void OnCullDistances(const net::BattleMessage1000040& message);
  /// A character's state record: for the player of the message, and for each record by the
  /// owner of its packed id. The local player's record is also the local agent's full state: the
  /// installed applier puts the agent into it (none installed: logged).
  static void OnCharacterState(BattleClient& client, const net::BattleMessage1130& message);
  /// What applies a state record to the local agent (the character layer's, installed at start-up).
  using LocalStateApplier = void (*)(IBattleAgent& agent, const net::CharacterStateData& state);
  static void SetLocalStateApplier(LocalStateApplier applier);
  /// Applies another player's state to that player's agent (the answer to a resync request); installed at
  /// start-up by the character layer like the local one.
  static void SetRemoteStateApplier(LocalStateApplier applier);
  /// A charge notice to the battle context's charge event (no battle: nothing).
  static void OnChargeNotice(BattleClient& client, const net::BattleMessage1138& message);
  static void OnCharacterStates(BattleClient& client, const net::BattleMessage1113& message);
  /// The item values of one state record: the two weapons named by fields 10 and 12 get the
  /// ammunition of fields 14 and 15, each listed item of field 34 its count.
  static void ApplyCharacterState(IBattleCharacter* character, const net::CharacterStateData& state);

  /// Where a teammate's team message is shown: the line (the message's text formatted with
  /// the sender's display name), the sender's config id and the item it holds.
  using TeamMessageView = std::function<void(const std::string& line, int32_t configId, int32_t item)>;
  static void SetTeamMessageView(TeamMessageView view);
  static const TeamMessageView& GetTeamMessageView();

  // ---- forwards of whole messages ----
  /// A receiver of a forwarded message (it must not keep the reference).
  using MessageForward = std::function<void(const net::IBattleMessage& message)>;
  /// The interface panel's receiver of 1126, when the message names the local player.
  static void SetPanelForward(MessageForward forward);
  /// The main game's scene helper's receiver of 1127 (the placed objects).
  static void SetSceneHelperForward(MessageForward forward);
  /// 1126 to the panel when its player byte is the local player's index (no session info: nothing).
  static void OnPanelMessage(BattleClient& client, const net::BattleMessage1126& message);
  /// 1123 to the battle context's relayed-message event B (no battle: nothing).
  static void OnContextMessage(BattleClient& client, const net::BattleMessage1123& message);
  /// 1127 to the main game's scene helper (none installed: dropped).
  static void OnSceneHelperMessage(const net::BattleMessage1127& message);
};

}  // namespace kestrel::battle::routing

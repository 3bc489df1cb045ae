/*
 * Turns each received battle message into a command for the battle session, chosen by message id
 * and, for some ids, by the kind held in an object id or by a mode field. Install files one
 * handler per id with the client; Add wraps a rule so that it runs only while a session exists,
 * Take moves the message into its concrete type, and the rule usually ends in Submit, which fills
 * a pooled command and passes it to the session. Attribute tables and active sites bypass the
 * commands and are applied at once. The routes share the count of dropped messages and the
 * optional source of region values.
 */
#include "battle/routing/MessageRoutes.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleInfo.h"
#include "battle/context/BattleObjects.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/routing/ReceivedCommands.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "world/GameMain.h"

namespace kestrel::battle::routing {

namespace {

// Built on first use, so it can be set or read at any point of start-up. It starts empty, and
// calling an empty std::function throws, which is why OnVolumeValue tests it first.
MessageRoutes::RegionValueSource& RegionValues() {
  static MessageRoutes::RegionValueSource source;
  return source;
}

// The kind is the top ten bits of the 64-bit id, so it ranges from 0 to 1023 and the lower 54 bits
// play no part. The id 0x0200000000000005, for example, gives kind 8.
uint32_t KindOf(uint64_t id) { return static_cast<uint32_t>(id >> 54); }
uint32_t KindOf(const net::NetU64& id) { return KindOf(id.value); }

// Folds the comparisons with ||, stopping at the first match. The casts let plain int literals be
// compared with the unsigned kind.
template <class... K>
bool IsKind(uint32_t kind, K... kinds) {
  return ((kind == static_cast<uint32_t>(kinds)) || ...);
}

// Ownership moves only once the cast has succeeded. For an empty pointer or another message type
// the result is null and the caller still owns whatever it passed in; releasing before the check
// would leak the message.
template <class M>
std::unique_ptr<M> Take(std::unique_ptr<net::IBattleMessage>& message) {
  auto* typed = dynamic_cast<M*>(message.get());
  if (!typed) return nullptr;
  (void)message.release();
  return std::unique_ptr<M>(typed);
}

/// The common steps: a pooled command of the class, the message in it, submitted as a remote command.
template <class C, class M>
void Submit(BattleSession* session, std::unique_ptr<M> message) {
  // Tested before C::Get(), so no pooled command is taken that would then never be submitted.
  // OnFeedback relies on this, as the session it passes may be null.
  if (!session || !message) return;
  session->SubmitRemote(C::Get()->Init(std::move(message)));
}

// For commands that need just an id and an index. The message stays with the calling rule and is
// freed when that rule returns.
template <class C>
void SubmitPair(BattleSession* session, ecs::PackedId id, int32_t index) {
  session->Submit(C::Get()->Init(ecs::IdIndexPair(id, index)), true);
}

// The two fields live for different spans: warned is emptied by the next message that finds a
// session, while dropped keeps growing across gaps.
struct OutsideBattle {
  std::set<uint32_t> warned;  // bounded by the catalogue's ids
  int dropped = 0;
};
OutsideBattle& Outside() {
  static OutsideBattle outside;
  return outside;
}

// Between battles a message about the battle is dropped, no command taken: a straggler after the
// end is ordinary, so each id is warned about once a gap.
void DropOutsideBattle(uint32_t id) {
  OutsideBattle& o = Outside();
  ++o.dropped;
  // insert reports true just for an id not yet in the set. Three stragglers with id 361 in one gap
  // raise dropped by three but log a single warning.
  if (o.warned.insert(id).second) {
    Log::Warning("battle message " + std::to_string(id) + " came with no battle running; dropped (later ones of " +
                 "this id quietly)");
  }
}

/// Files a route whose rule runs only while the client has a battle session.
template <class M>
void Add(BattleClient& client, void (*rule)(BattleClient&, BattleSession&, std::unique_ptr<M>)) {
  // The closure keeps the client by reference, so the client must outlive its routes. The session
  // is fetched for each message and not at filing time, which lets one Install serve successive
  // battles.
  client.AddRoute(M::MessageId, [&client, rule](std::unique_ptr<net::IBattleMessage>& message) {
    BattleSession* session = client.GetSession();
    if (!session) return DropOutsideBattle(M::MessageId);
    // A battle running ends the gap: the next gap warns again.
    if (OutsideBattle& o = Outside(); !o.warned.empty()) o.warned.clear();
    // If the message is not an M, the rule is skipped and the message remains with the caller.
    if (auto typed = Take<M>(message)) rule(client, *session, std::move(typed));
  });
}

// ---- the rules ----

void OnPlacement(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage361> m) {
  // Field 4 is optional and must be tested before its kind is read. A kind-8 object gets a command
  // built from the id and field 2 alone; an absent field or another kind sends the whole message
  // on as a relay.
  if (m->Data.Field4 && KindOf(*m->Data.Field4) == 8) {
    session.SubmitRemote(
        KindEightObjectCommand::Get()->Init(ecs::PackedId(m->Data.Field4->value), m->Data.Field2.Value()));
    return;
  }
  Submit<PlacementRelayCommand>(&session, std::move(m));
}

void OnObjectNotice(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage363> m) {
  const uint32_t kind = KindOf(m->Data.ObjectId);
  if (IsKind(kind, 16, 25)) {
    Submit<CarriedObjectCommand>(&session, std::move(m));
  } else if (IsKind(kind, 28, 38)) {
    // A notice that the object is gone makes nothing; the id list is not what says so.
    if (!m->Data.Field5.value) return;
    // Kinds 28 and 38 are rewritten as a message 620, so they end in the same command as a 620
    // that arrives by itself. Field 2 then carries a value that depends on the kind, and the
    // original notice is freed on return.
    auto spawn = std::make_unique<net::BattleMessage620>();
    spawn->Data.ObjectId = m->Data.ObjectId;
    spawn->Data.Field2.SetValue(kind == 28 ? MessageRoutes::kSpawnValueKind28 : MessageRoutes::kSpawnValueKind38);
    spawn->Data.Field3 = m->Data.Field6;
    Submit<PhysicsObjectSpawnCommand>(&session, std::move(spawn));
  } else {
    Submit<OwnedObjectCommand>(&session, std::move(m));
  }
}

void OnAttach(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage365> m) {
  // A kind-8 notice is not dropped at this point; it still passes through the session as a command
  // of its own class.
  if (KindOf(m->Data.Field2) == 8) {
    Submit<IgnoredCommandE>(&session, std::move(m));
  } else {
    Submit<AttachKeyObjectCommand>(&session, std::move(m));
  }
}

void OnRelease(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage367> m) {
  // Kinds outside this list fall through to the equipment command without a log line, so a new
  // kind has to be added here if it belongs with the first group.
  if (IsKind(KindOf(m->Data.Field2), 7, 8, 14, 24, 28, 29)) {
    Submit<LocalItemReleaseCommand>(&session, std::move(m));
  } else {
    Submit<EquipmentReleaseCommand>(&session, std::move(m));
  }
}

void OnRemove(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage368> m) {
  const ecs::PackedId id(m->Data.Field1.value);
  const uint32_t kind = KindOf(id.value);
  const int32_t mode = m->Data.Field2;
  const int32_t index = m->Data.Field3.Value();
  // Mode 5 is settled first and overrides the kind table below. A kind-18 object in mode 5 becomes
  // a KindObjectRemoveCommand and never reaches the switch that throws on unknown modes. Kinds 28,
  // 34 and 38 are sent with index 0 here, whatever field 3 holds.
  if (mode == 5) {
    if (IsKind(kind, 16, 25)) {
      Submit<ObjectPickupCommand>(&session, std::move(m));
    } else if (IsKind(kind, 28, 34, 38)) {
      SubmitPair<EntityListenerCommandB>(&session, id, 0);
    } else {
      Submit<KindObjectRemoveCommand>(&session, std::move(m));
    }
    return;
  }
  if (IsKind(kind, 7, 8, 14, 24, 29, 33, 35, 37)) {
    Submit<ObjectRemoveCommand>(&session, std::move(m));
  } else if (IsKind(kind, 16, 25)) {
    Submit<ObjectPickupCommand>(&session, std::move(m));
  } else if (IsKind(kind, 17, 26, 27, 30, 31, 32)) {
    Submit<EntityTakenCommand>(&session, std::move(m));
  } else if (kind == 18) {
    switch (mode) {
      case 1: Submit<ThrownObjectDisposeCommand>(&session, std::move(m)); break;
      case 2: Submit<ThrownObjectDiscardCommand>(&session, std::move(m)); break;
      case 3: Submit<ThrownObjectReleaseCommand>(&session, std::move(m)); break;
      // A recognised mode with nothing to submit; without this case it would fall into the default
      // and throw.
      case 4: break;
      default:
        // The router logs the failure and drops the message; nothing is removed.
        throw std::invalid_argument("removal of thrown object " + std::to_string(id.value) + " in unknown mode " +
                                    std::to_string(mode) + "; nothing removed");
    }
  } else if (IsKind(kind, 28, 38)) {
    // Mode 1 selects listener command A and every other mode B, both with the index from field 3.
    if (mode == 1) {
      SubmitPair<EntityListenerCommandA>(&session, id, index);
    } else {
      SubmitPair<EntityListenerCommandB>(&session, id, index);
    }
  } else if (kind == 34 && mode == 1) {
    // Kind 34 reacts to mode 1 here and to mode 5 above. In other modes, and for kinds no branch
    // lists, the message ends without a command or a log line.
    SubmitPair<EntityListenerCommandA>(&session, id, index);
  }
}

// The server's event for an object's entity: its listeners hear the first event on the timeline.
void OnEntityEvent(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage666> m) {
  const ecs::IdIndexPair key(ecs::PackedId(m->Data.Field1.value), 0);
  session.SubmitRemote(EntityListenerCommandA::Get()->Init(key));
}

void OnLaunchResult(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage168> m) {
  if (m->Data.Field2 == 1) {
    Submit<RemoteIdPartsCommand>(&session, std::move(m));
  } else {
    Submit<ItemLaunchResultCommand>(&session, std::move(m));
  }
}

void OnKeyedObject(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage375> m) {
  if (IsKind(KindOf(m->Data.Field3), 16, 25)) {
    Submit<KeyedObjectLinkCommand>(&session, std::move(m));
  } else {
    Submit<KeyedObjectResultCommand>(&session, std::move(m));
  }
}

void OnVolumeValue(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage376> m) {
  // Both optional fields must be present before they are dereferenced. When field 1 is not 1 or
  // either is absent, volume and key stay 0 and are not used, but the command is still submitted.
  const bool read = m->Data.Field1 == 1 && m->Data.Field2 && m->Data.Field3;
  const uint32_t volume = read ? m->Data.Field2->Value() : 0;
  const uint32_t key = read ? m->Data.Field3->Value() : 0;
  // Init takes the message away, so volume and key had to be copied out beforehand. The shared
  // Submit does not fit because the extra value is set between Init and submission.
  VolumeValueCommand* command = VolumeValueCommand::Get()->Init(std::move(m));
  // The value before the message, which a replay puts back; without its region volume there is none.
  if (read && RegionValues()) command->SetExtra(RegionValues()(volume, key));
  session.SubmitRemote(command);
}

void OnDisable(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage435> m) {
  const ecs::PackedId id(m->Data.Field1.value);
  // The cast gives null both for a missing object and for one that is not stoppable. Otherwise the
  // object stops at once, ahead of the command, except during a replay; the command is submitted
  // in each case.
  if (auto* stoppable = dynamic_cast<IStoppable*>(world::GameMain::GetInstance().FindObject(id))) {
    if (!session.IsReplaying()) stoppable->Stop();
  }
  Submit<ThrownObjectDisableCommand>(&session, std::move(m));
}

void OnLaunch(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage437> m) {
  // Init is lent a reference here and not given the message, which is freed as soon as this rule
  // returns.
  session.SubmitRemote(ThrownObjectLaunchCommand::Get()->Init(*m));
}

void OnKilled(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage51> m) {
  // Must come before Submit, since m is null once moved. Without a context the counts are skipped
  // and the command still goes out.
  if (BattleContext* context = session.GetContext()) context->UpdateAliveCounts(m->Data.Field1.Value());
  Submit<PlayerKilledCommand>(&session, std::move(m));
}

void OnNameHint(BattleClient&, BattleSession& session, std::unique_ptr<net::BattleMessage1196> m) {
  // Add has already ensured that the client holds a session, but the hint looks its player up in
  // the active battle's session, so that one is tested too.
  if (!ActiveBattle::GetSession()) return;
  // In this state the hint is discarded, not queued for later.
  if (BattleInfo::GetInstance().GetState() == MessageRoutes::kHintsHeldState) return;
  Submit<PlayerNameHintCommandB>(&session, std::move(m));
}

// The round's objective sites go to the controller at once, outside the replay history; the message's
// own command (which does nothing) is not used.
void OnActiveSites(BattleClient&, BattleSession&, std::unique_ptr<net::BattleMessage652> m) {
  // The controller takes plain integers, so the wire wrappers are unpacked first. An empty list is
  // passed on as an empty vector and is not skipped.
  std::vector<uint32_t> ids;
  ids.reserve(static_cast<size_t>(m->Data.Field1.GetCount()));
  for (const net::NetU32& id : m->Data.Field1) ids.push_back(id.value);
  ComponentSingleton<ObjectiveController>::GetInstance()->SetActiveSites(ids);
}

// The feedback value goes to the main game's battle, whichever the client holds.
void OnFeedback(BattleClient&, BattleSession&, std::unique_ptr<net::BattleMessage655> m) {
  // This session may be null even though the client has one; Submit then takes no command and the
  // message is freed.
  Submit<FeedbackValueCommand>(ActiveBattle::GetSession(), std::move(m));
}

template <class C, class M>
void OnInteract(BattleClient&, BattleSession& session, std::unique_ptr<M> m) {
  // The player's replay is ended before the new command is submitted. Field 1 also has to be read
  // before the message is moved.
  session.EndReplayForPlayer(m->Data.Field1.Value());
  Submit<C>(&session, std::move(m));
}

/// The plain route: every message of the id becomes a command of the class.
template <class C, class M>
void Plain(BattleClient&, BattleSession& session, std::unique_ptr<M> m) {
  Submit<C>(&session, std::move(m));
}

template <class C>
void AddPlain(BattleClient& client) {
  using M = std::remove_const_t<std::remove_pointer_t<decltype(std::declval<C>().GetMessage())>>;
  // M is deduced from what the command's GetMessage returns, first without the pointer and then
  // without the pointee's const. The id filed therefore always belongs to the message type the
  // command takes, and a route needs just the class name.
  Add<M>(client, &Plain<C, M>);
}

}  // namespace

// Replaces any earlier source. Passing an empty function turns the lookup off, and volume commands
// then go out with no previous value set.
void MessageRoutes::SetRegionValueSource(RegionValueSource source) { RegionValues() = std::move(source); }

// A running total over all ids, including the messages dropped without a warning.
int MessageRoutes::DroppedOutsideBattle() { return Outside().dropped; }

// Needs no session, so the table can be loaded before a battle starts.
void MessageRoutes::OnAttributeMessage(const net::BattleMessage480& message) {
  world::GameMain::GetInstance().GetAttributeTable().Load(&message);
}

void MessageRoutes::Install(BattleClient& client) {
  // Filed directly and not through Add, which would drop the message and count it when no battle
  // is running. The handler just borrows the message; ownership stays with the caller.
  client.AddRoute(net::BattleMessage480::MessageId, [](std::unique_ptr<net::IBattleMessage>& message) {
    if (auto* attributes = dynamic_cast<net::BattleMessage480*>(message.get())) OnAttributeMessage(*attributes);
  });
  Add<net::BattleMessage361>(client, &OnPlacement);
  Add<net::BattleMessage363>(client, &OnObjectNotice);
  Add<net::BattleMessage365>(client, &OnAttach);
  Add<net::BattleMessage367>(client, &OnRelease);
  Add<net::BattleMessage368>(client, &OnRemove);
  Add<net::BattleMessage666>(client, &OnEntityEvent);
  Add<net::BattleMessage168>(client, &OnLaunchResult);
  Add<net::BattleMessage375>(client, &OnKeyedObject);
  Add<net::BattleMessage376>(client, &OnVolumeValue);
  Add<net::BattleMessage435>(client, &OnDisable);
  Add<net::BattleMessage51>(client, &OnKilled);
  Add<net::BattleMessage1196>(client, &OnNameHint);
  Add<net::BattleMessage655>(client, &OnFeedback);
  Add<net::BattleMessage652>(client, &OnActiveSites);
  // Both message types carry the player in field 1, which the shared rule reads; another message
  // can join only if it has the same layout.
  Add<net::BattleMessage107>(client, &OnInteract<StaticObjectInteractCommand, net::BattleMessage107>);
  Add<net::BattleMessage87>(client, &OnInteract<SceneItemInteractCommand, net::BattleMessage87>);
  // Relays of the other players' actions.
  AddPlain<RemotePoseCommand>(client);
  AddPlain<Message4Command>(client);
  AddPlain<Message6Command>(client);
  AddPlain<Message8Command>(client);
  AddPlain<Message10Command>(client);
  AddPlain<Message12Command>(client);
  AddPlain<Message14Command>(client);
  AddPlain<Message16Command>(client);
  AddPlain<Message18Command>(client);
  AddPlain<Message24Command>(client);
  AddPlain<Message28Command>(client);
  AddPlain<Message30Command>(client);
  AddPlain<Message32Command>(client);
  AddPlain<IgnoredRelay54Command>(client);
  AddPlain<Message64Command>(client);
  AddPlain<Message116Command>(client);
  AddPlain<ShotRelayCommand>(client);
  AddPlain<Message158Command>(client);
  AddPlain<Message161Command>(client);
  AddPlain<Message165Command>(client);
  AddPlain<DisplayItemsCommand>(client);
  AddPlain<Message227Command>(client);
  AddPlain<Message236Command>(client);
  AddPlain<Message237Command>(client);
  AddPlain<Message381Command>(client);
  AddPlain<PlaceableReportCommand>(client);
  AddPlain<RemoteMoveCommand>(client);
  AddPlain<RemoteItemActionCommand>(client);
  AddPlain<RemoteIdValueCommand>(client);
  AddPlain<RemoteActionStateCommand>(client);
  AddPlain<RemoteValueFlagCommand>(client);
  AddPlain<RemoteActiveItemCommand>(client);
  AddPlain<RemoteItemSwitchCommand>(client);
  AddPlain<RemoteValueCommand>(client);
  AddPlain<RemoteSignalCommand>(client);
  AddPlain<RemoteItemLaunchCommand>(client);
  AddPlain<RemoteItemTargetCommand>(client);
  AddPlain<RemoteItemTargetIdCommand>(client);
  AddPlain<RemoteWeaponEventCommand>(client);
  // Player state.
  AddPlain<ItemUseResultCommand>(client);
  AddPlain<ItemConsumedCommand>(client);
  AddPlain<ShotHitsCommand>(client);
  AddPlain<ShotTrailsCommand>(client);
  AddPlain<TargetDisplayCommand>(client);
  AddPlain<TargetDisplayCommandB>(client);
  // Character state.
  AddPlain<CharacterValueEventCommand>(client);
  AddPlain<CharacterFloatCommand>(client);
  AddPlain<LocalPositionQueryCommand>(client);
  AddPlain<ItemTimeWindowCommand>(client);
  AddPlain<ItemTimeWindowCommandB>(client);
  AddPlain<ItemCountCommand>(client);
  AddPlain<CharacterAttributeCommand>(client);
  AddPlain<CharacterFlagCommand>(client);
  // The battle as a whole.
  AddPlain<PlayersAddCommand>(client);
  AddPlain<ShotHitsCommandB>(client);
  AddPlain<StaticPieceHitCommand>(client);
  AddPlain<AgentStateCommand>(client);
  AddPlain<SceneItemClaimCommand>(client);
  AddPlain<SceneItemPoseCommand>(client);
  AddPlain<ContextEventCommand>(client);
  AddPlain<ContextBodyEventCommand>(client);
  AddPlain<IgnoredCommandB>(client);
  AddPlain<IgnoredCommandC>(client);
  AddPlain<IgnoredCommandD>(client);
  // Feedback and name hints.
  AddPlain<FeedbackSetValueCommand>(client);
  // FeedbackValueCommand and PlayerNameHintCommandB are absent from this group because their ids,
  // 655 and 1196, already have rules of their own above.
  AddPlain<FeedbackSelectCommand>(client);
  AddPlain<FeedbackEntryCommand>(client);
  AddPlain<PlayerNameHintCommand>(client);
  AddPlain<VolumeIdListCommand>(client);
  // Zones and switchable devices.
  AddPlain<ZoneActivationCommand>(client);
  AddPlain<ZoneFlagCommand>(client);
  AddPlain<ZoneRecordCommand>(client);
  AddPlain<ZoneFloatCommand>(client);
  AddPlain<ZoneStageCommand>(client);
  AddPlain<SwitchableObjectCommand>(client);
  AddPlain<ContextEventCommandA>(client);
  AddPlain<ContextEventCommandB>(client);
  AddPlain<ObjectTriggerCommand>(client);
  AddPlain<PropHitCommand>(client);
  AddPlain<PropBreakCommand>(client);
  AddPlain<VolumeStateCommand>(client);
  // Rule variants.
  AddPlain<VariantValueCommand>(client);
  AddPlain<VariantSettingCommand>(client);
  AddPlain<VariantOwnerCommand>(client);
  // State events and target values.
  AddPlain<StateEventCommand>(client);
  AddPlain<TargetValueCommand>(client);
  AddPlain<EntityMoveCommand>(client);
  // Scene items and keyed objects.
  AddPlain<ItemTakenCommand>(client);
  AddPlain<SceneItemTakenCommand>(client);
  AddPlain<SceneItemViewCommand>(client);
  AddPlain<OperableStateCommand>(client);
  AddPlain<PlacedItemTriggerCommand>(client);
  AddPlain<KeyedObjectAttachCommand>(client);
  // Thrown and physics objects.
  Add<net::BattleMessage437>(client, &OnLaunch);
  AddPlain<ThrownObjectSpawnCommandA>(client);
  AddPlain<ThrownObjectSpawnCommandB>(client);
  AddPlain<ThrownObjectSpawnCommandC>(client);
  AddPlain<ThrownObjectCreateCommand>(client);
  AddPlain<SceneObjectSpawnCommand>(client);
  AddPlain<ThrownObjectUseCommand>(client);
  AddPlain<ThrownObjectLandCommand>(client);
  AddPlain<ThrownObjectMoveCommand>(client);
  AddPlain<ThrownObjectMoveCommandB>(client);
  AddPlain<PhysicsObjectSyncCommand>(client);
  AddPlain<PhysicsObjectSyncCommandB>(client);
  AddPlain<PhysicsObjectSyncCommandC>(client);
  AddPlain<PhysicsObjectSyncCommandD>(client);
  AddPlain<ThrownObjectEndCommand>(client);
  AddPlain<ThrownObjectRemoveCommand>(client);
  // Scene objects.
  AddPlain<ObjectImpactCommand>(client);
  AddPlain<SceneObjectStateCommand>(client);
  AddPlain<ThrownObjectSpawnCommand>(client);
  AddPlain<PieceHitCommand>(client);
  // Serves messages 620 from the server; OnObjectNotice submits the same command for kinds 28 and
  // 38.
  AddPlain<PhysicsObjectSpawnCommand>(client);
  // Timed effects.
  AddPlain<TimedEffectStartCommand>(client);
  AddPlain<TimedEffectStartCommandB>(client);
  AddPlain<TimedEffectSwapCommand>(client);
  AddPlain<TimedEffectStopCommand>(client);
}

}  // namespace kestrel::battle::routing

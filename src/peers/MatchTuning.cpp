/*
 * Makes the tuning messages for a battle's start and end, and looks up by message id why a kind is
 * not sent. Push builds one message of a given type and writes the value into the field ValueField
 * picks; AtStart and AtEnd gather such messages into a list for the caller. WhyNotSent searches
 * kUnsent, a constant table sorted by id. No state is kept, so calls may come in any order. The
 * pushes and the table are written separately, so a kind added to one has to be taken out of the
 * other by hand.
 */
#include "peers/MatchTuning.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"

namespace kestrel::peers {

namespace {

// Finds the field that carries the one value, whichever of the two names the message gives it. The
// choice falls at compile time, per message type: a type with both gets Value, and one with
// neither fails to compile at Field1. The return type is auto&, so the caller writes into the
// message itself.
template <class M>
auto& ValueField(M& m) {
  // The test works because m depends on M: a missing Data.Value makes the condition false instead
  // of an error, and the branch not taken is never instantiated.
  if constexpr (requires { m.Data.Value; }) {
    return m.Data.Value;
  } else {
    return m.Data.Field1;
  }
}

// The caller names only the message type, as V is deduced from the argument. Each call allocates a
// new message and hands it on as a pointer to the common interface.
template <class M, class V>
std::shared_ptr<net::IBattleMessage> Push(V value) {
  auto m = std::make_shared<M>();
  // Has to be a reference: with plain auto the value would go into a copy and the message would
  // leave with its default.
  auto& field = ValueField(*m);
  // Converts to the field's own type, so the argument's type need not match: the 3u for 1000055
  // becomes whatever that field holds. The cast is explicit, so a fraction given to an integer
  // field is cut without a warning; the value has to come in the field's unit already.
  field.value = static_cast<std::remove_reference_t<decltype(field.value)>>(value);
  return m;
}

// The fixed-point pushes carry ten-thousandths.
constexpr uint32_t Fixed(double value) { return static_cast<uint32_t>(value * 10000.0 + 0.5); }

// Why the match sends a kind the router takes nowhere.
constexpr std::string_view kActivatable = "another player switching on an item module: the sample loadouts hold no activatable item";
// The texts are shared by rows of kUnsent, this one by 54, 56 and 369, so new wording shows for
// each row that names it.
constexpr std::string_view kRecordedOnly = "the client only keeps it in its history: no act of the sample match stands behind it";
constexpr std::string_view kIgnored = "the client takes it and does nothing: no act of the sample match stands behind it";
// Numbers inside the texts, such as 157 here, are plain words to the program: nothing checks them
// against the table or the message types, so they have to be kept right by hand.
constexpr std::string_view kSignal =
    "the relay of another client's signal, 157, which carries no data: no game event is given that sends it, and the client sends none";
constexpr std::string_view kFreeObject = "a free physics object's motion from its owner: the sample loadouts make none, the grenade flies by itself";
constexpr std::string_view kValueEvent = "a character's value event: no rule of the sample mode raises one, and the client's characters take none";
constexpr std::string_view kSwitchable = "a switchable device's trigger: the sample map has no switchable device";
constexpr std::string_view kTrails = "a shooter's shot trails: the sample rifle's shots are relayed whole, 156";
constexpr std::string_view kZone = "a zone's activation, flag or value: the sample map and mode have no zone, and a barricade slot sets its own progress from its stage";
constexpr std::string_view kShowTarget = "a player showing its items to a target, for the spectate view: nobody spectates in the sample match";
constexpr std::string_view kHandsBack = "the local player's hands sent back to its slot's item: the server never takes the bot's item away";
// Adjacent literals are joined exactly as they stand, so the space that ends the first piece is
// what keeps its last word apart from the next piece's first. The other split texts rely on the
// same.
constexpr std::string_view kVariant =
    "a rule variant's value, owner or setting: the two-sided mode has no rule variant, and the objective points' "
    "mode of every second match sends its point's owner only once it is taken";
constexpr std::string_view kContextEvent = "an event the client only raises on the battle context, where nothing of the sample match listens";
constexpr std::string_view kOldThrow = "a thrown object made in the spawn form: the match answers throws with the create and flight messages";
constexpr std::string_view kMount = "another player's mount-point install, its pose, launch or retrieve: the peer's players install nothing, and the client's own installs are not relayed back to it";
constexpr std::string_view kPlacedItem = "a placed item taken or given back: the sample loadouts place no item";
constexpr std::string_view kAttachPlaced = "another player attaching a placed object: the peer's players place their charges where they stand, on no object";
// A text can name a single match as the exception. WhyNotSent takes only the id and knows nothing
// of the match being played, so row 462 gives this same text in the match with character 7950 too.
constexpr std::string_view kServerObject = "a physics object of a kind the server makes: only in the two-sided device kit's match, character 7950, does an opponent have the server's area device out";
// 28 and 38 are kinds of objects here, not message ids: the table's row 38 is another matter and
// carries kValueEvent. The 363 is a message id, that of the notice DeviceOut builds.
constexpr std::string_view kRowObject =
    "a physics object of a row, the kinds 28 and 38: the peer announces the laid wire by its object notice, 363, "
    "which the client turns into this message itself";
constexpr std::string_view kFeedbackEntry =
    "the round's objective sites, the site holding the device or a site's state: only the objective character's "
    "match, character 8400, plays the objective mode on the map's objective sites";
constexpr std::string_view kFeedbackAnswer = "the answer to the client's own objective value request, 653, which the bot never sends";
constexpr std::string_view kOperable =
    "the objective device's state: only the objective character's match, character 8400, has its device phase";
constexpr std::string_view kImpact = "an entity running into an object: nothing of the sample match moves into one";
constexpr std::string_view kWorldState = "the states of world-state objects: the sample map has none";
constexpr std::string_view kBulkObjects = "the objects a late client lacks, in one list: the client is there from the start and takes each placement";
constexpr std::string_view kCarriedList =
    "the objects the characters carry, in one list for a client that joins late: the client is there from the start";
constexpr std::string_view kObjectValues = "placed objects' values: the sample supply box and grenade carry none";
constexpr std::string_view kPartRemovals = "part entities leaving the battle: the sample map's objects have no part entities";
constexpr std::string_view kProp = "a list of destructible props' breaks: the map's camera breaks alone, 103, and its barrels break by piece hits, 72";
constexpr std::string_view kLaunchResult = "a launch result for a mount or sensor item: the server takes the client's mount-point installs without one";
constexpr std::string_view kPickUp = "a thrown object's flight end that lets it be picked up: the sample grenade is not picked up";
constexpr std::string_view kOtherThrow = "a throw's spawn or answer in another throw family's form: the sample grenade uses the create and flight forms";
constexpr std::string_view kPlacedPose = "a placed object's pose without velocity: the peer's players place nothing that moves";
constexpr std::string_view kPlacedTrigger = "a placed item's trigger: no placed object of the sample loadouts is triggered";
constexpr std::string_view kServerFlag = "a character's server flag, with its hint for the local player: raised once a match, 3 s into the first round's play";
constexpr std::string_view kKeyed = "a keyed object's hand-over or link, the kinds 16 and 25: the sample loadouts carry none";
constexpr std::string_view kKeyedResult =
    "a keyed object's link, the kinds 16 and 25, or a granted use: the sample loadouts carry no keyed object, and "
    "only the supply character's match, character 5200, uses its supply pack where it lies";
constexpr std::string_view kTargetValue = "a target's value: the sample mode has no target that takes one";
constexpr std::string_view kItemObjectValue = "a value for another player's item object: the sample items own no object that takes one";
constexpr std::string_view kSwitchOff = "the local player's own thrown object switched off: the sample grenade is never switched off";
constexpr std::string_view kPlayerValue = "a per-player value for the value table or the player's agent: no rule of the sample mode sets one, and no part of the client reads it back";
constexpr std::string_view kServerFloat = "a character's server-driven value: no rule of the sample mode drives one, and the client's characters give no target for it";
constexpr std::string_view kEntityMove =
    "a scene entity moved by the server: only the laid wire of the shield kit's match, character 2000, is moved, to where "
    "the server holds it";
constexpr std::string_view kEntityEvent = "an event for a part entity's listeners: the sample map's objects have no part entities";
constexpr std::string_view kDiagnostic = "a server's diagnostic, logged as an error: the match has no fault to report";
constexpr std::string_view kPositionQuery = "the local player's position query switched: no scene object of the sample map asks for it";
constexpr std::string_view kItemWindow = "a use window for one of the local player's item rows: only the second-hand gun's match times one";
constexpr std::string_view kOperableAmmo = "a mounted weapon's ammunition: the server keeps no count of the map gun's rounds, the client's own magazine runs them";
constexpr std::string_view kTimedLaunch =
    "a thrown object's launch with its remaining time: the sample grenade's fuse runs from the throw, and only in the "
    "lobby's match and the zone kit's match does an opponent launch its zone charge so";
constexpr std::string_view kFocus =
    "a battle object's attribute values, the scoreboard's focus mark: the sample mode names no rule that marks a player";
constexpr std::string_view kKeyedState = "keyed-state objects' states: the sample map has none";
constexpr std::string_view kStagedState = "staged-state objects' states: the sample map has none";
constexpr std::string_view kRestingPoses = "the poses of resting thrown objects: the peer's grenades rest only briefly after their landing, 184, and its straight projectile stops by its state, 130";
constexpr std::string_view kTimer = "an object's timer: no placed object of the sample match has one";
constexpr std::string_view kSecondHint = "the second name hint: no rule says when a server names a player with it rather than with the first, 386, which the match sends for every player";
constexpr std::string_view kDrone = "a notice for the local player's drone, its remote view ready or a countdown: only in the remote-view drone kit's match, character 8000, does the server keep a car left out for its remote view";
constexpr std::string_view kAnchorDevice = "the local player's drone put out at the map's anchor: only in the remote-view drone kit's match, character 8000, at its second round's play";
constexpr std::string_view kCharge = "an item charge of a character: no sample item charges";
constexpr std::string_view kNoModeItem = "for a local item the sample loadouts do not hold";
constexpr std::string_view kSpeeds = "the sample mode keeps the character speed row's own speeds";
constexpr std::string_view kUnreadSetting = "no setting of the client reads this value";
constexpr std::string_view kDisplay = "the sample mode keeps every character's own display";
constexpr std::string_view kItemReport =
    "the answer to an item report, 139, which the client sends when a drone's remote view opens: only the remote-view "
    "drone kit's match, character 8000, reports the view ready";
constexpr std::string_view kStandQuery = "no scene object of the sample map asks where the local player stands";
constexpr std::string_view kWindow = "the window-entry answer, sent only when the client enters a window from its rope";
constexpr std::string_view kLink = "a link notice the loopback link has no cause for";

// One row of the table. The view owns no text; it points at a string literal, which lasts as long
// as the program, so rows and results can be copied freely.
struct Unsent {
  uint32_t id;
  std::string_view why;
};

// In id order, for the search.
constexpr Unsent kUnsent[] = {
    {32, kActivatable},
    {38, kValueEvent},
    {44, kSwitchable},
    {45, kTrails},
    {47, kZone},
    {54, kRecordedOnly},
    {56, kRecordedOnly},
    {61, kShowTarget},
    {62, kShowTarget},
    {84, kLink},
    {85, kHandsBack},
    {98, kDrone},
    {110, kVariant},
    {112, kVariant},
    {114, kContextEvent},
    {119, kAnchorDevice},
    {120, kVariant},
    {127, kZone},
    {129, kOldThrow},
    {140, kItemReport},
    {158, kSignal},
    {161, kMount},
    {163, kMount},
    {165, kMount},
    {168, kLaunchResult},
    {181, kPickUp},
    {183, kFreeObject},
    {203, kFreeObject},
    {216, kOtherThrow},
    {341, kOtherThrow},
    {343, kFreeObject},
    {345, kPlacedPose},
    {346, kPlacedTrigger},
    {347, kServerFlag},
    {356, kPlacedItem},
    {365, kAttachPlaced},
    {369, kRecordedOnly},
    {373, kKeyed},
    {375, kKeyedResult},
    {378, kTargetValue},
    {405, kItemObjectValue},
    {413, kOperableAmmo},
    {434, kFreeObject},
    {435, kSwitchOff},
    {437, kTimedLaunch},
    {455, kZone},
    {462, kServerObject},
    {466, kIgnored},
    {480, kFocus},
    {492, kPlayerValue},
    {530, kServerFloat},
    {610, kEntityMove},
    {611, kEntityEvent},
    {612, kDiagnostic},
    {620, kRowObject},
    {651, kFeedbackEntry},
    {652, kFeedbackEntry},
    {654, kFeedbackAnswer},
    {656, kPositionQuery},
    {658, kOperable},
    {661, kFeedbackEntry},
    {666, kEntityEvent},
    {681, kItemWindow},
    {682, kItemWindow},
    {690, kImpact},
    {1012, kPlayerValue},
    {1103, kKeyedState},
    {1105, kWorldState},
    {1107, kStagedState},
    {1111, kProp},
    {1115, kRestingPoses},
    {1117, kBulkObjects},
    {1119, kBulkObjects},
    {1121, kCarriedList},
    {1123, kContextEvent},
    {1125, kObjectValues},
    {1128, kTimer},
    {1129, kPartRemovals},
    {1138, kCharge},
    {1141, kNoModeItem},
    {1142, kNoModeItem},
    {1143, kNoModeItem},
    {1144, kWindow},
    {1145, kStandQuery},
    {1196, kSecondHint},
    {1000001, kSpeeds},
    {1000002, kSpeeds},
    {1000003, kSpeeds},
    {1000008, kUnreadSetting},
    {1000009, kUnreadSetting},
    {1000010, kUnreadSetting},
    {1000011, kUnreadSetting},
    {1000012, kDisplay},
    {1000013, kUnreadSetting},
};

// Stops the build when a row is out of order, since the binary search in WhyNotSent could then
// miss ids without any sign. With 47 placed before 45, say, 45 is less than its predecessor and
// the assertion fails. Equal ids pass, and the search would give the first of them.
static_assert(std::is_sorted(std::begin(kUnsent), std::end(kUnsent),
                             [](const Unsent& a, const Unsent& b) { return a.id < b.id; }));

}  // namespace

// Each call makes a fresh set of messages with the same fixed values. Five numbers are given
// twice, as plain floats in 1000035 to 1000041 and as ten-thousandths in 1000050 to 1000054, and a
// change to one form leaves the other as it was.
PeerPlayers::Messages MatchTuning::AtStart() {
  using namespace net;
  // Fixed multiplies by 10000 and adds 0.5 before the cast cuts the fraction, which rounds to the
  // nearest whole: 0.01 gives 100.5 and so 100, and 5000 gives 50000000. It suits values from zero
  // to about 429496, past which the result no longer fits a uint32_t.
  return {
      // The drag sensitivity: horizontal and vertical, each a pair.
      Push<BattleMessage1000004>(1200.0f), Push<BattleMessage1000005>(180.0f), Push<BattleMessage1000006>(540.0f),
      Push<BattleMessage1000007>(120.0f),
      // Aim assist on the head, the two joystick radius factors.
      Push<BattleMessage1000014>(true), Push<BattleMessage1000015>(1.0f), Push<BattleMessage1000016>(1.0f),
      // Aim assist from the hip, through the sight, and its range.
      Push<BattleMessage1000018>(10.0f), Push<BattleMessage1000019>(3.0f), Push<BattleMessage1000020>(10.0f),
      Push<BattleMessage1000021>(3.0f), Push<BattleMessage1000022>(10.0f), Push<BattleMessage1000023>(0.5f),
      // The drag pan: smoothing, mode, the first plan and the second's values.
      Push<BattleMessage1000024>(20.0f), Push<BattleMessage1000032>(0), Push<BattleMessage1000033>(0.5f),
      Push<BattleMessage1000034>(0.5f), Push<BattleMessage1000035>(1.0f), Push<BattleMessage1000036>(0.01f),
      Push<BattleMessage1000037>(0.01f), Push<BattleMessage1000038>(1000.0f), Push<BattleMessage1000041>(5000.0f),
      // The sniper sight's factors, percent.
      Push<BattleMessage1000042>(50.0f), Push<BattleMessage1000043>(50.0f),
      // The drag pan's last values and its history.
      Push<BattleMessage1000044>(3.0f), Push<BattleMessage1000047>(0.01f), Push<BattleMessage1000048>(3.0f),
      Push<BattleMessage1000049>(1.0f), Push<BattleMessage1000050>(Fixed(1.0)), Push<BattleMessage1000051>(Fixed(0.01)),
      Push<BattleMessage1000052>(Fixed(0.01)), Push<BattleMessage1000053>(Fixed(1000)),
      Push<BattleMessage1000054>(Fixed(5000)), Push<BattleMessage1000055>(3u),
      // The one-value group's setting.
      Push<BattleMessage1000031>(1.0f),
  };
}

// Passes the row straight into a list of one message. The class remembers nothing from the start,
// so the caller has to know which row was changed; the number is not checked, and zero goes out
// like any other.
PeerPlayers::Messages MatchTuning::AtEnd(uint32_t weaponRow) {
  return {Push<net::BattleMessage1000026>(weaponRow)};
}

// An empty view means only that the table has no row for the id, so an unknown id gets the same
// answer as a kind that is sent.
std::string_view MatchTuning::WhyNotSent(uint32_t id) {
  // Finds the first row whose id is not below the key. The comparison takes the row first and the
  // key second, the order in which lower_bound calls it.
  const auto* it = std::lower_bound(std::begin(kUnsent), std::end(kUnsent), id,
                                    [](const Unsent& u, uint32_t key) { return u.id < key; });
  // The row found may belong to a larger id, so the ids are compared again: 1000005, which AtStart
  // pushes, lands on row 1000008 and gives the empty view, while 1000012 meets its own row. An id
  // above 1000013 ends past the last row, so the end test has to come before the row is read.
  return it != std::end(kUnsent) && it->id == id ? it->why : std::string_view();
}

}  // namespace kestrel::peers

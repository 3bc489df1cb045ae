#pragma once
// The headless player: each frame it looks at its character (a BotView) and
// sets the engine's input from its plan, the way a person's fingers would
// (the movement axes and their mode keys, the look axes with the cursor
// locked and the same turn as a finger on the look pad, the left mouse
// button for the trigger, the wheel for the sight, fingers on the screen's
// buttons at their positions: the operation panel's for a throw or a
// placement, the loadout slots' for a switch; keys for the rest). It never
// calls the game: whatever reads the engine input turns it into play. The
// times of each step vary by a seeded generator, so one seed gives one input
// sequence. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bot/BotPlan.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "engine/Input.h"
#include "engine/ui/EventSystem.h"

namespace kestrel::bot {

/// What the bot sees of its character in the current frame.
struct BotView {
  /// A live local character to play; without one the bot holds still and waits.
  bool present = false;
  engine::Vector3 position;
  /// Where the character's eyes are (its aim's origin); none when unknown.
  std::optional<engine::Vector3> eyes;
  /// Facing, degrees: yaw about the up axis (0 looks along +z, 90 along +x), pitch up positive.
  float yaw = 0;
  float pitch = 0;
  /// Rounds in the held weapon's magazine; -1 without a weapon in hand.
  int magazine = -1;
  /// The weapon in hand has its sight raised (its aim state).
  bool aiming = false;
  /// The loadout slot in hand: 1, 2, or 0 for another item or none.
  int heldSlot = 0;
  /// The loadout slot the hands are on their way to (a switch the game took): 1, 2, or 0.
  int targetSlot = 0;
  /// The loadout has a placeable device.
  bool hasDevice = false;
  /// The devices the character has placed that are still in the world.
  int placedDevices = 0;
  /// The objects its placing tools (the shield) have put into the world that are still there.
  int placedToolObjects = 0;
  /// Its own thrown devices still in the battle, of a kind its thrown-device items take back, and
  /// where the first of them stands (the point the take-back's reach test measures).
  int thrownDevices = 0;
  std::optional<engine::Vector3> thrownDeviceAt;
  /// The device is in the hands and up (its ready state), so its placement can be confirmed.
  bool deviceReady = false;
  /// The device in the hands shows where it would go: its preview is on the screen (up is enough for
  /// a device without one).
  bool devicePlaceShown = false;
  /// The device is going down (its placement runs).
  bool devicePlacing = false;
  /// The action button shows (the agent offers a request on it).
  bool actionOffered = false;
  /// What the action button shows for a timed operation: its operation id, the caption and the icon
  /// of that operation's row (0 and empty for none, or for a request without an operation).
  int actionOperation = 0;
  std::string actionCaption;
  std::string actionIcon;
  /// The character's motion state (1 standing; 18, 19, 27 and 28 hanging on a rope).
  int motionState = 0;
  /// The stance the character has come to rest in: 1 standing, 3 crouched, 4 lying; 0 while in the air,
  /// vaulting, climbing or hanging on a rope, and where the view does not know it.
  int stance = 0;
  /// The stance the motion state belongs to, the changes between stances included (a change to lying is
  /// lying's, one up from lying standing's or crouching's): 1, 3 or 4; 0 in the air, a vault, a climb or on a rope.
  int stanceGroup = 0;
  /// The battle round's phase: 1 its preparation (the players at their spawns), 2 its play; 0 unknown.
  int roundPhase = 0;
  /// The character is in a stance and not between two (a view that does not say is taken as settled).
  bool settled = true;
  /// The screen offers the opening ahead to vault or climb through.
  bool obstacleInReach = false;
  /// The loadout holds a throwable, a thrown device and a scout drone (their buttons may still be hidden
  /// for a while, as while the hands change items).
  bool hasThrowable = false;
  bool hasLob = false;
  bool hasDrone = false;
  /// The hands hold the drone or are on their way to it: a press of its button took.
  bool droneTaken = false;
  /// The operation panel's buttons on the screen for the loadout's throwable and for its device;
  /// null while the panel shows none.
  engine::Ref<engine::GameObject> throwButton;
  engine::Ref<engine::GameObject> deviceButton;
  /// The operation panel's button of the scout drone; null while the panel shows none.
  engine::Ref<engine::GameObject> droneButton;
  /// The drone is in the hands and up (its ready state): let go, it is put down.
  bool droneReady = false;
  /// The screen looks through a device (a car of the drone) instead of the character's eyes.
  bool droneViewing = false;
  /// The drone's remote-view button is up, and the ticks left of the countdown that keeps it away.
  bool droneRemoteShown = false;
  int droneCountdownTicks = 0;
  /// The drone's cars out in the world, where the first of them stands, and whether its take-back
  /// button is offered.
  int dronesOut = 0;
  std::optional<engine::Vector3> droneCar;
  bool droneTakeBackShown = false;
  /// The screen looks through one of the map's cameras, under the local player's control.
  bool cameraViewing = false;
  /// The operation panel's button of a thrown device (one that goes off where it comes to rest, or a sensor
  /// dart); null while not shown.
  engine::Ref<engine::GameObject> lobButton;
  /// The operation panel's button of the board; null while not shown.
  engine::Ref<engine::GameObject> boardButton;
  /// The operation panel's button of the thrown charge (its trigger once the charge is out); null while not shown.
  engine::Ref<engine::GameObject> chargeButton;
  /// The operation panel's button of the shield; null while not shown. The shield is in the hands and
  /// shows a free place in front (let go, it goes down there), and the shields the character has left.
  engine::Ref<engine::GameObject> shieldButton;
  bool shieldShowsPlace = false;
  int shieldsLeft = 0;
  /// The operation panel's buttons of the primed grenade and of the wall brace; null while not shown.
  engine::Ref<engine::GameObject> primedButton;
  engine::Ref<engine::GameObject> braceButton;
  /// The same for the wire obstacle: its button, the hands aiming it, and the wires left.
  engine::Ref<engine::GameObject> wireButton;
  bool wireShowsPlace = false;
  int wiresLeft = 0;
  /// A placing tool in the hands (the shield, the wire) still runs its placement.
  bool toolPlacing = false;
  /// The thrown item in the hands has left them (past its throw's release moment).
  bool throwReleased = false;
  /// The fire mode the held weapon's trigger enters (1 automatic, 4 single shots, ...); 0 without a weapon.
  int fireMode = 0;
  /// How far the gun's kick has lifted the sight (degrees up), and the downward looks the gun in hand
  /// took into its kick so far (the view did not turn for them).
  float recoil = 0;
  int downwardLooksTaken = 0;
  /// The screen's buttons of loadout slots 1 and 2 (index 0 and 1); null while not shown.
  engine::Ref<engine::GameObject> slotButtons[2];
  /// The battle map on the screen (a tap opens the full map) and the full map's close button; null while
  /// not shown.
  engine::Ref<engine::GameObject> mapButton;
  engine::Ref<engine::GameObject> mapCloseButton;
  /// The full map's floor button of a floor it does not show, and that floor's label; null while not shown.
  engine::Ref<engine::GameObject> mapFloorButton;
  std::string mapFloorLabel;
  /// The control view's quick message button; null while not shown.
  engine::Ref<engine::GameObject> quickMessageButton;
  /// The chest of the nearest living enemy no wall hides; none while nobody is in sight.
  std::optional<engine::Vector3> enemy;
  /// The battle's objective point (the selected one of its scene's points); none in a battle without one.
  std::optional<engine::Vector3> objective;
  /// A player has taken that point.
  bool objectiveTaken = false;
  /// While dead: the spectate panel's buttons to the next and the previous mate; null while not shown.
  engine::Ref<engine::GameObject> spectateNextButton;
  engine::Ref<engine::GameObject> spectatePreviousButton;
  /// The heads-up marker over an objective on the screen (a tap asks the way there); null while none shows.
  engine::Ref<engine::GameObject> objectiveMarker;
  /// The operation panel's button of the quick-use item; null while not shown.
  engine::Ref<engine::GameObject> quickUseButton;
  /// The operation panel's sight switch of a two-sight rifle; null while not shown. The rifle's sight
  /// mode (0 plain, 1 scoped) while it is in hand, -1 otherwise.
  engine::Ref<engine::GameObject> sightButton;
  int sightMode = -1;
  /// The rifle is in its timed switch between the sights (it takes no other switch then).
  bool sightSwitching = false;
  /// The planted charge's operation button, its uses left, and whether the hands hold it up showing a place.
  engine::Ref<engine::GameObject> plantButton;
  bool plantShowsPlace = false;
  int plantsLeft = 0;
  /// A planted charge is down, and the trigger its panel slot shows meanwhile (null while not shown).
  bool plantedDown = false;
  engine::Ref<engine::GameObject> setOffButton;
  /// The supply pack's operation button, its uses left, and whether the hands aim it at a free floor spot.
  engine::Ref<engine::GameObject> supplyButton;
  bool supplyShowsPlace = false;
  int suppliesLeft = 0;
  /// The same for the interceptor.
  engine::Ref<engine::GameObject> interceptorButton;
  bool interceptorShowsPlace = false;
  int interceptorsLeft = 0;
  /// The same for the surface device (put on the free spot in front).
  engine::Ref<engine::GameObject> surfaceButton;
  bool surfaceShowsPlace = false;
  int surfacesLeft = 0;
  /// The action button offers to drop it at the character's feet.
  bool surfaceDropOffered = false;
  /// The same for the two-sided device (set up in front, worked from either side).
  engine::Ref<engine::GameObject> twoSidedButton;
  bool twoSidedShowsPlace = false;
  int twoSidedLeft = 0;
  /// The action button offers to revive a downed mate in reach; a revive is running.
  bool reviveOffered = false;
  bool reviving = false;
  /// The control view's progress button, while it shows (an action's progress runs).
  engine::Ref<engine::GameObject> progressButton;
  /// The action button offers to work the device in hand's reach on the target in front; the work runs.
  bool workOffered = false;
  bool working = false;
  /// The item action button offers to break the board in front; the break runs.
  bool breakOffered = false;
  bool breaking = false;
  /// The extra gun's toggle on the panel, and whether the gun is in the hands.
  engine::Ref<engine::GameObject> extraButton;
  bool extraInHand = false;
  /// The mount device's operation button, its uses left, and whether the hands hold it at a free mount point.
  engine::Ref<engine::GameObject> mountButton;
  bool mountShowsPoint = false;
  int mountsLeft = 0;
  /// The operation panel's button of the weapon swung from its alternate row; null while not shown. Its
  /// swing is under way (between the swing's start and its end).
  engine::Ref<engine::GameObject> swingButton;
  bool swinging = false;
  /// The hands on a mounted gun (its controller operating it), and the gun's rounds in its magazine (-1 off it).
  bool operatingGun = false;
  int gunMagazine = -1;
  /// The control view's action button (the quick action); null while not shown.
  engine::Ref<engine::GameObject> actionButton;
  /// The control view's crouch and prone buttons, while they show.
  engine::Ref<engine::GameObject> crouchButton;
  engine::Ref<engine::GameObject> proneButton;
  /// The control view's reload button, while it shows.
  engine::Ref<engine::GameObject> reloadButton;
  /// The control view's mode panel button, while it shows.
  engine::Ref<engine::GameObject> panelButton;
  /// The control view's mark button, while it shows.
  engine::Ref<engine::GameObject> markButton;
  /// The panel button of a plain item (the contact slot button) and the item's uses left.
  engine::Ref<engine::GameObject> contactButton;
  int contactUsesLeft = -1;  // -1: no plain item's button read this frame
  /// The control view's fire button and its first side fire button, while they show.
  engine::Ref<engine::GameObject> fireButton;
  engine::Ref<engine::GameObject> sideFireButton;
  /// The control view's jump button (shown for the opening ahead), interact button (shown for an edge in
  /// reach) and aim button, while they show.
  engine::Ref<engine::GameObject> jumpButton;
  engine::Ref<engine::GameObject> interactButton;
  engine::Ref<engine::GameObject> aimButton;
  /// The control view's fire area, where a double tap raises the sight with the tap-to-aim setting on.
  engine::Ref<engine::GameObject> fireArea;
  /// The control view's lean buttons, while they show.
  engine::Ref<engine::GameObject> leanLeftButton;
  engine::Ref<engine::GameObject> leanRightButton;
  /// The control view's stick and the run-lock marker above it (out while the stick is pushed far up), the
  /// auto-run button, and whether the screen shows the run locked.
  engine::Ref<engine::GameObject> joystick;
  engine::Ref<engine::GameObject> sprintMarker;
  engine::Ref<engine::GameObject> autoRunButton;
  bool runLocked = false;
};

/// What the bot did so far.
struct BotStats {
  long frames = 0;
  int stepsStarted = 0;
  int stepsSkipped = 0;
  int keyPresses = 0;
  int triggerPulls = 0;
  int buttonPresses = 0;
  /// Placed devices the server took back while a take-back step ran.
  int takenBack = 0;
  /// Frames in the middle of its plan without a live character (it was down): the step waits.
  long framesWaiting = 0;
  /// The scout drone: frames it drove a car, drives with its gun held down, cars it put down, views, leaves.
  long droneFrames = 0;
  int droneShots = 0;
  int dronesPlaced = 0;
  int droneViews = 0;
  int droneLeaves = 0;
  int droneHops = 0;
  int droneOwnKeys = 0;  ///< the character's own crouch, prone and lean keys tapped while driving the drone
  /// Frames of the drive with the character's own sprint key held, and those in which the character ran.
  int droneSprintFrames = 0;
  int droneSprintRunFrames = 0;
  /// The remote-view button pressed, the countdowns it then saw (the most ticks), cars taken back.
  int droneRemotePresses = 0;
  int droneCountdowns = 0;
  int droneCountdownMost = 0;
  int dronesFetched = 0;
  /// The map cameras: taps asking for one, views through one, frames panned, leaves.
  int cameraRequests = 0;
  int cameraViews = 0;
  long cameraFrames = 0;
  int cameraLeaves = 0;
  /// Taps on an objective's marker asking the way there.
  int routesAsked = 0;
  /// While dead, taps on the spectate panel: on to the next mate, and back to the previous one.
  int spectateNext = 0;
  int spectatePrevious = 0;
  /// Glances at the full map during a wait: opened, and closed again.
  int mapOpened = 0;
  int mapClosed = 0;
  /// The floors the bot looked at through the full map's floor buttons, by label.
  std::vector<std::string> mapFloorsTapped;
  /// Quick messages sent: a hold on the button, a drag out of its ring, the release there.
  int quickMessages = 0;
  /// Stance changes its character went through: into a crouch, lying down, and up again to standing.
  int crouched = 0;
  int wentProne = 0;
  int stoodUp = 0;
  /// Of the times it stood up, those straight from lying, without crouching on the way.
  int stoodFromProne = 0;
  /// Stance keys pressed half-way through a change between two stances that set the character off anew.
  int stanceChangedMidway = 0;
  /// Stance changes by their way: from a sprint into a crouch or down to lying, from lying up to a crouch,
  /// from a crouch down to lying.
  int crouchedFromSprint = 0;
  int proneFromSprint = 0;
  int crouchedFromProne = 0;
  int proneFromCrouch = 0;
  /// Changes between two stances the sprint key turned into standing up: on the way down to lying, and on
  /// the way up from lying to a crouch.
  int sprintUpGoingDown = 0;
  int sprintUpGoingToCrouch = 0;
  /// Jumps pressed on the run at an opening in reach, and those of them that took the character off its feet.
  int runningJumps = 0;
  int runningVaults = 0;
  /// Times its character left the ground (a fall), and came down again onto its feet.
  int leftGround = 0;
  /// Of those, straight from a sprint (carried off a ledge).
  int leftGroundSprinting = 0;
  int landed = 0;
  /// Presses the game refused (nothing came of them) and that were pressed again once it could take them.
  int retries = 0;
  /// Steps that could not run when their turn came and were tried again later; each time counts.
  int deferred = 0;
  /// Steps begun again after the character was down or placed anew by a round start.
  int resumed = 0;
  /// Walks to a point that stepped aside round something in the way.
  int detours = 0;
  /// Trigger pulls with the second loadout place's weapon in hand, and its fire mode then.
  int secondWeaponPulls = 0;
  int secondWeaponFireMode = 0;
  /// Frames it pulled the aim down against the kick while the trigger was held, and the downward looks
  /// the gun took into its kick by the last frame it saw.
  int recoilPulls = 0;
  int recoilTaken = 0;
  /// Reloads begun from a partial magazine, and the rounds the last of them began with.
  int partialReloads = 0;
  int partialReloadFrom = -1;
  /// Presses of the board's button, and of the thrown charge's.
  int boardPresses = 0;
  int chargePresses = 0;
  /// Shields put down: let go once the hands showed a free place, and down.
  int shieldsPlaced = 0;
  /// Presses of the primed grenade's button, and of the wall brace's.
  int primedPresses = 0;
  int bracePresses = 0;
  /// Wire obstacles laid.
  int wiresLaid = 0;
  /// Strikes asked for with the control view's action button (a finger on it for a frame), and with the key.
  int strikesByButton = 0;
  int strikesByKey = 0;
  /// Presses of the quick-use item's button.
  int quickUsePresses = 0;
  /// Presses of the alternate-row weapon's button, and the swings the bot saw it make.
  int swingPresses = 0;
  int swingsSeen = 0;
  /// Planted charges the hands put on a wall.
  int chargesPlanted = 0;
  /// Stand steps taken with the control view's buttons: from a crouch (the crouch button), from lying (the prone one).
  int standsByButton = 0;
  int standsFromProneByButton = 0;
  /// Reloads asked for with the control view's reload button, and with the key.
  int reloadsByButton = 0;
  int reloadsByKey = 0;
  /// Presses of the control view's jump, interact and aim buttons.
  int jumpsByButton = 0;
  int interactsByButton = 0;
  /// Turns on the rope, head down or back up.
  int ropeFlips = 0;
  /// Jumps that climbed onto the ledge ahead.
  int obstacleClimbs = 0;
  int aimsByButton = 0;
  int leansByButton = 0;
  /// Double taps on the control view's fire area.
  int aimsByTap = 0;
  /// Walks by a finger on the screen's stick; runs locked by letting go on the run-lock marker, and locks the
  /// auto-run button's tap took off again.
  int stickWalks = 0;
  /// Bursts held on the screen's fire button and on its side fire button, and the rounds they spent.
  int screenFires = 0;
  /// Taps on the control view's mode panel button.
  int panelTaps = 0;
  /// Slides of the finger across a held panel button.
  int buttonDrags = 0;
  /// Taps on the control view's progress button while an action ran.
  int progressTaps = 0;
  int markTaps = 0;
  /// Taps on a plain item's panel button, and the uses they spent.
  int contactTaps = 0;
  int contactUsesSpent = 0;
  int sideFires = 0;
  int screenFireRounds = 0;
  int sideFireRounds = 0;
  int runLocks = 0;
  int runUnlocks = 0;
  /// Presses of the planted charge's trigger, and charges it set off.
  int setOffPresses = 0;
  int chargesSetOff = 0;
  /// Presses of the two-sight rifle's sight switch, and the switches it saw the rifle make to each sight.
  int sightPresses = 0;
  int scopedSwitches = 0;
  int plainSwitches = 0;
  /// Supply packs put down on the floor.
  int suppliesPut = 0;
  /// Interceptors mounted.
  int interceptorsMounted = 0;
  /// Surface devices put down in front.
  int surfacesPut = 0;
  /// Surface devices dropped at the feet.
  int surfacesDropped = 0;
  /// Two-sided devices set up in front.
  int twoSidedPut = 0;
  /// Revives of a downed mate begun, and those that ran their time.
  int revivesBegun = 0;
  int revivesDone = 0;
  int worksBegun = 0;
  int worksDone = 0;
  /// Breaks of a board in front begun with the item action key, and those that ran their time.
  int breaksBegun = 0;
  int breaksDone = 0;
  /// The extra gun taken out into the hands with its panel toggle, and put back.
  int extraTakenOut = 0;
  int extraPutBack = 0;
  /// Devices installed on the map's mount points.
  int devicesMounted = 0;
  /// Mounted guns the hands took (the operate button pressed, then on the gun), and left again.
  int gunsOperated = 0;
  int gunsLeft = 0;
  /// Rounds the mounted guns fired while the hands were on them.
  int gunRoundsFired = 0;
  /// Switches asked for with the sight raised, and those the hands took to the slot.
  int sightUpSwitchPresses = 0;
  int sightUpSwitches = 0;
};

class Bot {
 public:
  /// The engine's look axes times this give the look delta the game reads (degrees).
  static constexpr float kLookAxisScale = 2;
  /// The fastest the bot turns, degrees per second.
  static constexpr float kMaxTurnRate = 360;
  /// A turn is also a drag over the look pad: this many pixels per degree, by this finger.
  static constexpr float kLookPadPixelsPerDegree = 4;
  static constexpr int kLookFinger = 1;
  /// The finger that presses the operation panel's buttons.
  static constexpr int kButtonFinger = 2;
  /// The finger that taps the loadout slot buttons.
  static constexpr int kTapFinger = 3;
  /// The pointer that holds and drags the quick message button.
  static constexpr int kQuickMessageFinger = 4;
  /// The finger on the screen's stick, and how far (screen pixels) it pushes the stick from where it went down.
  static constexpr int kStickFinger = 5;
  static constexpr float kStickReach = 160;

  Bot(BotPlan plan, uint64_t seed);
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  /// One frame of `deltaTime` seconds: reads the view, sets the engine input for this frame.
  void Frame(const BotView& view, float deltaTime);
  /// Releases everything it holds (the end of a battle).
  void ReleaseAll();

  bool Finished() const { return pos_ >= order_.size(); }
  /// How many steps are done (the ones tried again later among them).
  size_t StepIndex() const { return pos_; }
  /// Seconds of battle frames the bot has seen.
  float Clock() const { return clock_; }
  const BotPlan& Plan() const { return plan_; }
  const BotStats& Stats() const { return stats_; }

 private:
  void Play(const BotView& view, float deltaTime);
  /// The shield step: its button held until the hands show a free place, let go there, done once it is down.
  bool PlaceShield(const BotView& view);
  /// The wire step: the same as the shield's, with the wire obstacle's button.
  bool LayWire(const BotView& view);
  /// The set-off step: a finger on the planted charge's trigger while it shows; done once the charge is off.
  bool SetOffPlanted(const BotView& view);
  bool HoldUntilDown(const BotView& view, const engine::Ref<engine::GameObject>& button, bool showsPlace, int left,
                     int& counter, const char* name);
  /// The operate and leave steps: the action button held while it offers the gun's operation, done once the
  /// hands are on the gun (operate) or off it (leave).
  bool UseGun(const BotView& view, bool operate);
  void ApplyLook();
  void StartStep(const BotView& view);
  /// Runs the current step; true when it is done.
  bool RunStep(const BotView& view, float deltaTime);
  float Jittered(float seconds);
  double NextUnit();  // [0, 1)
  void Look(float yawDegrees, float pitchDegrees);
  /// Turns towards the point from the eyes; true once within the tolerance (degrees).
  bool TurnTowards(const BotView& view, const engine::Vector3& at, float tolerance, float deltaTime, float eyes = 0);
  void Press(int key);
  void Hold(int key, bool down);
  void Trigger(bool down);
  /// The step's trigger: the mouse button or a finger on the screen's fire button the step names.
  void Pull(const BotView& view, const BotStep& s, bool down);
  /// A finger on an operation button at its place on the screen: down (once per step) and up after the
  /// step's hold; the up over the pressed button is its click.
  void PressButton(const engine::Ref<engine::GameObject>& button);
  void LiftButton();
  /// A walk step's finger on the screen's stick (see WalkBy); false while the screen shows no stick.
  bool WalkByStick(const BotView& view, const BotStep& step);
  /// The stick's finger lifted, and a locked run taken off with the auto-run button.
  void LetGoOfStick();
  /// Whether a finger at the button's place on the screen finds it; a view shown without its layout
  /// has none, and its buttons then get their events by name (logged once).
  bool FindsByPosition(const engine::Ref<engine::GameObject>& button);
  /// A finger down on the button this frame and up the next: a click.
  void TapButton(const engine::Ref<engine::GameObject>& button);
  void FingerDown(int finger, engine::Vector2 at);
  void FingerMove(int finger, engine::Vector2 to);
  void FingerUp(int finger);
  /// This frame's fingers to the engine input; then ended fingers go and the others rest.
  void PublishTouches();
  /// Presses the button for the step's hold; a missing button puts the step off when the loadout has the
  /// item (`has`: the button may show later), else skips it (logged once).
  bool HoldButton(const engine::Ref<engine::GameObject>& button, const char* what, bool has = false);
  /// The device's button held until the device is up and shows its place (at least the step's hold),
  /// then let go; a place refused without going down is pressed again while the step lasts. The step
  /// ends once the server shows the new object.
  bool Place(const BotView& view);
  /// The use key at a placed device in view: held for the step's hold, then the step waits for the
  /// server to take one back.
  bool TakeBack(const BotView& view, float deltaTime);
  bool ThrowRope(const BotView& view);
  /// The drone's button held until it is up, then let go; once the view is through the car, the stick
  /// for the step's drive, then the leave key; done when the view is the character's again.
  bool FlyDrone(const BotView& view, float deltaTime);
  /// The remote-view key once the drone's button shows; done when the server's countdown keeps it away.
  bool OpenRemoteView(const BotView& view);
  /// Walks to the drone's car out, looking at it, and taps the take-back key while its button shows; done
  /// once the car is back in the kit.
  bool FetchDrone(const BotView& view, float deltaTime);
  bool WatchCamera(const BotView& view, float deltaTime);
  bool EnterWindow(const BotView& view);
  /// On the rope, the stance key; done once the character hangs the other way up.
  bool FlipOnRope(const BotView& view);
  /// The thrown device's button, once the panel shows it again after a change of the hands.
  bool Lob(const BotView& view);
  /// The stances a view rests in.
  static constexpr int kStanding = 1, kCrouched = 3, kLying = 4;
  /// The stance keys towards the `target` stance: pressed at rest (none when already there), pressed again
  /// when nothing came of it; done once resting in it.
  bool TakeStance(const BotView& view, int target);
  void CountStanceWay(int motion);
  /// A stance step pressed on the run: sprints forward until the character runs; true once it may press.
  bool SprintForStance(const BotView& view);
  /// The jump step pressed on the run at the opening ahead.
  bool RunningJump(const BotView& view);
  /// The reload step's press: the screen's reload button, or the key.
  void PressReload(const BotView& view);
  /// The press that takes the character from its stance towards `target`.
  void PressStance(const BotView& view, int target);
  /// After a let-go of a press the hands never took: the button pressed again once the character is at
  /// rest and the button shows. True when it pressed.
  bool RefusedPressAgain(const BotView& view, const engine::Ref<engine::GameObject>& button, const char* what);
  /// Lets go of every key, button and the trigger a step holds.
  void LetGoOfStep();
  void DeviceFire(bool down);
  /// The running step waits for a round that has begun (or for one in a battle without rounds).
  bool RoundWaitMet(const BotView& view) const;
  /// A finger on a panel button for the step's hold, once the panel shows it (a moment's patience).
  bool SwitchSight(const BotView& view);
  bool HoldPanelButton(const BotView& view, const engine::Ref<engine::GameObject>& button, const char* what,
                       bool has = false);
  float lobShownAt_ = -1;
  /// Once a bot, while a step waits (a reload): a tap on the map, a look, a tap on its close button;
  /// `ending` closes an open map at once.
  void GlanceAtMap(const BotView& view, bool ending);
  /// A walk to a point that comes no nearer steps aside for a moment (`distance`: how far it still is).
  engine::Vector2 AroundWhatBlocks(float distance, engine::Vector2 stick);
  float checkAt_ = 0, checkDistance_ = 0, sideUntil_ = -1;
  bool sideLeft_ = false;
  /// The stick that walks the character towards a ground point (x, z).
  engine::Vector2 StickTowards(const BotView& view, const engine::Vector2& to) const;
  /// To the objective point, then standing there until it is taken.
  bool TakeObjective(const BotView& view, float deltaTime);

  /// Ends the current step: done, or put off (`later`) to be tried again after the next step.
  void EndStep(bool later);
  /// Whether the step, at its time's end, did not get to do its act and may do it later.
  bool CouldNotRun(const BotView& view) const;
  /// A step that cannot run now: tried again after the next one, a few times; skipped after that.
  /// True when it was put off.
  bool Defer(const std::string& why);
  /// Back after being down or placed anew: the step begins again, from the latest walk to a point
  /// before it, since what it does depends on where the character stands.
  void Resume(const BotView& view);

  /// A step's own state while it runs; a step that runs along keeps its copy, swapped in whole for its frame
  /// (a field added here goes with it).
  struct StepState {
    size_t index = 0;
    float elapsed = 0;
    float duration = 0;
    bool pressed = false;
    int startMagazine = -1;
    /// An aim step's double tap on the screen's fire area: 1 after the first tap, 2 after the frame between
    /// the taps, 3 after the second.
    int sightTaps = 0;
    float burst = 0;
    float pause = 0;
    int burstsLeft = 0;
    /// An aim at the enemy that the fire steps after it keep following.
    bool followEnemy = false;
  };
  void SwapStepState(StepState& other);
  /// Whether the running step, one that runs along, has its first press in and may let the plan go on.
  bool HandsOverAlong(const BotView& view) const;
  /// The step that runs beside the plan's current one, for a frame; it ends once done or out of its time.
  void RunAlong(const BotView& view, float deltaTime);
  /// Ends the step beside the plan, if any, saying why.
  void EndAlong(const char* why);
  std::optional<StepState> along_;
  /// Whether the step beside the plan is a fire (its trigger outlives the plan's steps).
  bool AlongFires() const;
  /// Whether it keeps the hands (a fire, a reload): the plan's next step that needs them waits for its end.
  bool AlongHoldsHands() const;
  static bool NeedsHands(StepKind kind);

  BotPlan plan_;
  uint64_t state_;
  /// The plan's steps in the order they run; a put-off step comes again later in it.
  std::vector<size_t> order_;
  size_t pos_ = 0;
  /// The running step's own state (its place in the plan, its time, its presses).
  StepState step_;
  std::map<size_t, int> tries_;  ///< by place in the plan: how often the step was put off
  static constexpr int kMostDeferrals = 3;
  float clock_ = 0;
  bool away_ = false;  ///< the character was not there (down) since the step began
  int lastPhase_ = 0;  ///< the round phase of the last frame with a character
  int roundsBegun_ = 0;  ///< rounds begun since the plan's first frame with a character
  /// A key press of the step (the stance keys, the jump): when, in what motion, in which stance.
  float keyAt_ = 0;
  int keyMotion_ = 0;
  int startStance_ = 0;
  bool midwayPress_ = false;
  bool leftStance_ = false;
  /// How long a press may show no effect before it counts as refused, and the pause before the next.
  static constexpr float kPressAnswerSeconds = 0.3f;
  /// How long a held button may show nothing of the hands taking its item before the press counts as refused.
  static constexpr float kRefusedAfterSeconds = 0.4f;
  /// The drone's and the thrown device's press: when it was made and whether the hands took it.
  bool pressTook_ = false;
  float liftedAt_ = -1;
  bool deferNow_ = false;  ///< the running step put itself off
  bool started_ = false;
  /// The two-sight rifle's mode when it was last in hand; -1 before that.
  int lastSightMode_ = -1;
  /// The alternate-row weapon was mid-swing in the last frame.
  bool lastSwinging_ = false;
  /// The sight's lift by the kick in the last frame: a person pulls down while it climbs.
  float lastRecoil_ = 0;
  /// The mounted gun's magazine the frame before (-1 off a gun).
  int lastGunMagazine_ = -1;
  /// The share of the climb seen that the pull against the kick takes back, and its most per frame (degrees).
  static constexpr float kRecoilPull = 0.5f;
  static constexpr float kMostRecoilPull = 2.0f;
  float hold_ = 0;
  /// The step's finger has slid across its held button.
  bool dragged_ = false;
  /// The step has tapped the control view's progress button.
  bool progressTapped_ = false;
  int startPlaced_ = 0;
  std::optional<float> tookBackPressAt_;
  /// The place step's press (step time) and whether its device was seen going down since.
  float placePressAt_ = 0;
  float placeLetGoAt_ = 0;
  long placeLetGoFrame_ = 0;
  bool placeWentDown_ = false;
  /// How long a let-go device may stay up before the let-go counts as lost.
  static constexpr float kPlaceAnswerSeconds = 0.3f;
  static constexpr long kPlaceAnswerFrames = 9;
  /// The drone step: the button let go, how long the view has been through the car, the leave key pressed.
  bool droneLetGo_ = false;
  float droneDriven_ = 0;
  bool droneViewed_ = false;
  bool droneLeft_ = false;
  /// The fetch step: when the take-back key was last tapped.
  float fetchTappedAt_ = -1;
  /// The camera step: the screen looked through a camera, seconds panned, and the leave pressed.
  bool cameraViewed_ = false;
  float cameraPanned_ = 0;
  bool cameraLeft_ = false;
  bool routeAsked_ = false;
  /// The spectate panel's flip while dead: 0 none yet, 1 on to the next mate, 2 back again; and when.
  int spectateFlip_ = 0;
  float spectateFlipAt_ = 0;
  void FlipThroughMates(const BotView& view);
  /// The drone's gun held down this flight.
  bool droneFired_ = false;
  bool droneHopped_ = false;
  bool droneRehopped_ = false;
  bool droneDucked_ = false, droneLay_ = false, droneTilted_ = false;
  LeanSide lean_ = LeanSide::None;
  int lastMotion_ = 0;  ///< the last stance seen (1, 3 or 4), 0 before the first
  int lastRawMotion_ = 0;  ///< the last motion state seen, the transitions included
  void CountStance(int motion);
  BotStats stats_;
  engine::Vector2 look_;  // this frame's turn, degrees (yaw, pitch)
  bool touching_ = false;
  engine::Vector2 touchAt_;
  std::map<int, engine::Touch> touches_;  // by finger
  bool touchesShown_ = false;
  bool tapDown_ = false;
  /// The stick's finger: down (where), moved onto the run-lock marker, let go there; the run seen locked (with
  /// the auto-run button that takes it off), and an unlocking tap waiting to show.
  bool stickDown_ = false;
  engine::Vector2 stickAt_;
  bool stickOnMarker_ = false;
  bool stickLetGo_ = false;
  bool runLocked_ = false;
  engine::Ref<engine::GameObject> autoRunButton_;
  bool unlockShown_ = false;
  std::vector<int> taps_;  // pressed last frame, released this one
  std::set<int> held_;
  /// The map look tapped a floor button already.
  bool floorTapped_ = false;
  bool trigger_ = false;
  bool deviceFire_ = false;  // the middle button, held for a driven device's gun
  /// A finger holds a fire button of the screen, and the magazine it last saw meanwhile.
  bool screenTrigger_ = false;
  int screenFireMagazine_ = -1;
  int triggerButton_ = 0;
  bool aimed_ = false;
  engine::Ref<engine::GameObject> pressedButton_;
  engine::PointerEventData buttonPointer_;
  bool byName_ = false;
  bool keyed_ = false;
  /// The switch step's tap went in with the sight up.
  bool sightUpPress_ = false;
  /// The map glance: 0 not yet, 1 the full map is open, 2 done; opened at this step time, for this long.
  int mapGlance_ = 0;
  float glanceAt_ = 0;
  static constexpr float kGlanceAfter = 0.2f;
  static constexpr float kGlanceFor = 0.6f;
  /// Seconds between the step to the next mate and the step back.
  static constexpr float kFlipBackAfter = 0.5f;
  /// Once a battle, a while into the plan: the quick message button held, dragged up out of its ring and
  /// let go there (its first message). Beside the plan's steps; a pointer of its own.
  void SendQuickMessage(const BotView& view, float deltaTime);
  void CountSightSwitches(const BotView& view);
  /// The strike step: the action button pressed for a frame (the quick action), or the melee key.
  bool StrikeWithActionButton(const BotView& view);
  /// The surface device dropped at the feet with the action button.
  bool DropAtFeet(const BotView& view);
  /// The action key tapped once it offers a downed mate's revive; done when the revive has run.
  bool ReviveMate(const BotView& view);
  bool WorkTargetDevice(const BotView& view);
  /// The item action key tapped once it offers to break the board in front; done when the break has run.
  bool BreakBoard(const BotView& view);
  /// The extra gun's toggle pressed; done once the gun came into the hands, or left them when it was in them.
  bool ToggleExtraGun(const BotView& view);
  /// Taps the plain item's panel button once it shows; done once a use is spent.
  bool UsePlainItem(const BotView& view);
  bool extraWasInHand_ = false;
  /// When the extra gun came into the hands (-1 not yet), and whether the toggle has been let go since.
  float extraInHandAt_ = -1;
  bool extraLifted_ = false;
  /// The plain item's uses left when its button was tapped.
  int contactUsesBefore_ = 0;
  /// The log lines of a tapped action: offered, begun, done.
  struct ActionTapLines {
    const char* offered;
    const char* begun;
    const char* done;
  };
  /// Taps the action key once `offered`, counts `begun` when it runs and `done` once it has run.
  bool TapActionUntilDone(bool offered, bool running, int& begun, int& done, const ActionTapLines& lines,
                          int key = -1);
  /// 0 not yet, 1 held, 2 dragged out past the second slot, 4 on to the first, 3 done; the time played, the
  /// press's point and pointer.
  int quickMessage_ = 0;
  float quickClock_ = 0;
  float quickHeldAt_ = 0;
  engine::Ref<engine::GameObject> quickButton_;
  engine::PointerEventData quickPointer_;
  static constexpr float kQuickMessageAfter = 6.0f;
  static constexpr float kQuickMessageHold = 0.45f;
  /// The buttons a finger could not find, each logged once.
  std::set<std::string> unplaced_;
};

}  // namespace kestrel::bot

#pragma once
// What the headless player does, read from a small JSON file:
//
//   { "name": "default", "jitter": 0.1,
//     "steps": [ { "do": "walk", "move": [0, 1], "seconds": 2 }, ... ] }
//
// Each step is one thing a person's fingers do for a while: "wait" (with "until": "round" until the plan's
// next round has begun: its n-th such wait ends in the plan's n-th new round, at once when that round
// began while the steps before it still ran, and at once in a battle without rounds), "walk"
// (a stick direction, or "to" a point on the ground [x, z] until within
// "radius"; "by": "stick" moves a finger on the screen's stick instead of the keys, "lock" pushes it up into
// the run-lock marker and lets go there, tapping the auto-run button at the step's end), "turn" (degrees of yaw and pitch), "aim" (turn "at" a point
// [x, y, z] until within "tolerance" degrees, or "at": "enemy", the nearest
// enemy in sight, whom the fire steps right after keep following; "sight"
// raises the sight; "by": "tap" raises it by a double tap on the screen's fire area), "fire"
// ("bursts" of "burst" seconds with "pause" between; "until": "empty" stops
// at an empty magazine; "by": "button" holds a finger on the screen's fire button instead of the mouse,
// "side" on its side fire button), "reload" ("until": "full"), "switch" (to "slot" 1 or
// 2), "throw" (a finger on the throwable's operation button for "hold"
// seconds), "crouch", "stand" (the keys that take the character to that
// stance; nothing when it rests in it already), "jump", "lean" ("side": left, right or none),
// "interact" (hold the use key "hold" seconds), "place" (a finger on the
// device's operation button for "hold" seconds; "requires": "device" skips it
// when the loadout has none), "takeback" (the action button, the use key,
// pressed for "hold" seconds at a placed device in view, until the server has
// taken one back; "requires": "device" as for "place"), "drone" (a finger on the scout drone's operation
// button until the drone is up, let go so that it is put down, then, once the screen looks through it,
// the stick held at "move" for "drive" seconds and the leave key; done when the own view is back),
// with "hop" the jump key is tapped that many seconds into the drive, so the car jumps once ("rehop" taps it
// again that many seconds in, after "hop": a tap while the car is still in the air); "scan" lets
// go of the scan key that many seconds into the drive (else it is held through the drive); "crouch", "prone"
// and "lean" tap the character's own crouch, prone and lean-left keys that many seconds in, and "sprint"
// holds its sprint key from that many seconds in to the drive's end; all lie within "drive";
// "remote" (the drone's remote-view key once its button shows; done when the server's countdown keeps the
// button away), "fetch" (to the drone's car out, looking at it, tapping the take-back key while its
// button shows, until the car is back in the kit; skipped with no car out),
// "lob" (a finger on the thrown device's operation button for "hold" seconds: it leaves the hand along
// the aim), "objective" (to the battle's objective point until within "radius", then stand there until it
// is taken; skipped in a battle without one), "prone" (a standing or crouching character lies down; "crouch" and "prone" with "mode": "sprint" sprint
// forward until the character runs and press the key on the run; "jump" with it sprints at the opening ahead
// and jumps once the screen offers it), "strike" (the
// action button held for a frame, else the melee key: the weapon in hand strikes), "quick" (a finger on the
// quick-use item's operation button for "hold" seconds: the hands keep their weapon and use the item in one
// motion), "swing" (a finger on the button of the weapon swung from its alternate row for "hold" seconds:
// let go, the hands take it and swing it once, then go back to the weapon they held), "plant" (a finger on the
// planted charge's operation button until the hands show a place on the wall aimed at, "hold" seconds at least: let go, it goes on the wall), "setoff" (a finger for "hold" seconds on
// the trigger the planted charge's panel slot shows while the charge is down; done once it is set off). A step
// whose button the
// screen does not show is skipped. "board" (a finger on the board's operation button for "hold" seconds, at
// an empty slot's opening: the board goes up across it), "charge" (a finger on the thrown charge's operation
// button for "hold" seconds: held and let go it throws the charge; once the charge is out the same button sets
// it off), "supply" (a finger on the supply pack's operation button until the hands show a free floor spot,
// "hold" seconds at least: let go, the pack goes down there), "interceptor" (the same with the interceptor's
// button: aimed at the floor in front, it is mounted there), "surface" (the same with the surface device's
// button: let go on the free spot in front, it goes down there), "drop" (a tap of the action button once it
// offers to drop the surface device at the character's feet), "revive" (a tap of the action key once it offers
// a downed mate's revive; done when the revive has run its time), "twosided" (the surface device's way with the
// two-sided device's button: let go on the free spot in front, it is set up there), "camera" (a side-two player's tap of the view
// key: the character's viewing device asks for a map camera; once the screen looks through it, a drag over
// the look pad pans it by "yaw" and "pitch" degrees for "pan" seconds, then a second tap moves on to the next
// camera and leaves; done when the own view is back), "operate" (the action button held for "hold" seconds
// once it offers a mounted gun's operate button; done when the hands are on the gun, whose trigger the fire
// steps after it pull), "leave" (the same with the gun's leave button; done when the hands are off the gun),
// "panel" (a tap of the control view's mode panel button once it shows), "mark" (the same with the mark
// button), "contact" (a tap of the plain items button once it shows; done when one of its uses is spent),
// "extra" (a finger on the extra gun's panel toggle until the gun is in the hands or back out of them; with
// "keep" it stays that many seconds more on the toggle with the gun in hand; with "mode": "sprint" the
// character sprints forward from before the press until the hands are back on the slot item).
// The jump, climb, lean and sight-raising aim steps press the control view's jump, interact, lean and aim
// buttons while the screen shows them, else their keys (the wheel for the sight).
// An "aim", a "fire" (by the mouse) or a "reload" with "along": true runs beside the steps after it, as a player reloads or turns while
// the feet go on: the plan takes its next step once the step's first press is in, and the step goes on until
// its condition holds or its time is out (a later such step, a fall, a new round or the plan's end ends it first). While a fire
// or a reload runs along, the plan's next step that needs the hands (anything but the feet's, the stances', the
// turns' and the looks') waits for its end.
// "seconds" bounds every step; "jitter" (a fraction) varies the times by the seed; "roundSeconds" is the
// play time of a round the plan is made for (with two rounds and the strike near the first one's end), the
// loopback match's round length when none is asked for.

#include <optional>
#include <string>
#include <vector>

#include "engine/Vector.h"

namespace kestrel::bot {

enum class StepKind { Wait, Walk, Turn, Aim, Fire, Reload, Switch, Throw, Crouch, Stand, Jump, Lean, Interact, Place, Climb, TakeBack, Rope, Window, Drone, Lob, Objective, Prone, Strike, Board, Charge, Shield, Primed, Brace, Wire, QuickUse, Plant, SetOff, Scope, Supply, Interceptor, Camera, Mount, Swing, Operate, Leave, Surface, Drop, Remote, Fetch, Revive, TwoSided, Work, Break, Extra, Flip, Panel, Mark, Contact };

const char* StepKindName(StepKind kind);

enum class MoveMode { Run, Sprint, Quiet };
enum class LeanSide { None, Left, Right };
/// How a walk at a stick direction moves: the keys, a finger on the screen's stick, or a finger that pushes the
/// stick up into the run-lock marker and lets go there (the character runs on by itself until the auto-run
/// button is tapped at the step's end).
enum class WalkBy { Keys, Stick, RunLock };
/// How a fire step pulls: the mouse button, a finger on the screen's fire button, or on its side fire button.
enum class FireBy { Mouse, Button, Side };

struct BotStep {
  StepKind kind = StepKind::Wait;
  /// The step's time bound (seconds); a conditional step ends earlier when its condition holds.
  float seconds = 0;
  // wait: until the plan's next round has begun
  bool untilRound = false;
  // walk
  engine::Vector2 move{0, 1};
  std::optional<engine::Vector2> to;  ///< a ground point (x, z)
  float radius = 0.5f;
  MoveMode mode = MoveMode::Run;
  WalkBy by = WalkBy::Keys;
  // jump: walked at "move" until an opening is in reach (only when the plan names "move")
  bool approach = false;
  // stand, crouch, prone: the key goes down at once, resting or on the way between two stances (a mind
  // changed half-way), and the step is done once the character has set off for the stance
  bool midway = false;
  // revive: the control view's progress button is tapped once while the revive runs; the tap asks for a
  // release, which the revive is expected to go on through
  bool release = false;
  // aim, fire, reload: runs beside the steps after it
  bool along = false;
  // turn
  float yaw = 0;
  float pitch = 0;
  // aim
  engine::Vector3 at;
  bool atEnemy = false;
  float tolerance = 3;
  bool sight = false;
  // the sight goes up by a double tap on the screen's fire area (its tap-to-aim setting on)
  bool sightByTap = false;
  // scope: the two-sight rifle's sight the step switches to (true the scoped one, false the plain one)
  bool scoped = true;
  // fire
  int bursts = 1;
  float burst = 0.3f;
  float pause = 0.2f;
  bool untilEmpty = false;
  FireBy fireBy = FireBy::Mouse;
  // reload
  bool untilFull = false;
  // switch (with `sight` the sight is raised first and the slot taken with it up)
  int slot = 1;
  // throw, lob, interact, place
  float hold = 0.5f;
  bool requiresDevice = false;
  // lob: screen pixels the finger slides across the button halfway through its hold; none keeps it still
  std::optional<engine::Vector2> drag;
  // lean
  LeanSide side = LeanSide::None;
  // drone: seconds of driving once the view is through the car; camera: seconds of panning the camera
  // (by `yaw` and `pitch` degrees) once the view is through it
  float drive = 1;
  // extra: the finger stays on the toggle this long once the gun is in hand (held, the gun waits ready)
  std::optional<float> keep;
  // drone: seconds into the drive from which the character's own sprint key is held
  std::optional<float> dash;
  // drone: seconds into the drive at which the jump key is tapped; none for no jump
  std::optional<float> hop;
  // drone: seconds into the drive at which the jump key is tapped again (after "hop"); none for once
  std::optional<float> rehop;
  // drone: seconds into the drive at which the scan key is let go; none holds it through the drive
  std::optional<float> scan;
  // drone: seconds into the drive at which the character's own crouch, prone and lean keys are tapped; none for
  // none
  std::optional<float> duck;
  std::optional<float> lie;
  std::optional<float> tilt;
};

struct BotPlan {
  std::string name;
  /// The largest fraction by which the seed varies a step's times.
  float jitter = 0.1f;
  /// The round length the plan is made for, 1 to 600 s; none leaves the host's default.
  std::optional<float> roundSeconds;
  std::vector<BotStep> steps;
};

/// Reads a plan from JSON text; on bad text returns nullopt and says why in
/// `error` (one line, naming the step and field where it is one).
std::optional<BotPlan> ParseBotPlan(const std::string& text, std::string& error);
/// Reads a plan file (at most 1 MiB).
std::optional<BotPlan> LoadBotPlan(const std::string& path, std::string& error);

}  // namespace kestrel::bot

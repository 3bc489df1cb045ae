/*
 * Walks a test scene through a fixed script of inputs and reports what the walker and its model
 * did. Start loads the scene and finds the walker's parts; each Frame then advances the clock,
 * ticks the player, which calls Hands for the input, and lets Read look at the outcome. Hands and
 * Read share step_ and frame_: Hands sees the frame count before Read raises it, so a step's first
 * frame is 0 to Hands and 1 to Read. A step ends in Read, through Next, and the last one makes
 * Frame quit.
 */
#include "host/WalkerScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/boot/ClientBoot.h"
#include "app/boot/TestControllerAnimator.h"
#include "app/walker/FirstPersonTestController.h"
#include "config/ConfigTables.h"
#include "core/StateBehaviours.h"
#include "config/tables/motion_tables.gen.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/physics/CharacterController.h"

namespace kestrel::host {

namespace fs = std::filesystem;
using Walker = app::FirstPersonTestController;
using engine::Input;

namespace {

// Hands picks the input by kind and Read picks the end of the step. Boot and Drop end on what the
// walker has reached, Done ends the run, and the others end after their frame count.
enum class Kind { Boot, Span, Turn, TurnBack, Lean, Drop, Done };
constexpr int kKeep = -1;

/// One step of the developer's script. A span holds the stick and LeftShift for its frames, presses its key
/// (if any) in its first frame and reports the walker (and the model) at its end; a drop walks on until the
/// walker has left the ledge and landed.
struct Step {
  Kind kind;
  int frames = 0;
  float moveY = 0;
  int shift = kKeep;  ///< LeftShift: 1 held, 0 released, kKeep as it was
  int key = 0;
  // Names the act in the report, and in the error when a drop doesn't begin.
  const char* said = "";
  // False leaves the model's readings out of the span's report.
  bool model = true;
};

constexpr int C = Walker::kKeyC, Z = Walker::kKeyZ;
// The order matters: each step starts from the posture, stick and LeftShift the one before it
// left. The first drop, for example, still sprints because the step before it set LeftShift and
// the drop keeps it. Next does no bounds check, so the list has to end with Done.
constexpr Step kScript[] = {
    {Kind::Boot},
    {Kind::Span, 30, 1, 0, 0, "walk forward 30 frames"},
    {Kind::Span, 1, 0, kKeep, 0, "keys released, at once"},
    {Kind::Turn, 2},
    {Kind::Span, 15, 1, kKeep, 0, "walk forward turned"},
    {Kind::TurnBack, 3},
    {Kind::Span, 20, 1, kKeep, C, "C crouches, walking"},
    {Kind::Span, 6, 0, kKeep, C, "C again stands up"},
    {Kind::Span, 6, 0, kKeep, Z, "Z from standing goes prone"},
    {Kind::Span, 6, 0, kKeep, C, "C from prone crouches"},
    {Kind::Span, 20, 1, kKeep, Z, "Z from crouching goes prone, crawling"},
    {Kind::Span, 10, 1, kKeep, Z, "Z from prone stands up, walking"},
    {Kind::Span, 6, 1, kKeep, C, "C crouches again"},
    {Kind::Span, 30, 1, 1, 0, "LeftShift with forward from crouching stands up and sprints"},
    {Kind::Span, 3, 1, kKeep, C, "C while sprinting changes nothing"},
    {Kind::Span, 3, 1, kKeep, Z, "Z while sprinting changes nothing"},
    {Kind::Span, 1, 1, 0, 0, "LeftShift released", false},
    {Kind::Lean, 6},
    {Kind::Span, 6, 0, kKeep, Z, "Z goes prone"},
    {Kind::Span, 10, 1, 1, 0, "LeftShift with forward from prone stands up and sprints"},
    {Kind::Drop, 0, 1, kKeep, 0, "sprinting off the first ledge"},
    {Kind::Drop, 0, 1, kKeep, 0, "walking off the second ledge"},
    {Kind::Span, 1, 1, kKeep, C, "C crouches on the third ledge", false},
    {Kind::Drop, 0, 1, kKeep, 0, "crouching off the third ledge"},
    {Kind::Span, 1, 1, kKeep, Z, "Z goes prone on the fourth ledge", false},
    {Kind::Drop, 0, 1, kKeep, 0, "crawling off the fourth ledge"},
    {Kind::Done},
};
// At 1/30 s a frame these allow 3 s for the boot and about 13 s for reaching a ledge's edge.
constexpr int kBootFramesMost = 90, kDropFramesMost = 400, kLandedFrames = 3;
// The model's locomotion states, by the driver's integer state.
constexpr const char* kModelStates[] = {"Still", "Sprint", "Stand", "CrouchWalk", "ProneCrawl"};

// Magnitudes under 0.005 become a plain 0, so with two digits -0.003 prints as "0.00" and not
// "-0.00".
std::string Fixed(float v, int digits = 2) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, std::abs(v) < 0.005f ? 0.0f : v);
  return buffer;
}

std::string Vec(const engine::Vector3& v) { return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")"; }

// Takes the walker's posture type; a number without a name, such as 5, gives "none". ReadDrop
// relies on the same 6 for airborne.
const char* PostureName(int type) {
  switch (type) {
    case 1: return "stand";
    case 2: return "sprint";
    case 3: return "crouch";
    case 4: return "prone";
    case 6: return "airborne";
    default: return "none";
  }
}

}  // namespace

WalkerScene::WalkerScene() = default;
// Stop returns at once when the player is gone, so calling it before destruction does no harm.
WalkerScene::~WalkerScene() { Stop(); }

// On failure returns false with the reason in error; what was set up by then stays until Stop. The
// context is kept by pointer for the progress lines, so it has to outlive the scene's run.
bool WalkerScene::Start(HostContext& context, std::string& error) {
  context_ = &context;
  engine::ApplicationSettings settings;
  settings.dataPath = context.DataDir();
  std::error_code ec;
  if (!context.Options().persistentDir.empty()) {
    settings.persistentDataPath = fs::absolute(context.Options().persistentDir, ec);
    settings.temporaryCachePath = settings.persistentDataPath / "cache";
  }
  engine::Application::Configure(settings);
  // The player shares this clock, so its time moves only by what Frame adds.
  clock_ = std::make_shared<engine::ManualClock>();
  player_ = std::make_unique<engine::Player>(clock_);
  // The callback holds this object's address, which is why the player must not outlive the scene.
  player_->SetInputSource([this] { Hands(); });
  // Input is static state, so it is cleared here and again in Stop to keep keys and axes from
  // carrying over between runs.
  Input::Reset();
  // The scene's parts by their type names, and the resources' and tables' sources; no module starts.
  app::ClientBoot::RegisterTypes();
  if (!app::ClientBoot::Configure(context.DataDir(), error)) return false;
  const fs::path scene = fs::path(context.DataDir()) / kScenePath;
  if (!fs::is_regular_file(scene, ec)) {
    error = "the walker's test scene " + scene.string() + " is missing";
    return false;
  }
  engine::SceneManager::SetBuildScenes({scene});
  if (!engine::SceneManager::LoadScene(kSceneName).IsValid()) {
    error = "the walker's test scene " + scene.string() + " could not be loaded";
    return false;
  }
  engine::Ref<engine::GameObject> walker = engine::GameObject::Find("Walker");
  walker_ = walker ? walker->GetComponent<Walker>() : nullptr;
  driver_ = walker ? walker->GetComponentInChildren<app::TestControllerAnimator>() : nullptr;
  animator_ = driver_ ? driver_->animator : nullptr;
  // Tested once here, because the frame functions use these references without checking them
  // again.
  if (!walker_ || !walker_->characterController || !driver_ || !animator_) {
    error = "the walker's test scene needs a walker with its character controller and a model with the animator driver";
    return false;
  }
  context.Progress("walker: loaded the test scene " + std::string(kSceneName) + " in place of the start-up");
  return true;
}

// The clock moves first so that the tick sees the new time, and the reading comes after the tick
// so that it sees this frame's result. The Done step still gets one tick, with no new input,
// before the summary.
FrameResult WalkerScene::Frame(std::string& error) {
  clock_->AdvanceSeconds(kStep);
  player_->Tick();
  if (kScript[step_].kind == Kind::Done) {
    // Each posture seen is one bit at its type number: types 1, 2, 3, 4 and 6 make 94, which has
    // five bits set.
    Say("summary: walker: " + std::to_string(__builtin_popcount(static_cast<unsigned>(postures_))) +
        " postures (stand, sprint, crouch, prone, airborne), walked " + Fixed(walked_, 1) +
        " m, turned 90 degrees and back, dropped " + Fixed(startHeight_ - walker_->transform()->position().y) +
        " m off " + std::to_string(drops_) + " ledges, landing each time");
    Say("summary: walker: the model's walking states posted " + std::to_string(StateSoundTrigger::PostCount()) +
        " step sound(s)");
    return FrameResult::Quit;
  }
  return Read(error) ? FrameResult::Continue : FrameResult::Failed;
}

void WalkerScene::Stop() {
  // The player exists only after Start got far enough to make it, so a Stop without a Start does
  // nothing.
  if (!player_) return;
  Input::Reset();
  // The references are let go before the player destroys the objects they refer to.
  walker_ = nullptr;
  driver_ = nullptr;
  animator_ = nullptr;
  player_.reset();  // destroys the scene's objects
}

void WalkerScene::Say(const std::string& line) { context_->Progress(line); }

// The zero makes Hands apply the new step's opening input in the next frame.
void WalkerScene::Next() {
  ++step_;
  frame_ = 0;
}

// Runs inside the player's tick. Axes and keys are set when they change and are relied on to hold
// their value until set again, so a stick pushed in a span's first frame stays pushed to its end
// and beyond.
void WalkerScene::Hands() {
  const Step& step = kScript[step_];
  const int f = frame_;
  switch (step.kind) {
    case Kind::Span:
    case Kind::Drop:
      if (f == 0) {
        Input::SetAxis(Walker::kMoveY, step.moveY);
        if (step.shift != kKeep) Input::SetKey(Walker::kKeyLeftShift, step.shift == 1);
      }
      // A one-frame span ends with its key still down; this lets it go when the next span or drop
      // begins.
      if (f == 0)
        for (int key : {C, Z}) Input::SetKey(key, false);
      // Down in the first frame and up from the second, so a longer span makes one press of it.
      if (step.key) Input::SetKey(step.key, f == 0);
      break;
    case Kind::Turn:
      // Mouse0 locks the cursor; the look axes count while it is locked.
      Input::SetMouseButton(Walker::kMouse0, f == 0);
      Input::SetAxis(Walker::kLookX, f == 0 ? 45.0f : 0.0f);
      Input::SetAxis(Walker::kLookY, f == 0 ? -10.0f : 0.0f);
      break;
    case Kind::TurnBack:
      if (f == 0) Input::SetAxis(Walker::kMoveY, 0);
      // The opposite of the first turn's amounts, given in frame 0 while the cursor is still
      // locked.
      Input::SetAxis(Walker::kLookX, f == 0 ? -45.0f : 0.0f);
      Input::SetAxis(Walker::kLookY, f == 0 ? 10.0f : 0.0f);
      // Held in frame 1 only, after the look has been undone; the step's third frame releases it.
      Input::SetKey(Walker::kKeyEscape, f == 1);  // unlocks it again
      break;
    case Kind::Lean:
      // Q, Q again, E: one press every second frame.
      if (f == 0) Input::SetAxis(Walker::kMoveY, 0);
      // Q is down in frames 0 and 2 and E in frame 4, with a released frame after each, which
      // makes the step's six frames.
      Input::SetKey(Walker::kKeyQ, f == 0 || f == 2);
      Input::SetKey(Walker::kKeyE, f == 4);
      break;
    case Kind::Boot:
    case Kind::Done:
      break;
  }
}

std::string WalkerScene::Posture() const {
  const Walker& w = *walker_;
  return std::string(PostureName(w.GetPostureType())) + " (" + std::to_string(w.GetPostureType()) + "), speed " +
         Fixed(w.speed) + " of the row's " + Fixed(w.GetMaxSpeed()) + " (cap " + Fixed(w.GetSpeedCap()) +
         "), velocity " + Vec(w.velocity) + ", local velocity " + Vec(w.GetLocalVelocity()) + ", reference speed " +
         Fixed(w.GetReferenceSpeed());
}

// Stays "none" for the playing state when layer 0 is in a state outside kModelStates.
std::string WalkerScene::Model() const {
  std::string playing = "none";
  const engine::AnimatorStateInfo info = animator_->GetCurrentAnimatorStateInfo(0);
  for (const char* name : kModelStates)
    if (info.IsName(name)) playing = name;
  using P = app::TestAnimatorParams;
  const engine::Transform& model = *driver_->transform();
  float pitch = model.localEulerAngles().x;
  // Euler angles above 180 are brought to the negative side, so 350 reads as -10.
  if (pitch > 180) pitch -= 360;
  const engine::Vector2 local = driver_->LocalVelocity();
  return "the model: state " + std::to_string(animator_->GetInteger(P::Get(P::kState))) + " (" + playing +
         "), local velocity (" + Fixed(local.x) + ", " + Fixed(local.y) + "), VelX " +
         Fixed(animator_->GetFloat(P::Get(P::kSideways))) + ", VelY " + Fixed(animator_->GetFloat(P::Get(P::kForward))) +
         ", speed ratio " + Fixed(animator_->GetFloat(P::Get(P::kSpeedRatio))) + " of max " + Fixed(walker_->MaxSpeed()) +
         ", eye height " + Fixed(model.localPosition().y) + ", pitch " + Fixed(pitch, 1);
}

// Called once after each tick. Returns false, with error set, only when the boot or a drop ran out
// of frames; otherwise it returns true, whether or not the step ended.
bool WalkerScene::Read(std::string& error) {
  Walker& w = *walker_;
  const Step& step = kScript[step_];
  const engine::Vector3 at = w.transform()->position();
  // Only horizontal distance counts, so a fall adds no height. The boot's movement is left out,
  // but the last position is still stored, so the first walking frame measures from the right
  // place.
  if (step.kind != Kind::Boot) walked_ += std::hypot(at.x - lastX_, at.z - lastZ_);
  lastX_ = at.x;
  lastZ_ = at.z;
  // The range keeps the shift within the bits of a positive int.
  if (w.GetPostureType() > 0 && w.GetPostureType() < 31) postures_ |= 1 << w.GetPostureType();
  // Counts from 1, so a 30-frame span reports on its 30th frame and a one-frame span in the frame
  // that set its input.
  const int f = ++frame_;
  switch (step.kind) {
    case Kind::Boot: {
      ++bootFrames_;
      engine::Ref<engine::Transform> ready = w.transform()->Find(Walker::kReadyChild);
      const bool started = w.GetSpeedRow() && ready && ready->gameObject()->activeSelf();
      // All of this has to hold in the same frame: row loaded, ready child active, feet on the
      // ground and eyes within 0.001 of standing height. The script then starts from a settled
      // stand.
      if (started && w.characterController->isGrounded() && std::abs(w.eyeHeight - Walker::kStandEye) < 1e-3f) {
        const config::MotionSpeedRow& row = *w.GetSpeedRow();
        // The summary measures the total drop from this height.
        startHeight_ = at.y;
        Say("walker: started in " + std::to_string(bootFrames_) + " frames: the resource manager up, " +
            std::to_string(config::ConfigTables::TableCount()) + " config tables loaded, speed row " +
            std::to_string(row.GetId()) + " (stand " + Fixed(row.GetColumn2()) + ", sprint " + Fixed(row.GetColumn3()) +
            ", crouch " + Fixed(row.GetColumn6()) + ", prone " + Fixed(row.GetColumn9()) + " m/s), the " +
            Walker::kReadyChild + " child active; " + PostureName(w.GetPostureType()) + " (" +
            std::to_string(w.GetPostureType()) + "), grounded at " + Fixed(at.y) + " m");
        Next();
      } else if (bootFrames_ >= kBootFramesMost) {
        error = std::string("the walker did not start in ") + std::to_string(kBootFramesMost) + " frames (" +
                (w.GetSpeedRow() ? "its speed row is loaded" : "no speed row") + ")";
        return false;
      }
      return true;
    }
    case Kind::Span:
      if (f < step.frames) return true;
      Say(std::string("walker: ") + step.said + ": " + Posture() + (step.model ? "; " + Model() : std::string()));
      Next();
      return true;
    case Kind::Turn:
      if (f < step.frames) return true;
      Say(std::string("walker: mouse turn: the cursor ") + (w.cursorLocked ? "locked" : "free") + ", yaw " +
          Fixed(w.yaw, 1) + ", pitch " + Fixed(w.pitch, 1) + ", facing " + Vec(w.transform()->forward()) + "; " +
          Model());
      Next();
      return true;
    case Kind::TurnBack:
      if (f < step.frames) return true;
      Say(std::string("walker: mouse turn back: yaw ") + Fixed(w.yaw, 1) + ", pitch " + Fixed(w.pitch, 1) +
          ", Escape freed the cursor: " + (w.cursorLocked ? "no" : "yes"));
      Next();
      return true;
    case Kind::Lean: {
      static constexpr const char* kLean[] = {"none", "upright", "left", "right"};
      // Samples the frames in which Hands pressed a key: its frames 0, 2 and 4 are 1, 3 and 5
      // here, after the increment. The clamp keeps an unexpected lean state inside the four names.
      if (f == 1 || f == 3 || f == 5) leans_ += std::string(leans_.empty() ? "" : ", ") + kLean[std::clamp(w.leanState, 0, 3)];
      if (f < step.frames) return true;
      Say("walker: Q, Q again, E lean: " + leans_);
      Next();
      return true;
    }
    case Kind::Drop:
      return ReadDrop(error);
    case Kind::Done:
      break;
  }
  return true;
}

// Goes through three phases told apart by the counters: on the ledge while airborneFrames_ is 0,
// in the air while the posture is 6, then landed. Frame limits apply to the first phase only.
bool WalkerScene::ReadDrop(std::string& error) {
  const Walker& w = *walker_;
  const engine::Vector3 at = w.transform()->position();
  if (w.GetPostureType() == 6) {
    // The z of the first airborne frame is what the report gives as the place the walker left the
    // ledge.
    if (airborneFrames_++ == 0) {
      leftAtZ_ = at.z;
      // The developer lets go of LeftShift in the air, so the landing stands.
      Input::SetKey(Walker::kKeyLeftShift, false);
    }
    fastestFall_ = std::max(fastestFall_, w.fallSpeed);
    return true;
  }
  if (airborneFrames_ == 0) {
    // Overwritten on each frame before the fall, so it ends up as the height from which the drop
    // is measured.
    leftAtHeight_ = at.y;  // the last height on the ledge
    if (frame_ >= kDropFramesMost) {
      error = std::string("the walker never left the ledge ") + kScript[step_].said + " (at z " + Fixed(at.z) + ")";
      return false;
    }
    return true;
  }
  // The report waits for the model: its animator starts the switch in its next step and ends it in the one after.
  if (++landedFrames_ < kLandedFrames) return true;
  ++drops_;
  Say(std::string("walker: ") + kScript[step_].said + " at z " + Fixed(leftAtZ_) + ": " +
      std::to_string(airborneFrames_) + " frames airborne under gravity, falling at up to " + Fixed(fastestFall_) +
      " m/s, dropped " + Fixed(leftAtHeight_ - at.y) + " m and landed at " + Fixed(at.y) + " m: " + Posture() +
      ", fall speed " + Fixed(w.fallSpeed) + "; " + Model());
  // Without these resets the next drop would take its frames on the ledge for a landing.
  airborneFrames_ = 0;
  landedFrames_ = 0;
  fastestFall_ = 0;
  Next();
  return true;
}

}  // namespace kestrel::host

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

// Acts that last a fixed span of frames (the boot and the drop end on what they see).
constexpr int kWalkFrames = 30, kTurnFrames = 2, kWalkTurnedFrames = 15, kTurnBackFrames = 3, kStanceFrames = 20,
              kStandFrames = 10, kSprintFrames = 30, kLeanFrames = 6;
constexpr int kBootFramesMost = 90, kDropFramesMost = 400, kLandedFrames = 3;
// The acts of a fixed span that end with the walker's and, but for one, the model's reading.
struct Span {
  WalkerScene::Act act;
  int frames;
  const char* said;
  bool model;
  WalkerScene::Act next;
};
using A = WalkerScene::Act;
constexpr Span kSpans[] = {
    {A::Walk, kWalkFrames, "walk forward 30 frames", true, A::Release},
    {A::Release, 1, "keys released, at once", true, A::Turn},
    {A::Crouch, kStanceFrames, "C crouches, walking", true, A::Prone},
    {A::Prone, kStanceFrames, "Z goes prone, crawling", true, A::Stand},
    {A::Stand, kStandFrames, "Z stands up, still", true, A::Sprint},
    {A::Sprint, kSprintFrames, "LeftShift with forward sprints", true, A::SprintRelease},
    {A::SprintRelease, 1, "LeftShift released", false, A::Lean},
};
// The model's locomotion states, by the driver's integer state.
constexpr const char* kModelStates[] = {"Still", "Sprint", "Stand", "CrouchWalk", "ProneCrawl"};

std::string Fixed(float v, int digits = 2) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, std::abs(v) < 0.005f ? 0.0f : v);
  return buffer;
}

std::string Vec(const engine::Vector3& v) { return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")"; }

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

void Press(int key, int frame) {
  if (frame == 0) Input::SetKey(key, true);
  if (frame == 1) Input::SetKey(key, false);
}

}  // namespace

WalkerScene::WalkerScene() = default;
WalkerScene::~WalkerScene() { Stop(); }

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
  clock_ = std::make_shared<engine::ManualClock>();
  player_ = std::make_unique<engine::Player>(clock_);
  player_->SetInputSource([this] { Hands(); });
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
  if (!walker_ || !walker_->characterController || !driver_ || !animator_) {
    error = "the walker's test scene needs a walker with its character controller and a model with the animator driver";
    return false;
  }
  context.Progress("walker: loaded the test scene " + std::string(kSceneName) + " in place of the start-up");
  return true;
}

FrameResult WalkerScene::Frame(const FrameInfo&, std::string& error) {
  clock_->AdvanceSeconds(kStep);
  player_->Tick();
  if (act_ == Act::Done) {
    Say("summary: walker: " + std::to_string(__builtin_popcount(static_cast<unsigned>(postures_))) +
        " postures (stand, sprint, crouch, prone, airborne), walked " + Fixed(walked_, 1) +
        " m, turned 90 degrees and back, dropped " + Fixed(leftAtHeight_ - walker_->transform()->position().y) +
        " m off the ledge and landed");
    return FrameResult::Quit;
  }
  return Read(error) ? FrameResult::Continue : FrameResult::Failed;
}

void WalkerScene::Stop() {
  if (!player_) return;
  Input::Reset();
  walker_ = nullptr;
  driver_ = nullptr;
  animator_ = nullptr;
  player_.reset();  // destroys the scene's objects
}

void WalkerScene::Say(const std::string& line) { context_->Progress(line); }

void WalkerScene::Next(Act act) {
  act_ = act;
  frame_ = 0;
}

void WalkerScene::Hands() {
  const int f = frame_;
  switch (act_) {
    case Act::Walk:
    case Act::WalkTurned:
    case Act::Drop:
      if (f == 0) Input::SetAxis(Walker::kMoveY, 1);
      break;
    case Act::Release:
      Input::SetAxis(Walker::kMoveY, 0);
      break;
    case Act::Turn:
      // Mouse0 locks the cursor; the look axes count while it is locked.
      Input::SetMouseButton(Walker::kMouse0, f == 0);
      Input::SetAxis(Walker::kLookX, f == 0 ? 45.0f : 0.0f);
      Input::SetAxis(Walker::kLookY, f == 0 ? -10.0f : 0.0f);
      break;
    case Act::TurnBack:
      if (f == 0) Input::SetAxis(Walker::kMoveY, 0);
      Input::SetAxis(Walker::kLookX, f == 0 ? -45.0f : 0.0f);
      Input::SetAxis(Walker::kLookY, f == 0 ? 10.0f : 0.0f);
      Input::SetKey(Walker::kKeyEscape, f == 1);  // unlocks it again
      break;
    case Act::Crouch:
      if (f == 0) Input::SetAxis(Walker::kMoveY, 1);
      Press(Walker::kKeyC, f);
      break;
    case Act::Prone:
      Press(Walker::kKeyZ, f);
      break;
    case Act::Stand:
      if (f == 0) Input::SetAxis(Walker::kMoveY, 0);
      Press(Walker::kKeyZ, f);
      break;
    case Act::Sprint:
      if (f == 0) {
        Input::SetAxis(Walker::kMoveY, 1);
        Input::SetKey(Walker::kKeyLeftShift, true);
      }
      break;
    case Act::SprintRelease:
      Input::SetKey(Walker::kKeyLeftShift, false);
      break;
    case Act::Lean:
      if (f == 0) Input::SetAxis(Walker::kMoveY, 0);
      Press(Walker::kKeyQ, f);
      Press(Walker::kKeyQ, f - 2);
      Press(Walker::kKeyE, f - 4);
      break;
    case Act::Boot:
    case Act::Done:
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

std::string WalkerScene::Model() const {
  std::string playing = "none";
  const engine::AnimatorStateInfo info = animator_->GetCurrentAnimatorStateInfo(0);
  for (const char* name : kModelStates)
    if (info.IsName(name)) playing = name;
  using P = app::TestAnimatorParams;
  const engine::Transform& model = *driver_->transform();
  float pitch = model.localEulerAngles().x;
  if (pitch > 180) pitch -= 360;
  return "the model: state " + std::to_string(animator_->GetInteger(P::Get(P::kState))) + " (" + playing + "), VelX " +
         Fixed(animator_->GetFloat(P::Get(P::kSideways))) + ", VelY " + Fixed(animator_->GetFloat(P::Get(P::kForward))) +
         ", speed ratio " + Fixed(animator_->GetFloat(P::Get(P::kSpeedRatio))) + " of max " + Fixed(walker_->MaxSpeed()) +
         ", eye height " + Fixed(model.localPosition().y) + ", pitch " + Fixed(pitch, 1);
}

bool WalkerScene::Read(std::string& error) {
  Walker& w = *walker_;
  const engine::Vector3 at = w.transform()->position();
  if (act_ != Act::Boot) walked_ += std::hypot(at.x - lastX_, at.z - lastZ_);
  lastX_ = at.x;
  lastZ_ = at.z;
  if (w.GetPostureType() > 0 && w.GetPostureType() < 31) postures_ |= 1 << w.GetPostureType();
  const int f = ++frame_;
  for (const Span& span : kSpans) {
    if (span.act != act_) continue;
    if (f < span.frames) return true;
    Say(std::string("walker: ") + span.said + ": " + Posture() + (span.model ? "; " + Model() : std::string()));
    Next(span.next);
    return true;
  }
  switch (act_) {
    case Act::Boot: {
      ++bootFrames_;
      engine::Ref<engine::Transform> ready = w.transform()->Find(Walker::kReadyChild);
      const bool started = w.GetSpeedRow() && ready && ready->gameObject()->activeSelf();
      if (started && w.characterController->isGrounded() && std::abs(w.eyeHeight - Walker::kStandEye) < 1e-3f) {
        const config::MotionSpeedRow& row = *w.GetSpeedRow();
        Say("walker: started in " + std::to_string(bootFrames_) + " frames: the resource manager up, " +
            std::to_string(config::ConfigTables::TableCount()) + " config tables loaded, speed row " +
            std::to_string(row.GetId()) + " (stand " + Fixed(row.GetColumn2()) + ", sprint " + Fixed(row.GetColumn3()) +
            ", crouch " + Fixed(row.GetColumn6()) + ", prone " + Fixed(row.GetColumn9()) + " m/s), the " +
            Walker::kReadyChild + " child active; " + PostureName(w.GetPostureType()) + " (" +
            std::to_string(w.GetPostureType()) + "), grounded at " +
            Fixed(at.y) + " m");
        Next(Act::Walk);
      } else if (bootFrames_ >= kBootFramesMost) {
        error = std::string("the walker did not start in ") + std::to_string(kBootFramesMost) + " frames (" +
                (w.GetSpeedRow() ? "its speed row is loaded" : "no speed row") + ")";
        return false;
      }
      return true;
    }
    case Act::Turn:
      if (f < kTurnFrames) return true;
      Say(std::string("walker: mouse turn: the cursor ") + (w.cursorLocked ? "locked" : "free") + ", yaw " +
          Fixed(w.yaw, 1) + ", pitch " + Fixed(w.pitch, 1) + ", facing " + Vec(w.transform()->forward()) + "; " +
          Model());
      Next(Act::WalkTurned);
      return true;
    case Act::WalkTurned: {
      if (f < kWalkTurnedFrames) return true;
      const engine::Vector2 local = driver_->LocalVelocity();
      Say("walker: walk forward turned: velocity " + Vec(w.velocity) + " in the world, the model's local velocity (" +
          Fixed(local.x) + ", " + Fixed(local.y) + "); " + Model());
      Next(Act::TurnBack);
      return true;
    }
    case Act::TurnBack:
      if (f < kTurnBackFrames) return true;
      Say(std::string("walker: mouse turn back: yaw ") + Fixed(w.yaw, 1) + ", pitch " + Fixed(w.pitch, 1) +
          ", Escape freed the cursor: " + (w.cursorLocked ? "no" : "yes"));
      Next(Act::Crouch);
      return true;
    case Act::Lean: {
      static constexpr const char* kLean[] = {"none", "upright", "left", "right"};
      if (f == 1 || f == 3 || f == 5) leans_ += std::string(leans_.empty() ? "" : ", ") + kLean[std::clamp(w.leanState, 0, 3)];
      if (f < kLeanFrames) return true;
      Say("walker: Q, Q again, E lean: " + leans_);
      Next(Act::Drop);
      return true;
    }
    case Act::Drop: {
      const bool airborne = w.GetPostureType() == 6;
      if (airborne) {
        if (airborneFrames_++ == 0) leftAtZ_ = at.z;
        fastestFall_ = std::max(fastestFall_, w.fallSpeed);
        return true;
      }
      if (airborneFrames_ == 0) leftAtHeight_ = at.y;  // the last height on the ledge
      // The report waits for the model: its animator starts the switch in its next step and ends it in the one after.
      if (airborneFrames_ > 0 && ++landedFrames_ < kLandedFrames) return true;
      if (airborneFrames_ > 0) {
        Input::SetAxis(Walker::kMoveY, 0);
        Say("walker: off the ledge at z " + Fixed(leftAtZ_) + ": " + std::to_string(airborneFrames_) +
            " frames airborne under gravity, falling at up to " + Fixed(fastestFall_) + " m/s, landed at " +
            Fixed(at.y) + " m: " + Posture() + ", fall speed " + Fixed(w.fallSpeed) + "; " + Model());
        Next(Act::Done);
        return true;
      }
      if (f >= kDropFramesMost) {
        error = "the walker never left the ledge (at z " + Fixed(at.z) + ")";
        return false;
      }
      return true;
    }
    default:  // the spans above, and the end
      break;
  }
  return true;
}

}  // namespace kestrel::host

#pragma once
// The developer's walker course on --walker-scene: in place of the
// application's start-up the host loads the walker's test scene (a capsule
// walker on four ledges stepping down to a floor, its model child with the
// animator driver) and a scripted developer walks it with the engine's
// keyboard and mouse, one act a frame or a span of frames: forward, a mouse
// turn and back, every stance key from every posture, sprint, the leans and
// a drop off each ledge in another posture. The walker's own start brings up
// the resource manager and the config tables. Every act is reported from the
// scene's objects; the frames are a fixed 1/30 s so the readings repeat.

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "host/HostStage.h"

namespace kestrel::app {
class FirstPersonTestController;
class TestControllerAnimator;
}  // namespace kestrel::app

namespace kestrel::host {

/// Driven by the client stage in place of its own course (it stands for the stage's start, frames and stop).
class WalkerScene final {
 public:
  /// The scene file under the data folder, and its name.
  static constexpr const char* kScenePath = "scenes/Samples/WalkerScene.scene";
  static constexpr const char* kSceneName = "WalkerScene";
  static constexpr double kStep = 1.0 / 30;

  WalkerScene();
  ~WalkerScene();
  WalkerScene(const WalkerScene&) = delete;
  WalkerScene& operator=(const WalkerScene&) = delete;
  bool Start(HostContext& context, std::string& error);
  FrameResult Frame(std::string& error);
  void Stop();

 private:
  /// The developer's hands in the frame's input step (before the updates read them).
  void Hands();
  /// Reads the scene after the frame; moves to the next step when this one is over.
  bool Read(std::string& error);
  bool ReadDrop(std::string& error);
  void Next();
  std::string Posture() const;
  std::string Model() const;
  void Say(const std::string& line);

  HostContext* context_ = nullptr;
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<engine::Player> player_;
  engine::Ref<app::FirstPersonTestController> walker_;
  engine::Ref<app::TestControllerAnimator> driver_;
  engine::Ref<engine::Animator> animator_;
  size_t step_ = 0;  ///< the script's step
  int frame_ = 0;    ///< frames into the step
  int bootFrames_ = 0;
  // The drop off a ledge.
  int airborneFrames_ = 0;
  int landedFrames_ = 0;
  float leftAtHeight_ = 0;
  float leftAtZ_ = 0;
  float fastestFall_ = 0;
  float startHeight_ = 0;
  int drops_ = 0;
  int postures_ = 0;  ///< bits of the posture types seen
  float walked_ = 0;
  float lastX_ = 0, lastZ_ = 0;
  std::string leans_;
};

}  // namespace kestrel::host

#pragma once
// State behaviours shared by the animator assets:
//   StateSoundTrigger         two sounds at fixed points of every loop of a state
//   ParameterDrivenStateTime  a state's playback position taken from a float parameter

#include <functional>
#include <string>
#include <string_view>

#include "engine/Animator.h"

namespace kestrel {

class StateSoundTrigger : public engine::StateMachineBehaviour {
 public:
  /// Posts a sound event on a game object; filled by the sound layer at start-up.
  using SoundPoster = std::function<void(std::string_view eventName, engine::GameObject& target)>;
  static void SetSoundPoster(SoundPoster poster);
  /// Lets controller files name it on a state ("StateSoundTrigger", fields as the members below).
  static void RegisterType();
  static constexpr const char* kTypeName = "StateSoundTrigger";
  /// Sounds handed to the poster since start-up (diagnostics).
  static int PostCount();

  static constexpr const char* kDefaultSound = "Play_Foley_Step";
  /// The float parameters that gate the sounds: both exactly 0 means standing still.
  static constexpr const char* kGateParameterA = "MoveSpeed";
  static constexpr const char* kGateParameterB = "TurnSpeed";
  static int GateHashA();
  static int GateHashB();

  StateSoundTrigger() = default;
  StateSoundTrigger(std::string first, std::string second, bool gate = false)
      : firstSound(std::move(first)), secondSound(std::move(second)), gateOnParameters(gate) {}

  std::string firstSound = kDefaultSound;
  std::string secondSound = kDefaultSound;
  float firstAfter = 0.25f;
  float secondAfter = 0.7f;
  bool gateOnParameters = false;

  bool firstFired() const { return firstFired_; }
  bool secondFired() const { return secondFired_; }
  int cycle() const { return cycle_; }

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateMachineExit(engine::Animator& animator, int stateMachinePathHash) override;

 private:
  void Post(engine::Animator& animator, const std::string& sound);
  bool firstFired_ = false;
  bool secondFired_ = false;
  int cycle_ = 0;
};

class ParameterDrivenStateTime : public engine::StateMachineBehaviour {
 public:
  ParameterDrivenStateTime() = default;
  ParameterDrivenStateTime(std::string parameter, float minValue, float maxValue);

  void SetParameterName(std::string name);
  const std::string& parameterName() const { return parameterName_; }
  int parameterHash() const { return parameterHash_; }
  float minValue = 0.0f;
  float maxValue = 1.0f;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;

 private:
  void Drive(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer);
  std::string parameterName_;
  int parameterHash_ = 0;
  bool busy_ = false;  // the animator update below calls back into this behaviour
};

}  // namespace kestrel

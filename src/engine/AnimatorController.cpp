/*
 * Builds the data an Animator runs and hashes the names it is addressed by. Additions return
 * indices, so a layer is added before its states, and states before the transitions that join
 * them. AddState logs a bad layer and returns -1, while MutableState, SetDefaultState and
 * AddTransition throw. References handed out point into vectors, so a later append to the same
 * vector, or to one that contains it, can leave them dangling.
 */
#include "engine/AnimatorController.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/Debug.h"

namespace kestrel::engine {

namespace {
// Entry i is byte i pushed through eight single-bit steps, which lets the hash take a whole byte
// per lookup. Being constexpr, the table is ready before any static initialiser can hash a name.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrcTable = MakeCrcTable();
}  // namespace

int AnimatorStringToHash(std::string_view name) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : name) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return static_cast<int>(c ^ 0xFFFFFFFFu);
}

AnimatorController::AnimatorController(std::string name) : RuntimeAnimatorController(std::move(name)) {}

int AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type, float defaultValue) {
  for (const auto& p : parameters_) {
    if (p.name == name) {
      Debug::LogError("AnimatorController '" + this->name() + "': parameter '" + name + "' already exists");
      return -1;
    }
  }
  AnimatorControllerParameter p;
  // Hashed before the move on the next line empties the argument.
  p.nameHash = AnimatorStringToHash(name);
  p.name = std::move(name);
  p.type = type;
  // One number feeds all three defaults: 2.5 gives float 2.5, int 2 (the cast drops the fraction)
  // and bool true.
  p.defaultFloat = defaultValue;
  p.defaultInt = static_cast<int>(defaultValue);
  p.defaultBool = defaultValue != 0.0f;
  parameters_.push_back(std::move(p));
  return static_cast<int>(parameters_.size()) - 1;
}

int AnimatorController::AddLayer(std::string name, float defaultWeight) {
  AnimatorControllerLayer l;
  l.name = std::move(name);
  l.defaultWeight = layers_.empty() ? 1.0f : defaultWeight;
  layers_.push_back(std::move(l));
  return static_cast<int>(layers_.size()) - 1;
}

int AnimatorController::AddState(int layer, std::string name, std::shared_ptr<AnimationClip> motion, float speed) {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
    Debug::LogError("AnimatorController '" + this->name() + "': no layer " + std::to_string(layer));
    return -1;
  }
  auto& l = layers_[layer];
  AnimatorState s;
  s.nameHash = AnimatorStringToHash(name);
  // State "Idle" in layer "Base Layer" hashes "Base Layer.Idle" here and plain "Idle" above.
  s.fullPathHash = AnimatorStringToHash(l.name + "." + name);
  s.name = std::move(name);
  s.motion = std::move(motion);
  s.speed = speed;
  l.states.push_back(std::move(s));
  if (l.defaultState < 0) l.defaultState = 0;
  return static_cast<int>(l.states.size()) - 1;
}

AnimatorState& AnimatorController::MutableState(int layer, int state) {
  if (layer < 0 || layer >= static_cast<int>(layers_.size()))
    throw std::out_of_range("AnimatorController: no layer " + std::to_string(layer));
  auto& states = layers_[layer].states;
  if (state < 0 || state >= static_cast<int>(states.size()))
    throw std::out_of_range("AnimatorController: no state " + std::to_string(state) + " in layer " +
                            std::to_string(layer));
  return states[state];
}

void AnimatorController::SetDefaultState(int layer, int state) {
  MutableState(layer, state);  // validates
  layers_[layer].defaultState = state;
}

AnimatorStateTransition& AnimatorController::AddTransition(int layer, int from, int to, float duration,
                                                           bool hasFixedDuration) {
  // Called for its checks alone: a bad layer or destination throws before anything is appended,
  // and the any-state branch below can then index the layer directly.
  MutableState(layer, to);
  AnimatorStateTransition t;
  t.destinationState = to;
  t.duration = duration;
  t.hasFixedDuration = hasFixedDuration;
  if (from < 0) {
    auto& list = layers_[layer].anyStateTransitions;
    list.push_back(std::move(t));
    return list.back();
  }
  auto& list = MutableState(layer, from).transitions;
  list.push_back(std::move(t));
  return list.back();
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  for (const auto& l : layers_) {
    for (const auto& s : l.states) {
      // Clips are compared by pointer, so two separate clips with equal names both stay, in order
      // of first use.
      if (s.motion && std::find(out.begin(), out.end(), s.motion) == out.end()) out.push_back(s.motion);
    }
  }
  return out;
}

}  // namespace kestrel::engine

/*
 * Plays two sounds at set points of each loop of an animator state, and drives a state's playback
 * position from a float parameter. All control comes from the animator's callbacks. The sound side
 * keeps its loop number and fired flags between updates and hands sound names to one process-wide
 * poster, without which nothing is posted. The position side maps the parameter to a normalized
 * time on enter and on update, moves the animator there and evaluates it at once, which calls back
 * into the same behaviour.
 */
#include "core/StateBehaviours.h"

#include <vector>

#include "core/ListPool.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/Mathf.h"
#include "engine/Time.h"

namespace kestrel {

namespace {
// The function-local static is built on first use, so a poster set from another file's static
// initializer still finds a live object.
StateSoundTrigger::SoundPoster& Poster() {
  static StateSoundTrigger::SoundPoster poster;
  return poster;
}
int posts = 0;
}  // namespace

void StateSoundTrigger::SetSoundPoster(SoundPoster poster) { Poster() = std::move(poster); }

void StateSoundTrigger::RegisterType() {
  engine::StateBehaviourTypes::Register(
      kTypeName, [](const engine::FieldValue& fields) -> std::unique_ptr<engine::StateMachineBehaviour> {
        auto made = std::make_unique<StateSoundTrigger>();
        bool ok = true;
        auto read = [&](const char* key, auto& out) {
          const engine::FieldValue v = fields.Member(key);
          // A null value keeps the member's default, so firstAfter stays at 0.25.
          if (v.IsNull() || v.Get(out)) return;
          engine::Debug::LogError(std::string(kTypeName) + ": \"" + key + "\" has the wrong shape: " + v.Dump());
          ok = false;
        };
        read("firstSound", made->firstSound);
        read("secondSound", made->secondSound);
        read("firstAfter", made->firstAfter);
        read("secondAfter", made->secondAfter);
        read("gateOnParameters", made->gateOnParameters);
        // Tested only after all the reads, so two badly shaped fields log two errors before the
        // behaviour is refused.
        if (!ok) return nullptr;
        return made;
      });
}

int StateSoundTrigger::GateHashA() {
  static const int hash = engine::Animator::StringToHash(kGateParameterA);
  return hash;
}
int StateSoundTrigger::GateHashB() {
  static const int hash = engine::Animator::StringToHash(kGateParameterB);
  return hash;
}

void StateSoundTrigger::Post(engine::Animator& animator, const std::string& sound) {
  // Without a poster or a game object the sound is dropped silently and not counted.
  if (!Poster()) return;
  if (engine::Ref<engine::GameObject> go = animator.gameObject()) {
    ++posts;
    Poster()(sound, *go);
  }
}

int StateSoundTrigger::PostCount() { return posts; }

void StateSoundTrigger::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  cycle_ = 0;
  firstFired_ = secondFired_ = false;
}

void StateSoundTrigger::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int) {
  // Returning here also freezes the loop number and flags. If the gate closes in loop 2 and opens
  // in loop 4, the check below sees the new number and rearms both sounds.
  if (gateOnParameters && animator.GetFloat(GateHashA()) == 0.0f && animator.GetFloat(GateHashB()) == 0.0f) return;
  // The whole part counts loops and the fraction is the position: 2.3 is loop 2 at 0.3, which with
  // the default thresholds is time for the first sound.
  int loop = static_cast<int>(info.normalizedTime);
  if (loop != cycle_) {
    cycle_ = loop;
    firstFired_ = secondFired_ = false;
  }
  float t = info.normalizedTime - static_cast<float>(loop);
  // At most one sound is posted per update. The first has a window that closes at secondAfter, so
  // a step from 0.2 straight to 0.75 posts only the second.
  if (firstAfter < t && t < secondAfter && !firstFired_) {
    firstFired_ = true;
    Post(animator, firstSound);
  } else if (t >= secondAfter && !secondFired_) {
    secondFired_ = true;
    Post(animator, secondSound);
  }
}

void StateSoundTrigger::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  firstFired_ = secondFired_ = false;
}

void StateSoundTrigger::OnStateMachineExit(engine::Animator&, int) { firstFired_ = secondFired_ = false; }

ParameterDrivenStateTime::ParameterDrivenStateTime(std::string parameter, float min, float max)
    : minValue(min), maxValue(max) {
  SetParameterName(std::move(parameter));
}

// Name and hash change together, since Drive reads the parameter by hash alone.
void ParameterDrivenStateTime::SetParameterName(std::string name) {
  parameterName_ = std::move(name);
  parameterHash_ = engine::Animator::StringToHash(parameterName_);
}

void ParameterDrivenStateTime::OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& i, int layer) {
  Drive(a, i, layer);
}
void ParameterDrivenStateTime::OnStateUpdate(engine::Animator& a, const engine::AnimatorStateInfo& i, int layer) {
  Drive(a, i, layer);
}

void ParameterDrivenStateTime::Drive(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) {
  // The Update(0) at the end reaches OnStateUpdate and so this method again; the flag stops that
  // recursion. Clear lowers it on every way out, early return and exception included.
  if (busy_) return;
  busy_ = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{busy_};

  // Position of the parameter within the range: with 2 and 6 as limits, a value of 3 gives 0.25.
  float target = engine::Mathf::InverseLerp(minValue, maxValue, animator.GetFloat(parameterHash_));
  if (!animator.IsInTransition(layer)) {
    animator.Play(info.fullPathHash, layer, target);
  } else {
    // In a transition only the destination state is driven; the state being left returns here
    // without moving the animator.
    if (animator.GetNextAnimatorStateInfo(layer).fullPathHash != info.fullPathHash) return;
    engine::AnimatorTransitionInfo transition = animator.GetAnimatorTransitionInfo(layer);
    auto clips = ListPool::Get<std::vector<engine::AnimatorClipInfo>>();
    animator.GetNextAnimatorClipInfo(layer, *clips);
    float length = clips->empty() || !clips->front().clip ? 0.0f : clips->front().clip->length();
    clips->clear();
    ListPool::Release(std::move(clips));
    float duration = transition.duration;
    // A fixed duration is in seconds, while the step below needs a fraction of the clip: 0.5 s
    // over a 2 s clip becomes 0.25.
    if (transition.durationUnit == engine::DurationUnit::Fixed && length > 0.0f) duration /= length;
    // Without a clip length or a duration the transition cannot be stepped: hold the state at the target.
    if (length <= 0.0f || duration <= 0.0f) {
      animator.Play(info.fullPathHash, layer, target);
    } else {
      // The cross-fade is issued anew on each call, so it must be told how far it has got, this
      // frame included. With a frame of 0.02 s, a 2 s clip and duration 0.25, t grows by 0.04.
      float t = transition.normalizedTime + engine::Time::deltaTime() / length / duration;
      if (t >= 1.0f)
        animator.Play(info.fullPathHash, layer, target);
      else
        animator.CrossFade(info.fullPathHash, duration, layer, target, t);
    }
  }
  // A zero-length step applies the new position now without advancing time.
  animator.Update(0.0f);
}

}  // namespace kestrel

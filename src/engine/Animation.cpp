/*
 * Keeps a name and a clock for the playing clip: Play sets them, Stop clears them, and Update
 * advances the clock and hands the stretch just covered to SendAnimationEvents. The clip is looked
 * up by name on each update, so one replaced under the same name takes over mid-play.
 */
#include "engine/Animation.h"

#include "engine/AnimationEvents.h"
#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "engine/Time.h"

namespace kestrel::engine {

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
  if (!c) return;
  clips_[name] = std::move(c);
}

std::shared_ptr<AnimationClip> Animation::GetClip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

bool Animation::Play(const std::string& name) {
  if (clips_.count(name) == 0) return false;
  playing_ = name;
  time_ = 0;
  return true;
}

bool Animation::Play() {
  if (!clip) return false;
  // Fills in a missing name only; a different clip already stored under that name is kept and is
  // the one played.
  if (clips_.count(clip->name()) == 0) clips_[clip->name()] = clip;
  return Play(clip->name());
}

void Animation::CrossFade(const std::string& name, float /*fadeLength*/) {
  // Unlike Play, this does not restart a clip that is already playing.
  if (playing_ == name) return;
  Play(name);
}

void Animation::Stop() {
  playing_.clear();
  time_ = 0;
}

void Animation::Start() {
  if (playAutomatically && !isPlaying()) Play();
}

void Animation::Update() {
  if (playing_.empty()) return;
  std::shared_ptr<AnimationClip> c = GetClip(playing_);
  // RemoveClip leaves playing_ alone, so a clip removed while playing is noticed here.
  if (!c) {
    Stop();
    return;
  }
  const float from = time_;
  time_ += Time::deltaTime();
  const bool ended = !c->isLooping() && time_ >= c->length();
  // Stopped first: a receiver may play another clip.
  if (ended) Stop();
  // Stop has reset time_, hence the clip's length as the end: from 0.9 with a 0.2 step, a clip of
  // length 1 covers 0.9 to 1.
  SendAnimationEvents(*c, from, ended ? c->length() : time_, c->isLooping(), gameObject());
}

void RegisterAnimationComponent() {
  ComponentRegistry::Register<Animation>("Animation");
  SerializedFields::Of<Animation>("Animation").Field("playAutomatically", &Animation::playAutomatically);
}

}  // namespace kestrel::engine

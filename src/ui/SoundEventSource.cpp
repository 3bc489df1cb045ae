/*
 * Counts each Play call before handing it to AudioHelper, in one total shared by all instances.
 */
#include "ui/SoundEventSource.h"

#include "engine/GameObject.h"
#include "ui/AudioHelper.h"

namespace kestrel::ui {

namespace {
int posts = 0;
}  // namespace

void SoundEventSource::Play(std::string_view eventName) {
  ++posts;
  AudioHelper::PostEvent(eventName, gameObject());
}

int SoundEventSource::PostCount() { return posts; }

}  // namespace kestrel::ui

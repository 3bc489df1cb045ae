#include "ui/SoundEventSource.h"

#include "engine/GameObject.h"
#include "ui/AudioHelper.h"

namespace kestrel::ui {

void SoundEventSource::Play(std::string_view eventName) { AudioHelper::PostEvent(eventName, gameObject()); }

}  // namespace kestrel::ui

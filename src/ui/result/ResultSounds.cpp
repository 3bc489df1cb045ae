/*
 * Posts a named audio event on the emitter that the app hooks supply.
 */
#include "ui/result/ResultSounds.h"

#include "engine/GameObject.h"
#include "session/AppHooks.h"
#include "ui/AudioHelper.h"

namespace kestrel::ui {

void PostResultSound(const char* name) { AudioHelper::PostEvent(name, session::AppHooks::MusicEmitter()); }

}  // namespace kestrel::ui

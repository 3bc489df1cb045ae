#include "ui/result/ResultParts.h"

#include "session/AppHooks.h"
#include "ui/AudioHelper.h"

namespace kestrel::ui::result {

void PostSound(const char* name) { AudioHelper::PostEvent(name, session::AppHooks::MusicEmitter()); }

}  // namespace kestrel::ui::result

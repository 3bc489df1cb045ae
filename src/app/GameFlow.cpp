#include "app/GameFlow.h"

#include <string>

#include "core/Log.h"

namespace kestrel::app {

engine::EnumeratorPtr GameFlow::Init() { return nullptr; }

void GameFlow::SetReconnectCount(int count) {
  reconnectCount_ = count;
  if (count >= 7) Log::Notice("game flow: the lobby connection dropped " + std::to_string(count) + " times");
}

}  // namespace kestrel::app

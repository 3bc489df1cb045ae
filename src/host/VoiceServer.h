#pragma once
// The voice service's side of the match's voice room, on the device's voice
// engine: when the game joins a room the service registers the player's
// account and reports the join; a frame at a time a mate's account joins, the
// two speak, the connection is interrupted and lost and the room joined again,
// and the mate goes offline. When the game leaves, the service reports the leave.

#include <cstddef>
#include <functional>
#include <string>

namespace kestrel::host {

class VoiceServer {
 public:
  using Say = std::function<void(const std::string&)>;
  void Frame(const Say& say);

 private:
  size_t seen_ = 0;  ///< the engine's calls already answered
  int step_ = 0;     ///< the next step after a join; 0 while none is in a room
  std::string channel_;
};

}  // namespace kestrel::host

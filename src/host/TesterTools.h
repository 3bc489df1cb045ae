#pragma once
// The tester's course on --tester-tools (a road without a match): the host
// stands in for a developer build, whose settings have the start-up place the
// debug prefab, and once the player is signed in plays a tester at it. It reads the panels'
// rows, presses the quality panel's switches twice over (each pass reported
// from the rows), the memory overlay's two actions and the developer
// commands, sends the lobby request panel's text and number, picks request
// 106 in the message panel's levels and sends it once and repeatedly, and runs
// the command console's commands. The log console is shown, expanded, filtered
// by its toggles, an entry picked, switched by its frame-rate parts, cleared
// and last hidden by the developer command. Before the last commands it starts
// the repeat-call panel at a typed period and stops it. One act a frame, each reported.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/GameObject.h"

namespace kestrel::peers {
class LobbyPeer;
}

namespace kestrel::host {

class TesterTools {
 public:
  using Say = std::function<void(const std::string&)>;

  /// One act a frame from `kStartSeconds` after the sign-in; nothing once done.
  void Frame(bool signedIn, double step, const Say& say, const peers::LobbyPeer& lobby);
  bool Done() const { return step_ == kDone; }

 private:
  static constexpr double kStartSeconds = 4.0;
  static constexpr int kDone = 100;
  /// Frames the tester waits at most for the loopback lobby to take what was sent.
  static constexpr int kWaitFrames = 300;
  int acceptsBefore_ = 0;
  void Place(const Say& say);
  void QualityPass(int pass, const Say& say);
  void MemoryAndDevice(const Say& say);
  /// False while the act waits for the console.
  bool Console(int act, const Say& say);
  void LobbyRequests(const Say& say, const peers::LobbyPeer& lobby);
  void Messages(int act, const Say& say, const peers::LobbyPeer& lobby);
  void Commands(int act, const Say& say, const peers::LobbyPeer& lobby);
  /// The repeat-call panel: started at a typed period, stopped; false while the act waits.
  bool Repeater(int act, const Say& say);

  double waited_ = 0;
  int step_ = 0;
  int frames_ = 0;
  engine::Ref<engine::GameObject> overlay_;
  int repeaterCalls_ = 0;
};

}  // namespace kestrel::host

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
// and last hidden by the developer command. One act a frame, each reported.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/GameObject.h"

namespace kestrel::host {

class TesterTools {
 public:
  using Say = std::function<void(const std::string&)>;
  /// How many requests of a tag the loopback lobby has taken.
  using LobbyCount = std::function<size_t(int tag)>;

  void Frame(bool signedIn, double step, const Say& say, const LobbyCount& lobbyCount);
  bool Done() const { return step_ == kDone; }

 private:
  static constexpr double kStartSeconds = 4.0;
  static constexpr int kDone = 100;
  void Place(const Say& say);
  void QualityPass(int pass, const Say& say);
  void MemoryAndDevice(const Say& say);
  void Console(int act, const Say& say);
  void LobbyRequests(const Say& say, const LobbyCount& lobbyCount);
  void Messages(int act, const Say& say, const LobbyCount& lobbyCount);
  void Commands(int act, const Say& say, const LobbyCount& lobbyCount);

  double waited_ = 0;
  int step_ = 0;
  int frames_ = 0;
  engine::Ref<engine::GameObject> overlay_;
};

}  // namespace kestrel::host

#pragma once
// Testers' stepping of the room flow: each call asks for the next request of
// a kind's sequence. Nothing is sent by this least form: it counts and logs.

#include <map>

namespace kestrel::battle {

class RoomFlowDebug {
 public:
  static void SendNextRequest(int kind);
  /// How often a kind was asked for (tests).
  static int Count(int kind);
  static void Reset();

 private:
  static std::map<int, int>& Counts();
};

}  // namespace kestrel::battle

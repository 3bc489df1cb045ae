#pragma once
// The latest latencies of the two links, in milliseconds, for the interface's
// ping displays: the lobby's as the scripts store it, the battle's as half the
// round trip of the last answered battle heartbeat (0 until measured).
// Main thread only.

namespace kestrel::session {

class LobbyLinkState {
 public:
  static int GetPing();
  static void SetPing(int milliseconds);
};

class BattleLinkState {
 public:
  static int GetPing();
  static void SetPing(int milliseconds);
  /// Stores half of a measured round trip.
  static void SetRoundTrip(int milliseconds) { SetPing(milliseconds / 2); }
};

}  // namespace kestrel::session

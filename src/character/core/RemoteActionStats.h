#pragma once
// What the client applied of the other players' weapon handling, for the
// run's summary: full reloads their weapons took, stance changes their
// characters made, and item switches that finished.

namespace kestrel::character {

struct RemoteActionStats {
  int reloads = 0;
  int crouches = 0;
  int standUps = 0;
  int switches = 0;
};

RemoteActionStats& GetRemoteActionStats();

}  // namespace kestrel::character

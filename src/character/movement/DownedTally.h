#pragma once
// What the local character's knock-down and downed forms did in the run, for
// its summary: knock-downs begun, entries into the downed form, and the
// times it got up again out of either, the further forms, and the server's
// downed notices.

namespace kestrel::character {

struct DownedTally {
  int knockDowns = 0;
  /// Knock-downs begun out of a crouch and out of lying prone.
  int fromCrouch = 0;
  int fromProne = 0;
  /// Knock-downs begun on the way down to lying, and on the way up from it.
  int onWayDown = 0;
  int onWayUp = 0;
  int downed = 0;
  int upAgain = 0;
  /// Entries into the second (47) and third (48) downed forms.
  int secondForm = 0;
  int thirdForm = 0;
  /// The server's downed notices the agent heard.
  struct Notices {
    int downed = 0;
    int secondForm = 0;
    int mainForm = 0;
    int revived = 0;
    /// Downed notices that found the character hanging on its rope, or on a mounted gun.
    int onRope = 0;
    int onMountedGun = 0;
  } notices;
};

DownedTally& GetDownedTally();

}  // namespace kestrel::character

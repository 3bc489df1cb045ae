#pragma once
// The static set-up of the networked scene objects. Prepare only makes sure
// the set-up's state exists before the first object of a battle asks for it.

namespace kestrel::world {

class NetworkObjectSetup {
 public:
  static void Prepare() { ++State().prepared; }
  /// How many times Prepare ran.
  static int GetPrepareCount() { return State().prepared; }

 private:
  struct Setup {
    int prepared = 0;
  };
  static Setup& State() {
    static Setup s;
    return s;
  }
};

}  // namespace kestrel::world

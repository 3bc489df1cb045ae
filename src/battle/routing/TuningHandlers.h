#pragma once
// The server's tuning pushes, kept at once in the row override cache (no
// battle session needed, no command queued): one value into one settings
// slot per push, weapon and buff row changes and restores, and the notice
// that the overrides changed. A value the cache refuses (not finite, a mode
// outside its states) is logged and the slot keeps what it held. Main thread
// only.

#include <cstddef>
#include <cstdint>

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class TuningHandlers {
 public:
  /// How a push's value becomes its slot's.
  enum class Conversion : uint8_t {
    Float,      ///< as sent
    Flag,       ///< as sent
    Mode,       ///< 0, 1 or 2: the slot's first, second or third state
    FixedFour,  ///< an unsigned value with four decimals: 15000 is 1.5
    Int,        ///< an unsigned value as a signed int
  };
  struct Binding {
    uint32_t messageId;
    int slot;
    Conversion conversion;
  };
  /// The slot each push writes, by message id; slot 13 has none.
  static const Binding* Find(uint32_t messageId);

  static void Install(BattleClient& client);

  /// The display override id (the push's low 16 bits): kept in the cache, and its display pair
  /// (the id, 0) given to the local character and every character of the running battle.
  static void ApplyDisplayId(uint32_t value);
  /// Every overridden row put back and the cache dropped (push 1000065, which has no fields).
  static void RestoreAll();

  /// Buff rows changed by the server and given back, in this process (the run's summary).
  struct BuffRowTally {
    int changed = 0;
    int givenBack = 0;
  };
  static BuffRowTally BuffRows();
};

}  // namespace kestrel::battle::routing

#pragma once
// What the server's whole-battle state lists ask of the level's static
// objects (filed by prop id in the battle context): keyed parts of a
// component's state, a world object's state byte and values, and the staged
// objects a state list rebuilds. Main thread only.

#include <cstdint>
#include <vector>

namespace kestrel::battle {

/// A scene component whose state has parts by key.
class IKeyedStateObject {
 public:
  virtual ~IKeyedStateObject() = default;
  /// The whole state back to its start.
  virtual void ResetState() = 0;
  /// The part of the key takes the values.
  virtual void ApplyKeyState(uint8_t key, const std::vector<uint32_t>& values) = 0;
  /// The part of the key alone back to its start.
  virtual void ResetKeyState(uint8_t key) = 0;
};

/// A world object with a state byte and a list of values.
class IWorldStateObject {
 public:
  virtual ~IWorldStateObject() = default;
  virtual void SetWorldState(uint8_t state) = 0;
  virtual void ApplyWorldValues(const std::vector<uint32_t>& values) = 0;
};

/// An object a state list rebuilds: every one hears the list begin, each listed one is put in
/// a stage, cleared and given its keyed values.
class IStagedStateObject {
 public:
  virtual ~IStagedStateObject() = default;
  virtual void OnStateListBegin() = 0;
  virtual void SetStateStage(int32_t stage) = 0;
  virtual void ClearState() = 0;
  virtual void ApplyStagedValues(uint8_t key, const std::vector<uint32_t>& values) = 0;
};

}  // namespace kestrel::battle

#pragma once
// What a component or settings asset hears from the asset reader: once its
// fields are set from the file, before anything in the tree wakes (settings:
// before they are enabled). Types derive from it beside their engine base.
// Main thread only.

namespace kestrel::engine {

class ISerializationCallbackReceiver {
 public:
  virtual ~ISerializationCallbackReceiver() = default;
  virtual void OnAfterDeserialize() = 0;
};

}  // namespace kestrel::engine

#pragma once
// The installed backend of one platform service: a recording stand-in by
// default, replaceable by a real backend (or a fresh stand-in in tests).
// Any thread may read the slot; Install is for start-up and tests.

#include <memory>
#include <mutex>

namespace kestrel::platform {

/// `Tag` tells apart two slots of one interface (the keychain and the user defaults).
template <class Interface, class StandInType, class Tag = Interface>
class ServiceSlot {
 public:
  static Interface& Get() { return *Shared(); }
  static std::shared_ptr<Interface> Shared() {
    auto& s = Slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.service) s.service = std::make_shared<StandInType>();
    return s.service;
  }
  /// Null puts a fresh stand-in back.
  static void Install(std::shared_ptr<Interface> service) {
    auto& s = Slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.service = service ? std::move(service) : std::make_shared<StandInType>();
  }
  /// The installed backend when it is the stand-in, else null.
  static StandInType* StandIn() { return dynamic_cast<StandInType*>(Shared().get()); }

 private:
  struct State {
    std::mutex mutex;
    std::shared_ptr<Interface> service;
  };
  static State& Slot() {
    static auto* state = new State();
    return *state;
  }
};

}  // namespace kestrel::platform

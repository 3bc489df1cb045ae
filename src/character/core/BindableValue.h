#pragma once
// A producer's value and the one consumer that shows it: the consumer binds
// a value, an event and an end callback and hears the current value at once;
// the producer sets values, raises events and the end. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kestrel::character {

template <class T, class E = int>
class BindableValue {
 public:
  explicit BindableValue(T value = T{}) : value_(std::move(value)) {}

  /// Replaces all three callbacks (any may be empty), then delivers the current value.
  void Bind(std::function<void(const T&)> onValue, std::function<void(const E&)> onEvent,
            std::function<void()> onEnd) {
    onValue_ = std::move(onValue);
    onEvent_ = std::move(onEvent);
    onEnd_ = std::move(onEnd);
    Set(value_);
  }
  void Set(T value) {
    value_ = std::move(value);
    if (onValue_) onValue_(value_);
  }
  void RaiseEvent(const E& argument) {
    if (onEvent_) onEvent_(argument);
  }
  void RaiseEnd() {
    if (onEnd_) onEnd_();
  }
  const T& Get() const { return value_; }

 private:
  std::function<void(const T&)> onValue_;
  std::function<void(const E&)> onEvent_;
  std::function<void()> onEnd_;
  T value_;
};

/// The local character's status as a widget shows it: a leading flag (set in
/// the first value, clear in the agent's partial updates) and optional values.
struct CharacterStatus {
  bool Initial = false;
  std::optional<float> Health;
  std::optional<float> Armour;
  std::optional<int32_t> BlockedState;
  std::optional<int32_t> ItemCount;
  std::optional<float> ValueA;
  std::optional<float> ValueB;
};

/// A status channel whose first value has its flag set and nothing else.
inline std::unique_ptr<BindableValue<CharacterStatus>> CreateStatusChannel() {
  CharacterStatus first;
  first.Initial = true;
  return std::make_unique<BindableValue<CharacterStatus>>(first);
}

}  // namespace kestrel::character

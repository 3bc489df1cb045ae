#pragma once
// A value a presenter publishes to one listener (a panel model): publishing
// stores the value and hands it to the change callback. Main thread only.

#include <functional>
#include <utility>

namespace kestrel {

template <class T>
class ValueModel {
 public:
  using Callback = std::function<void(const T&)>;
  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  void Publish(const T& value) {
    value_ = value;
    ++published_;
    if (callback_) callback_(value_);
  }
  const T& Get() const { return value_; }
  int PublishCount() const { return published_; }

 private:
  T value_{};
  Callback callback_;
  int published_ = 0;
};

}  // namespace kestrel

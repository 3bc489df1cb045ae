#pragma once
// A pooled command that writes and reads one int of its target through the
// target's value interface. Main thread only.

#include <cstddef>
#include <cstdint>

namespace kestrel::character {

/// An object with one int value others set and read.
class IIntValueTarget {
 public:
  virtual ~IIntValueTarget() = default;
  virtual void SetIntValue(int32_t value) = 0;
  virtual int32_t GetIntValue() const = 0;
};

class TargetValueCommand {
 public:
  /// A pooled (or new) command on the target.
  static TargetValueCommand* Get(IIntValueTarget* target);
  /// Sets the target's value; nothing without a target.
  void Execute(int32_t value);
  /// The target's value; 0 without a target.
  int32_t Query() const;
  /// Back to the pool; the command must not be used afterwards.
  void Release();
  static size_t PooledCount();

 private:
  IIntValueTarget* target_ = nullptr;
};

}  // namespace kestrel::character

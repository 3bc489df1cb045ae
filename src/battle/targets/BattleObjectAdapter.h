#pragma once
// Presents a battle manager's object through the six operations battle code
// reads of an object: operation 0 is the object's first value as a ratio of
// 100, operations 1 to 5 are the object's own; it never blocks and always
// shows. Made by the settings side for the objects it wraps.

#include <cstdint>
#include <memory>
#include <utility>

namespace kestrel::battle {

/// The six operations.
class IBattleObjectOps {
 public:
  virtual ~IBattleObjectOps() = default;
  /// (numerator, denominator).
  virtual std::pair<int64_t, int64_t> Op0() const = 0;
  virtual int64_t Op1() const = 0;
  virtual int64_t Op2() const = 0;
  virtual int64_t Op3() const = 0;
  virtual int64_t Op4() const = 0;
  virtual int64_t Op5() const = 0;
};

/// The adapted object: its first value and its operations 1 to 5.
class IAdaptedBattleObject {
 public:
  virtual ~IAdaptedBattleObject() = default;
  virtual int64_t GetFirstValue() const = 0;
  virtual int64_t Op1() const = 0;
  virtual int64_t Op2() const = 0;
  virtual int64_t Op3() const = 0;
  virtual int64_t Op4() const = 0;
  virtual int64_t Op5() const = 0;
};

class BattleObjectAdapter final : public IBattleObjectOps {
 public:
  BattleObjectAdapter(int64_t value, std::shared_ptr<const IAdaptedBattleObject> inner)
      : value_(value), inner_(std::move(inner)) {}
  /// (first value / 100, 100); (0, 100) without an inner object.
  std::pair<int64_t, int64_t> Op0() const override { return {inner_ ? inner_->GetFirstValue() / 100 : 0, 100}; }
  int64_t Op1() const override { return inner_ ? inner_->Op1() : 0; }
  int64_t Op2() const override { return inner_ ? inner_->Op2() : 0; }
  int64_t Op3() const override { return inner_ ? inner_->Op3() : 0; }
  int64_t Op4() const override { return inner_ ? inner_->Op4() : 0; }
  int64_t Op5() const override { return inner_ ? inner_->Op5() : 0; }
  bool IsBlocking() const { return false; }
  bool IsShown() const { return true; }
  int64_t GetValue() const { return value_; }

 private:
  int64_t value_;
  std::shared_ptr<const IAdaptedBattleObject> inner_;
};

}  // namespace kestrel::battle

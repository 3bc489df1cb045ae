#pragma once
// What an item's pose may do right now, as flag bits the character's view
// keeps for the current item (record A) and a second item (record B), and
// one yes/no answer derived from them. Rule sets are stateless, one per
// behaviour: they read the view through IViewRuleContext and set or clear
// bits; the table holds one shared instance of each, picked by index.
// Main thread only.

#include <array>
#include <cstdint>

#include "engine/Vector.h"

namespace kestrel::character {

class Equipment;

class ViewFlags {
 public:
  int32_t GetValue() const { return value_; }
  /// Stores a different value and marks the record changed.
  void SetValue(int32_t v);
  /// Sets (on) or clears the mask's bits; a different value marks the record changed.
  void SetBits(bool on, int32_t mask);
  /// Everything 0 and false, and changed.
  void Reset();
  bool IsChanged() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  bool GetCachedResult() const { return cachedResult_; }
  void SetCachedResult(bool result) { cachedResult_ = result; }
  int32_t GetExtra() const { return extra_; }
  void SetExtra(int32_t v) { extra_ = v; }

 private:
  int32_t value_ = 0;
  bool changed_ = true;
  int32_t extra_ = 0;
  bool cachedResult_ = false;
};

/// What the rule sets read of the view, in its operations' order.
class IViewRuleContext {
 public:
  virtual ~IViewRuleContext() = default;
  virtual float GetValue0() const = 0;
  virtual float GetValue1() const = 0;
  virtual engine::Vector2 GetVector2() const = 0;
  virtual int32_t GetState3() const = 0;
  virtual int32_t GetState4() const = 0;
  virtual ViewFlags& GetRecordA() = 0;
  virtual ViewFlags& GetRecordB() = 0;
  virtual bool GetFlag7() const = 0;
  virtual const Equipment* GetItem8() const = 0;
  /// A battle-clock time: the delay of the full rule set's answer runs from it.
  virtual float GetTime9() const = 0;
};

class ViewRuleSet {
 public:
  virtual ~ViewRuleSet() = default;
  virtual bool Check(IViewRuleContext& c) { (void)c; return false; }
  virtual void Step1(IViewRuleContext& c) { (void)c; }
  virtual void Step2(IViewRuleContext& c) { (void)c; }
  virtual void Step3(IViewRuleContext& c) { (void)c; }
  virtual void Step4(IViewRuleContext& c) { (void)c; }
  virtual void Step5(IViewRuleContext& c) { (void)c; }
  virtual void Step6(IViewRuleContext& c) { (void)c; }
  /// Resets the record, then runs the six steps in order.
  void Evaluate(IViewRuleContext& c, ViewFlags& record);
  /// How the view reads a record's answer: a changed record is checked again
  /// (and no longer changed), else the answer kept from the last check.
  bool ReadResult(IViewRuleContext& c, ViewFlags& record);
};

class ViewRuleTable {
 public:
  static constexpr int kCount = 9;
  /// The rule set an item uses when its view gives none.
  static constexpr int kDefaultIndex = 1;
  /// The entry; an index outside 0 to 8 is logged and gives entry 1.
  static ViewRuleSet& Get(int32_t index);
};

}  // namespace kestrel::character

#pragma once
// The description of one action the operation panel shows and triggers: the
// id of its timed-operation row, the row's value, three actions, whether it
// is available and how far it has got. Item controllers make one for their
// item; the operation target arbiter makes and keeps one per registered id. The
// callback fields are typed, so a callback of another kind cannot be added;
// adding and removing swap the field with compare-and-swap, so changes from
// several threads are never lost. Everything else runs on the main thread.

#include <atomic>
#include <mutex>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/PackedId.h"

namespace kestrel::character {

/// An immutable, ordered list of callables, each with an identity of its own
/// (keep the value to remove it later). Calling runs them in order; a list
/// with a result answers the last one's (a default value when empty).
template <class R>
class OperationCallback {
 public:
  OperationCallback() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, OperationCallback> && std::is_invocable_r_v<R, F&>)
  OperationCallback(F&& f)  // NOLINT: a callable converts as a delegate does
      : list_(std::make_shared<const List>(1, std::make_shared<const Fn>(std::forward<F>(f)))) {}

  bool empty() const { return !list_ || list_->empty(); }
  explicit operator bool() const { return !empty(); }
  size_t size() const { return list_ ? list_->size() : 0; }

  R operator()() const {
    if constexpr (std::is_void_v<R>) {
      if (list_)
        for (const auto& f : *list_) (*f)();
    } else {
      R result{};
      if (list_)
        for (const auto& f : *list_) result = (*f)();
      return result;
    }
  }

  friend OperationCallback operator+(const OperationCallback& a, const OperationCallback& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    auto list = std::make_shared<List>(*a.list_);
    list->insert(list->end(), b.list_->begin(), b.list_->end());
    return OperationCallback(std::move(list));
  }
  /// `a` without the last occurrence of each of `b`'s callables.
  friend OperationCallback operator-(const OperationCallback& a, const OperationCallback& b) {
    if (a.empty() || b.empty()) return a;
    auto list = std::make_shared<List>(*a.list_);
    for (const auto& f : *b.list_)
      for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (*it == f) {
          list->erase(std::next(it).base());
          break;
        }
    return OperationCallback(std::move(list));
  }

 private:
  using Fn = std::function<R()>;
  using List = std::vector<std::shared_ptr<const Fn>>;
  explicit OperationCallback(std::shared_ptr<const List> list) : list_(std::move(list)) {}
  std::shared_ptr<const List> list_;
};

class TimedOperation {
 public:
  using Action = OperationCallback<void>;
  using Query = OperationCallback<bool>;
  using Progress = OperationCallback<float>;
  /// The value of an operation whose id has no row.
  static constexpr int64_t kDefaultValue = 0;

  /// Without an availability query the operation is available; the value is
  /// the id's row value, or the default without a row.
  explicit TimedOperation(int32_t id, Action action1 = {}, Action action2 = {}, Action action3 = {},
                          Query isAvailable = {}, Progress progress = {});
  TimedOperation(const TimedOperation&) = delete;
  TimedOperation& operator=(const TimedOperation&) = delete;

  void AddAction1(const Action& a) { Add(action1_, a); }
  void RemoveAction1(const Action& a) { Remove(action1_, a); }
  void AddAction2(const Action& a) { Add(action2_, a); }
  void RemoveAction2(const Action& a) { Remove(action2_, a); }
  void AddAction3(const Action& a) { Add(action3_, a); }
  void RemoveAction3(const Action& a) { Remove(action3_, a); }
  void AddProgress(const Progress& p) { Add(progress_, p); }
  void RemoveProgress(const Progress& p) { Remove(progress_, p); }

  bool IsAvailable() const { return (*isAvailable_.load())(); }
  /// 0 without a progress query.
  float GetProgress() const { return (*progress_.load())(); }
  void RunAction1() const { (*action1_.load())(); }
  void RunAction2() const { (*action2_.load())(); }
  void RunAction3() const { (*action3_.load())(); }

  int32_t GetId() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  int64_t GetValue() const { return value_; }
  void SetValue(int64_t value) { value_ = value; }
  int32_t GetCount() const { return count_; }
  void SetCount(int32_t count) { count_ = count; }

  /// The row value of an operation id; the default without a row.
  static int64_t ValueOf(int32_t id);

 private:
  // A callback list swapped whole under a lock: readers copy the pointer and
  // call outside it, so a callback may add or remove callbacks.
  template <class C>
  class Field {
   public:
    explicit Field(std::shared_ptr<const C> value) : value_(std::move(value)) {}
    std::shared_ptr<const C> load() const {
      std::lock_guard<std::mutex> lock(mutex_);
      return value_;
    }
    template <class F>
    void Update(F combine) {
      std::lock_guard<std::mutex> lock(mutex_);
      value_ = std::make_shared<const C>(combine(*value_));
    }

   private:
    mutable std::mutex mutex_;
    std::shared_ptr<const C> value_;
  };
  template <class C>
  static void Add(Field<C>& field, const C& c) {
    field.Update([&](const C& current) { return current + c; });
  }
  template <class C>
  static void Remove(Field<C>& field, const C& c) {
    field.Update([&](const C& current) { return current - c; });
  }

  Field<Action> action1_, action2_, action3_;
  Field<Query> isAvailable_;
  Field<Progress> progress_;
  int32_t id_;
  int64_t value_ = kDefaultValue;
  int32_t count_ = 0;
};

/// The shared ready-made callbacks: two that answer yes and one that answers no (made once).
class TimedOperationDefaults {
 public:
  static const TimedOperationDefaults& Get();
  TimedOperation::Query yes;
  TimedOperation::Query yesB;
  TimedOperation::Query no;
};

}  // namespace kestrel::character

#pragma once
// Delegate-like callback values: an immutable, ordered invocation list of
// callables, each a (target, function) pair. Two callables are equal when both
// parts are equal, so a member function bound to the same object, or the same
// free function, can be removed by building the value again. A lambda gets an
// identity of its own: keep the Callback value to remove it later.
//
//   Callback<int> c = Callback<int>::Bind<&Foo::OnCount>(foo);
//   c = c + Callback<int>(&LogCount);
//   c(3);   // Foo::OnCount(3), then LogCount(3)
//
// Values are cheap to copy (one shared list) and never change once made, so a
// running invocation is unaffected by listeners added or removed meanwhile.

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrel {

class EventMessenger;

template <class... A>
class Callback {
 public:
  using Fn = void (*)(const void* target, const A&... args);

  struct Callable {
    const void* target = nullptr;
    Fn fn = nullptr;
    std::shared_ptr<const void> keep;  ///< owns a bound functor, if any
    bool operator==(const Callable& o) const { return target == o.target && fn == o.fn; }
  };

  /// The empty value (no callables).
  Callback() = default;
  Callback(std::nullptr_t) {}

  /// A free function; a null pointer gives the empty value.
  Callback(void (*f)(A...)) {
    if (f) Single({reinterpret_cast<const void*>(f), &CallFree, nullptr});
  }

  /// Any other callable object; each construction is a callable of its own.
  template <class F>
    requires(!std::is_convertible_v<F, void (*)(A...)> && !std::is_same_v<std::remove_cvref_t<F>, Callback> &&
             std::is_invocable_v<std::remove_cvref_t<F>&, const A&...>)
  Callback(F&& f) {
    using Stored = std::remove_cvref_t<F>;
    auto holder = std::make_shared<Stored>(std::forward<F>(f));
    const void* target = holder.get();
    Single({target, &CallFunctor<Stored>, std::move(holder)});
  }

  /// A member function on an object (the object must outlive the callback).
  template <auto Method, class T>
  static Callback Bind(T& object) {
    Callback c;
    c.Single({static_cast<const void*>(&object), &CallMember<Method, T>, nullptr});
    return c;
  }

  bool empty() const { return !list_ || list_->empty(); }
  explicit operator bool() const { return !empty(); }
  size_t size() const { return list_ ? list_->size() : 0; }
  const std::vector<Callable>* callables() const { return list_.get(); }

  /// Calls every callable in list order; an exception ends the invocation.
  void operator()(const A&... args) const {
    if (!list_) return;
    std::shared_ptr<const std::vector<Callable>> hold = list_;
    for (const Callable& c : *hold) c.fn(c.target, args...);
  }

  /// This list followed by `other`'s.
  friend Callback operator+(const Callback& a, const Callback& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    auto list = std::make_shared<std::vector<Callable>>(*a.list_);
    list->insert(list->end(), b.list_->begin(), b.list_->end());
    Callback r;
    r.list_ = std::move(list);
    return r;
  }

  /// This list without the last contiguous occurrence of `other`'s list; the
  /// same value when it does not occur, empty when nothing remains.
  friend Callback operator-(const Callback& a, const Callback& b) {
    if (a.empty() || b.empty()) return a;
    const std::vector<Callable>& src = *a.list_;
    const std::vector<Callable>& run = *b.list_;
    if (run.size() > src.size()) return a;
    for (size_t start = src.size() - run.size() + 1; start-- > 0;) {
      bool match = true;
      for (size_t k = 0; k < run.size() && match; ++k) match = src[start + k] == run[k];
      if (!match) continue;
      if (run.size() == src.size()) return Callback();
      auto list = std::make_shared<std::vector<Callable>>();
      list->reserve(src.size() - run.size());
      list->insert(list->end(), src.begin(), src.begin() + static_cast<std::ptrdiff_t>(start));
      list->insert(list->end(), src.begin() + static_cast<std::ptrdiff_t>(start + run.size()), src.end());
      Callback r;
      r.list_ = std::move(list);
      return r;
    }
    return a;
  }

  friend bool operator==(const Callback& a, const Callback& b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty();
    return *a.list_ == *b.list_;
  }

 private:
  friend class EventMessenger;

  // For callers that already hold the list alive (the messenger's broadcast).
  void InvokeHeld(const A&... args) const {
    for (const Callable& c : *list_) c.fn(c.target, args...);
  }
  // As InvokeHeld, but a callable that throws is reported and the next one runs.
  template <class OnError>
  void InvokeEachHeld(const OnError& onError, const A&... args) const {
    for (const Callable& c : *list_) {
      try {
        c.fn(c.target, args...);
      } catch (...) {
        onError(std::current_exception());
      }
    }
  }

  void Single(Callable c) { list_ = std::make_shared<const std::vector<Callable>>(1, std::move(c)); }

  static void CallFree(const void* target, const A&... args) {
    reinterpret_cast<void (*)(A...)>(const_cast<void*>(target))(args...);
  }
  template <class F>
  static void CallFunctor(const void* target, const A&... args) {
    (*static_cast<F*>(const_cast<void*>(target)))(args...);
  }
  template <auto Method, class T>
  static void CallMember(const void* target, const A&... args) {
    (static_cast<T*>(const_cast<void*>(target))->*Method)(args...);
  }

  std::shared_ptr<const std::vector<Callable>> list_;
};

}  // namespace kestrel

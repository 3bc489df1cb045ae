#pragma once
// The engine's enumerator protocol (advance, current value, reset) and the
// C++20 coroutine type `Routine` that game code writes its enumerators with.
//
//   Routine Fade() {
//     co_yield nullptr;                          // resume next frame
//     co_yield WaitForSeconds(0.5f);             // an engine wait object
//     co_yield Child();                          // a nested enumerator
//   }
//
// Keep coroutine bodies simple: g++ 12 mishandles some temporaries in co_yield
// operands, so yield named values or plain constructor calls.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kestrel::engine {

/// Base of the values the engine itself waits on (seconds, end of frame, ...).
class YieldInstruction {
 public:
  virtual ~YieldInstruction() = default;
};

class IEnumerator;
using EnumeratorPtr = std::shared_ptr<IEnumerator>;
using YieldInstructionPtr = std::shared_ptr<YieldInstruction>;

/// Raised by one-shot enumerators on Reset.
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// What an enumerator yielded: null, a nested enumerator, an engine wait
/// object, or some other (boxed) value.
class YieldValue {
 public:
  enum class Kind { Null, Enumerator, Instruction, Boxed };

  YieldValue() = default;
  YieldValue(std::nullptr_t) {}
  YieldValue(EnumeratorPtr e) : kind_(e ? Kind::Enumerator : Kind::Null), enumerator_(std::move(e)) {}
  YieldValue(YieldInstructionPtr y) : kind_(y ? Kind::Instruction : Kind::Null), instruction_(std::move(y)) {}
  static YieldValue Boxed(int64_t v) {
    YieldValue r;
    r.kind_ = Kind::Boxed;
    r.boxed_ = v;
    return r;
  }

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  const EnumeratorPtr& enumerator() const { return enumerator_; }
  const YieldInstructionPtr& instruction() const { return instruction_; }
  int64_t boxed() const { return boxed_; }

  /// The wait object as a given instruction type, or null.
  template <class T>
  T* As() const {
    return dynamic_cast<T*>(instruction_.get());
  }

 private:
  Kind kind_ = Kind::Null;
  EnumeratorPtr enumerator_;
  YieldInstructionPtr instruction_;
  int64_t boxed_ = 0;
};

/// The engine's enumerator protocol.
class IEnumerator {
 public:
  virtual ~IEnumerator() = default;
  /// Advances; false once the enumerator has ended.
  virtual bool MoveNext() = 0;
  /// The value yielded by the last advance.
  virtual const YieldValue& Current() const = 0;
  /// One-shot enumerators raise NotSupportedError.
  virtual void Reset() = 0;
};

/// A one-shot enumerator written as a C++20 coroutine.
class Routine final : public IEnumerator {
 public:
  struct promise_type {
    YieldValue current;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    std::suspend_always yield_value(std::nullptr_t) noexcept {
      current = YieldValue();
      return {};
    }
    std::suspend_always yield_value(YieldValue v) noexcept {
      current = std::move(v);
      return {};
    }
    template <std::integral I>
    std::suspend_always yield_value(I v) noexcept {
      current = YieldValue::Boxed(static_cast<int64_t>(v));
      return {};
    }
    template <class T>
      requires std::derived_from<T, YieldInstruction>
    std::suspend_always yield_value(std::shared_ptr<T> p) noexcept {
      current = YieldValue(YieldInstructionPtr(std::move(p)));
      return {};
    }
    template <class T>
      requires std::derived_from<T, IEnumerator>
    std::suspend_always yield_value(std::shared_ptr<T> p) noexcept {
      current = YieldValue(EnumeratorPtr(std::move(p)));
      return {};
    }
    /// A wait object or a nested enumerator given by value.
    template <class T>
      requires(std::derived_from<std::remove_cvref_t<T>, YieldInstruction> ||
               std::derived_from<std::remove_cvref_t<T>, IEnumerator>) &&
              (!std::is_lvalue_reference_v<T>)
    std::suspend_always yield_value(T&& v) {
      using U = std::remove_cvref_t<T>;
      if constexpr (std::derived_from<U, YieldInstruction>) {
        current = YieldValue(YieldInstructionPtr(std::make_shared<U>(std::move(v))));
      } else {
        current = YieldValue(EnumeratorPtr(std::make_shared<U>(std::move(v))));
      }
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() override { Destroy(); }

  bool MoveNext() override {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    if (handle_.promise().error) {
      std::exception_ptr e = std::exchange(handle_.promise().error, nullptr);
      handle_.promise().current = YieldValue();
      std::rethrow_exception(e);
    }
    if (handle_.done()) {
      handle_.promise().current = YieldValue();
      return false;
    }
    return true;
  }

  const YieldValue& Current() const override {
    static const YieldValue kNull;
    return handle_ ? handle_.promise().current : kNull;
  }

  void Reset() override { throw NotSupportedError("coroutines are one-shot and cannot be reset"); }

  /// True when the routine holds a body that has not ended.
  bool Valid() const { return handle_ && !handle_.done(); }

  /// Moves the routine into a shared enumerator (what the engine and nested runners hold).
  EnumeratorPtr Share() && { return std::make_shared<Routine>(std::move(*this)); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace kestrel::engine

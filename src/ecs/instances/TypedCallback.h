#pragma once
// Hands an argument that arrives through a polymorphic base to a callback
// that takes a T, for handlers that receive untyped arguments. Neither a wrong
// type nor a failing callback reaches the caller: both are logged (two error
// lines: the failure with the argument, then the exception's type) and the
// call returns. The check is dynamic_cast, so an argument of a class derived
// from T reaches the callback. A null argument writes one error naming T.
//
//   TypedCallback::Invoke<LoginReply>(message, [](LoginReply& reply) { ... });

#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/CollectionErrors.h"
#include "core/TypeName.h"

namespace kestrel::ecs {

class TypedCallback {
 public:
  template <class T, class A>
    requires std::is_polymorphic_v<A>
  static void Invoke(A* argument, const std::function<void(T&)>& callback) {
    if (!argument) return NullArgument(TypeName<T>());
    try {
      T* typed = dynamic_cast<T*>(argument);
      if (!typed) throw InvalidCastError("an argument of " + TypeName(typeid(*argument)) + " is not a " + TypeName<T>());
      if (!callback) throw NullReferenceError("no callback for " + TypeName<T>());
      callback(*typed);
    } catch (const std::exception& e) {
      LogFailure(typeid(*argument), Describe(*argument), e);
    } catch (...) {
      LogFailure(typeid(*argument), Describe(*argument), UnknownFailure());
    }
  }

  /// Two errors: the failure's message with the argument's type and text,
  /// then the exception's type (where a stack trace would stand).
  static void LogFailure(const std::type_info& argumentType, const std::string& argumentText, const std::exception& e);

 private:
  template <class A>
  static std::string Describe(const A& argument) {
    if constexpr (requires { argument.ToString(); }) return std::string(argument.ToString());
    else return TypeName(typeid(argument));
  }
  static void NullArgument(const std::string& expected);
  static const std::exception& UnknownFailure();
};

}  // namespace kestrel::ecs

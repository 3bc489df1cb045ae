#pragma once
// Generic operations over sequences (any range) and functions: eager walks
// (ForEach, ForEachIndexed, Find, Fold) and lazy results (Select, Map,
// MapIndexed, Reverse) that do their work only when enumerated.

#include <cstddef>
#include <functional>
#include <utility>

#include "core/LazySequence.h"

namespace kestrel {

class CollectionUtil {
 public:
  /// Calls the action once per item in the sequence's order.
  template <class Seq, class Action>
  static void ForEach(const Seq& seq, Action&& action) {
    for (auto&& item : seq) std::invoke(action, item);
  }
  /// The action with each item followed by the extra arguments, unchanged.
  template <class Seq, class Action, class A, class B>
  static void ForEach(const Seq& seq, Action&& action, const A& a, const B& b) {
    for (auto&& item : seq) std::invoke(action, item, a, b);
  }
  template <class Seq, class Action, class A, class B, class C>
  static void ForEach(const Seq& seq, Action&& action, const A& a, const B& b, const C& c) {
    for (auto&& item : seq) std::invoke(action, item, a, b, c);
  }

  /// Walks indices while below the list's current size (read before every
  /// step), so items appended by the action are visited too.
  template <class List, class Action>
  static void ForEachIndexed(List& list, Action&& action) {
    for (size_t i = 0; i < list.size(); ++i) {
      // A copy: the action may grow the list and move its storage.
      auto item = list[i];
      std::invoke(action, item, static_cast<int>(i));
    }
  }

  /// The first item that passes the predicate, else the default value.
  template <class Seq, class Pred>
  static auto Find(const Seq& seq, Pred&& pred) {
    using T = std::remove_cvref_t<decltype(*std::begin(seq))>;
    for (auto&& item : seq)
      if (std::invoke(pred, item)) return T(item);
    return T{};
  }

  /// Left fold: fn(accumulator, item) for each item, starting from the seed.
  template <class Seq, class Fn, class S>
  static S Fold(const Seq& seq, Fn&& fn, S seed) {
    for (auto&& item : seq) seed = std::invoke(fn, std::move(seed), item);
    return seed;
  }

  template <class Seq, class Fn>
  static auto Select(Seq&& seq, Fn fn) {
    return FilterMapSequence<detail::StoredSource<Seq>, detail::AlwaysTrue, Fn>(
        detail::StoredSource<Seq>(std::forward<Seq>(seq)), detail::AlwaysTrue{}, std::move(fn));
  }

  template <class Seq>
  static auto Reverse(Seq&& seq) {
    return ReverseSequence<detail::StoredSource<Seq>>(detail::StoredSource<Seq>(std::forward<Seq>(seq)));
  }
};

class FuncUtil {
 public:
  /// Select with the function first.
  template <class Fn, class Seq>
  static auto Map(Fn fn, Seq&& seq) {
    return CollectionUtil::Select(std::forward<Seq>(seq), std::move(fn));
  }

  /// fn(index, item), the index counting from 0 in each enumeration.
  template <class Fn, class Seq>
  static auto MapIndexed(Fn fn, Seq&& seq) {
    return IndexedMapSequence<detail::StoredSource<Seq>, Fn>(detail::StoredSource<Seq>(std::forward<Seq>(seq)),
                                                            std::move(fn));
  }

  /// f(a, b) as a chain of one-argument functions: Curry(f)(a)(b).
  template <class A, class B, class R>
  static std::function<std::function<R(B)>(A)> Curry(std::function<R(A, B)> f) {
    return [f = std::move(f)](A a) { return std::function<R(B)>([f, a = std::move(a)](B b) { return f(a, std::move(b)); }); };
  }
};

}  // namespace kestrel

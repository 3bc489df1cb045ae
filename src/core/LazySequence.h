#pragma once
// Lazy sequences over any range: nothing is read from the source until the
// result is enumerated, each enumeration starts over from the source's
// beginning, and an enumeration ended early simply drops its source iterator.
// A source passed as an lvalue is referenced (it must outlive the result);
// one passed as an rvalue is moved into the result.

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrel {
namespace detail {

template <class S>
using StoredSource = std::conditional_t<std::is_lvalue_reference_v<S>, std::reference_wrapper<std::remove_reference_t<S>>,
                                        std::remove_cvref_t<S>>;

template <class S>
const S& Unwrap(const S& s) {
  return s;
}
template <class S>
S& Unwrap(const std::reference_wrapper<S>& s) {
  return s.get();
}

template <class Src>
using SourceIterator = decltype(std::begin(Unwrap(std::declval<const Src&>())));
template <class Src>
using SourceSentinel = decltype(std::end(Unwrap(std::declval<const Src&>())));
template <class Src>
using SourceReference = decltype(*std::declval<SourceIterator<Src>&>());

struct AlwaysTrue {
  template <class T>
  bool operator()(const T&) const {
    return true;
  }
};

/// Collects any range into a vector (for callers that want the items at once).
template <class Seq>
auto ToVector(const Seq& seq) {
  std::vector<std::remove_cvref_t<decltype(*std::begin(seq))>> out;
  for (auto&& v : seq) out.push_back(v);
  return out;
}

}  // namespace detail

/// The selector's result for each source item that passes the predicate.
template <class Src, class Pred, class Sel>
class FilterMapSequence {
 public:
  using value_type = std::remove_cvref_t<std::invoke_result_t<const Sel&, detail::SourceReference<Src>>>;

  FilterMapSequence(Src src, Pred pred, Sel sel) : src_(std::move(src)), pred_(std::move(pred)), sel_(std::move(sel)) {}

  class iterator {
   public:
    using value_type = FilterMapSequence::value_type;
    using difference_type = std::ptrdiff_t;
    iterator(const FilterMapSequence* seq, detail::SourceIterator<Src> it, detail::SourceSentinel<Src> end)
        : seq_(seq), it_(std::move(it)), end_(std::move(end)) {
      Settle();
    }
    const value_type& operator*() const { return *current_; }
    const value_type* operator->() const { return &*current_; }
    iterator& operator++() {
      ++it_;
      Settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return it_ == end_; }

   private:
    void Settle() {
      while (it_ != end_ && !std::invoke(seq_->pred_, *it_)) ++it_;
      if (it_ != end_) current_.emplace(std::invoke(seq_->sel_, *it_));
    }
    const FilterMapSequence* seq_;
    detail::SourceIterator<Src> it_;
    detail::SourceSentinel<Src> end_;
    std::optional<value_type> current_;
  };

  iterator begin() const {
    auto&& source = detail::Unwrap(src_);
    return iterator(this, std::begin(source), std::end(source));
  }
  std::default_sentinel_t end() const { return {}; }
  std::vector<value_type> ToVector() const { return detail::ToVector(*this); }

 private:
  Src src_;
  Pred pred_;
  Sel sel_;
};

/// fn(index, item) for each source item; the index restarts at 0 for every enumeration.
template <class Src, class Fn>
class IndexedMapSequence {
 public:
  using value_type = std::remove_cvref_t<std::invoke_result_t<const Fn&, int, detail::SourceReference<Src>>>;

  IndexedMapSequence(Src src, Fn fn) : src_(std::move(src)), fn_(std::move(fn)) {}

  class iterator {
   public:
    using value_type = IndexedMapSequence::value_type;
    using difference_type = std::ptrdiff_t;
    iterator(const IndexedMapSequence* seq, detail::SourceIterator<Src> it, detail::SourceSentinel<Src> end)
        : seq_(seq), it_(std::move(it)), end_(std::move(end)) {
      Settle();
    }
    const value_type& operator*() const { return *current_; }
    iterator& operator++() {
      ++it_;
      ++index_;
      Settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return it_ == end_; }

   private:
    void Settle() {
      if (it_ != end_) current_.emplace(std::invoke(seq_->fn_, index_, *it_));
    }
    const IndexedMapSequence* seq_;
    detail::SourceIterator<Src> it_;
    detail::SourceSentinel<Src> end_;
    int index_ = 0;
    std::optional<value_type> current_;
  };

  iterator begin() const {
    auto&& source = detail::Unwrap(src_);
    return iterator(this, std::begin(source), std::end(source));
  }
  std::default_sentinel_t end() const { return {}; }
  std::vector<value_type> ToVector() const { return detail::ToVector(*this); }

 private:
  Src src_;
  Fn fn_;
};

/// The source's items last-first. Each enumeration copies the whole source when
/// it starts, so later changes to the source do not reach a running enumeration.
template <class Src>
class ReverseSequence {
 public:
  using value_type = std::remove_cvref_t<detail::SourceReference<Src>>;

  explicit ReverseSequence(Src src) : src_(std::move(src)) {}

  class iterator {
   public:
    using value_type = ReverseSequence::value_type;
    using difference_type = std::ptrdiff_t;
    explicit iterator(std::shared_ptr<std::vector<value_type>> stack)
        : stack_(std::move(stack)), pos_(stack_->size()) {}
    const value_type& operator*() const { return (*stack_)[pos_ - 1]; }
    iterator& operator++() {
      --pos_;
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return pos_ == 0; }

   private:
    std::shared_ptr<std::vector<value_type>> stack_;
    size_t pos_;
  };

  iterator begin() const {
    auto stack = std::make_shared<std::vector<value_type>>();
    for (auto&& v : detail::Unwrap(src_)) stack->push_back(v);
    return iterator(std::move(stack));
  }
  std::default_sentinel_t end() const { return {}; }
  std::vector<value_type> ToVector() const { return detail::ToVector(*this); }

 private:
  Src src_;
};

/// Items of a key-to-object table whose object is a T (or derived from it),
/// in the table's order, as T pointers; other objects are skipped.
template <class T, class Src>
class RegistryValuesSequence {
  struct Cast {
    template <class P>
    T* operator()(const P& entry) const {
      return dynamic_cast<T*>(std::to_address(entry.second));
    }
  };
  struct IsT {
    template <class P>
    bool operator()(const P& entry) const {
      return entry.second && dynamic_cast<T*>(std::to_address(entry.second)) != nullptr;
    }
  };

 public:
  explicit RegistryValuesSequence(Src src) : inner_(std::move(src), IsT{}, Cast{}) {}
  auto begin() const { return inner_.begin(); }
  std::default_sentinel_t end() const { return {}; }
  std::vector<T*> ToVector() const { return inner_.ToVector(); }

 private:
  FilterMapSequence<Src, IsT, Cast> inner_;
};

}  // namespace kestrel

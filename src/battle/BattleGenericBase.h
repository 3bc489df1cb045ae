#pragma once
// A battle-side base over an element array: subclasses run a preparation step
// (nothing here) and then a pass over the elements through a per-element hook.

#include <memory>
#include <vector>

namespace kestrel::battle {

template <class T>
class BattleGenericBase {
 public:
  BattleGenericBase() : elements_(std::make_unique<std::vector<T>>()) {}
  virtual ~BattleGenericBase() = default;
  BattleGenericBase(const BattleGenericBase&) = delete;
  BattleGenericBase& operator=(const BattleGenericBase&) = delete;

  /// One step of the owner's loop.
  virtual void Run() { WalkElements(); }

  void Add(T element) { elements_->push_back(std::move(element)); }
  const std::vector<T>& elements() const { return *elements_; }
  /// Elements visited by the last pass.
  int LastVisited() const { return lastVisited_; }

 protected:
  virtual void Prepare() {}
  virtual void Visit(T& element) { (void)element; }
  /// Visits each element in order. The array may grow while visited; new ones wait for the next pass.
  void WalkElements() {
    lastVisited_ = 0;
    const size_t count = elements_->size();
    for (size_t i = 0; i < count && i < elements_->size(); ++i) {
      Visit((*elements_)[i]);
      ++lastVisited_;
    }
  }

 private:
  std::unique_ptr<std::vector<T>> elements_;
  int lastVisited_ = 0;
};

}  // namespace kestrel::battle

#pragma once
// Services smaller than modules: an ISystem has Init, Update and Release, and a
// SystemGroup runs one of those steps over all its members with one call.
// Members run in insertion order for all three steps (release included), and
// a member added during a walk is reached by the same walk. The group holds
// references only; it never creates or destroys a member.

#include <algorithm>
#include <vector>

namespace kestrel {

class ISystem {
 public:
  virtual ~ISystem() = default;
  virtual void Init() = 0;
  virtual void Update() = 0;
  virtual void Release() = 0;
};

/// Base of a concrete group, which derives with itself as TSelf and is
/// reached as a singleton.
template <class TSelf>
class SystemGroup {
 public:
  /// Ignores null and a member already present.
  void Add(ISystem* member) {
    if (!member || std::find(members_.begin(), members_.end(), member) != members_.end()) return;
    members_.push_back(member);
  }

  void InitAll() {
    for (size_t i = 0; i < members_.size(); ++i) members_[i]->Init();
  }
  void UpdateAll() {
    for (size_t i = 0; i < members_.size(); ++i) members_[i]->Update();
  }
  /// Releases every member, then empties the group (not when a Release throws).
  void ReleaseAll() {
    for (size_t i = 0; i < members_.size(); ++i) members_[i]->Release();
    members_.clear();
  }

  int Count() const { return static_cast<int>(members_.size()); }
  bool Contains(const ISystem* member) const { return IndexOf(member) >= 0; }
  /// The member's place in the running order; -1 when absent.
  int IndexOf(const ISystem* member) const {
    auto it = std::find(members_.begin(), members_.end(), member);
    return it == members_.end() ? -1 : static_cast<int>(it - members_.begin());
  }

 protected:
  SystemGroup() { members_.reserve(16); }
  ~SystemGroup() = default;

 private:
  std::vector<ISystem*> members_;
};

}  // namespace kestrel

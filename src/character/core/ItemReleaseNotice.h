#pragma once
// An item controller that wants to hear when the server has released an object of its item (the
// relay of its take-back): the local agent tells the controller registered under the object's item id.

namespace kestrel::character {

class IItemReleaseNotice {
 public:
  virtual ~IItemReleaseNotice() = default;
  virtual void OnReleased() = 0;
};

}  // namespace kestrel::character

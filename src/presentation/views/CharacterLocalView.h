#pragma once
// The view of the local player's own character (the second view variant).
// Main thread only.

#include "presentation/views/CharacterViewBase.h"

namespace kestrel::presentation {

class CharacterLocalView final : public CharacterViewBase {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
  bool IsFirstMode() override { return false; }
};

}  // namespace kestrel::presentation

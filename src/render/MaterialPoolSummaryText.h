#pragma once
// Debug readout: each frame its child text shows the material pools' summary.
// Without the child text it reports once and switches itself off.

#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace kestrel::render {

class MaterialPoolSummaryText final : public engine::Behaviour {
 public:
  static constexpr const char* kTextChildName = "SummaryText";
  static constexpr const char* kMissingText = "MaterialPoolSummaryText: no text element under the child 'SummaryText'; the readout is off.";

  MaterialPoolSummaryText() = default;
  engine::Ref<engine::Text> text() const { return text_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new MaterialPoolSummaryText(*this));
  }

 protected:
  void Start() override;
  void Update() override;

 private:
  MaterialPoolSummaryText(const MaterialPoolSummaryText& other) : Behaviour(other) {}

  engine::Ref<engine::Text> text_;
};

}  // namespace kestrel::render

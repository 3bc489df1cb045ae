/*
 * Copies a plain alpha or colour field onto the object's image, or onto its text when it has no
 * image. Without either, the drivers do nothing.
 */
#include "ui/GraphicDrivers.h"

#include <cmath>

#include "engine/GameObject.h"

namespace kestrel::ui {
namespace {
engine::Ref<engine::Graphic> FindGraphic(const engine::Component* c) {
  if (engine::Ref<engine::Image> image = c->GetComponent<engine::Image>()) return image;
  return c->GetComponent<engine::Text>();
}
}  // namespace

void GraphicAlphaDriver::Awake() {
  graphic_ = FindGraphic(this);
  if (graphic_) alpha = applied_ = graphic_->color().a;
}

// Starts invisible but leaves the target alpha alone, so the next Update sees the difference and
// applies it.
void GraphicAlphaDriver::OnEnable() {
  applied_ = 0;
  if (graphic_) {
    engine::Color c = graphic_->color();
    c.a = 0;
    graphic_->SetColor(c);
  }
}

void GraphicAlphaDriver::Update() {
  if (!graphic_ || std::fabs(alpha - applied_) <= kEpsilon) return;
  // Reads the colour afresh so that only its alpha changes.
  engine::Color c = graphic_->color();
  c.a = alpha;
  graphic_->SetColor(c);
  applied_ = alpha;
}

void GraphicColorDriver::Awake() {
  graphic_ = FindGraphic(this);
  if (graphic_) color = graphic_->color();
}

void GraphicColorDriver::Apply() {
  if (graphic_) graphic_->SetColor(color);
}

}  // namespace kestrel::ui

/*
 * Gives the pages their sprites and starting places, then recomputes the positions from the
 * current page and scroll offset, folded into the range the pages cover.
 */
#include "ui/CarouselLayout.h"

#include <cmath>

#include "engine/GameObject.h"

namespace kestrel::ui {

namespace {
engine::Ref<engine::RectTransform> Page(const engine::Ref<engine::RectTransform>& content, int i) {
  return engine::RectTransform::Of(content->transform()->GetChild(i)->gameObject());
}
}  // namespace

void CarouselLayout::ApplyPages() {
  if (sprites.empty() || !content) return;
  int n = content->transform()->childCount();
  for (int i = 0; i < n; ++i) {
    engine::Ref<engine::Image> image = content->transform()->GetChild(i)->gameObject()->GetComponent<engine::Image>();
    // The modulo repeats sprites when pages outnumber them: with 3 sprites, page 4 shows sprite 1.
    if (image) image->SetSprite(sprites[i % sprites.size()]);
  }
  for (int j = 0; j < n; ++j) Page(content, j)->SetAnchoredPosition({-kPageWidth + kPageWidth * j, 0});
  currentPage = 0;
}

float CarouselLayout::Wrap(float x) const {
  int n = content ? content->transform()->childCount() : 0;
  float total = n * kPageWidth;
  // Without pages there is nothing to wrap into (and the loops would never end).
  if (total <= 0 || !std::isfinite(x)) return x;
  // Rounding up the number of whole totals moves x in one step. With 3 pages the total is 5760:
  // -3840 lies 1919 below the limit and becomes 1920, and 5760 lies 1920 above 3840 and becomes 0.
  if (x < -1921.0f) x += std::ceil((-1921.0f - x) / total) * total;
  if (x > total - kPageWidth) x -= std::ceil((x - (total - kPageWidth)) / total) * total;
  return x;
}

void CarouselLayout::LayOut() {
  if (!content) return;
  int n = content->transform()->childCount();
  float base = ViewportWidth() * currentPage + ContentX() - kPageWidth;
  for (int i = 0; i < n; ++i) Page(content, i)->SetAnchoredPosition({Wrap(base + kPageWidth * i), 0});
}

}  // namespace kestrel::ui

/*
 * Keeps the resolution read at Setup; a later change shows only after another Setup.
 */
#include "ui/ScreenAdapter.h"

#include "engine/Screen.h"

namespace kestrel::ui {

void ScreenAdapter::Setup() {
  width_ = engine::Screen::width();
  height_ = engine::Screen::height();
  setUp_ = true;
}

void ScreenAdapter::Clear() {
  width_ = height_ = 0;
  setUp_ = false;
}

}  // namespace kestrel::ui

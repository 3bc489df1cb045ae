/*
 * Keeps the screen state in file-level variables that the setters overwrite and the getters read
 * back, without calling a display. Sizes, density and refresh rate are clamped when stored, so the
 * getters return them unchecked.
 */
#include "engine/Screen.h"

namespace kestrel::engine {

namespace {
int g_width = 1920;
int g_height = 1080;
int g_sleepTimeout = Screen::SystemSetting;
bool g_fullScreen = true;
int g_changes = 0;
std::optional<Rect> g_safeArea;
float g_dpi = 0;
int g_refreshRate = 60;
}  // namespace

Rect Screen::safeArea() {
  // The default is built from the current size at each call, so it follows resolution changes; an
  // area that was set keeps its own pixels.
  return g_safeArea ? *g_safeArea : Rect(0, 0, static_cast<float>(g_width), static_cast<float>(g_height));
}
void Screen::SetSafeArea(std::optional<Rect> area) { g_safeArea = area; }
float Screen::dpi() { return g_dpi; }
void Screen::SetDpi(float dpi) { g_dpi = dpi < 0 ? 0 : dpi; }

int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { g_sleepTimeout = timeout; }

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::SetResolution(int width, int height) {
  g_width = width < 1 ? 1 : width;
  g_height = height < 1 ? 1 : height;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
  SetResolution(width, height);
  g_fullScreen = fullScreen;
  // Counts calls, even with an unchanged size; the two-argument overload leaves the count alone.
  ++g_changes;
}

bool Screen::fullScreen() { return g_fullScreen; }
Resolution Screen::currentResolution() { return {g_width, g_height, g_refreshRate}; }
void Screen::SetRefreshRate(int hertz) { g_refreshRate = hertz < 1 ? 1 : hertz; }
int Screen::resolutionChangeCount() { return g_changes; }

}  // namespace kestrel::engine

#include "engine/Screen.h"

namespace kestrel::engine {

namespace {
int g_width = 1920;
int g_height = 1080;
int g_sleepTimeout = Screen::SystemSetting;
}  // namespace

int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { g_sleepTimeout = timeout; }

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::SetResolution(int width, int height) {
  g_width = width < 1 ? 1 : width;
  g_height = height < 1 ? 1 : height;
}

}  // namespace kestrel::engine

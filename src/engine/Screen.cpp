#include "engine/Screen.h"

namespace kestrel::engine {

namespace {
int g_width = 1920;
int g_height = 1080;
int g_sleepTimeout = Screen::SystemSetting;
bool g_fullScreen = true;
int g_changes = 0;
}  // namespace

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
  ++g_changes;
}

bool Screen::fullScreen() { return g_fullScreen; }
int Screen::resolutionChangeCount() { return g_changes; }

}  // namespace kestrel::engine

#include "render/SceneCaptureRig.h"

namespace kestrel::render {

namespace {
int g_captureLevel = 1;
int g_markersEnabled = 1;
}  // namespace

int SceneCaptureRig::captureLevel() { return g_captureLevel; }
void SceneCaptureRig::SetCaptureLevel(int level) { g_captureLevel = level; }
int SceneCaptureRig::markersEnabled() { return g_markersEnabled; }
void SceneCaptureRig::SetMarkersEnabled(int enabled) { g_markersEnabled = enabled; }
bool SceneCaptureRig::IsHighCaptureLevel() { return g_captureLevel == 0 || g_captureLevel == 1; }

}  // namespace kestrel::render

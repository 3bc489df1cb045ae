#include "render/SceneCaptureRig.h"

namespace kestrel::render {

namespace {
int g_captureLevel = 1;
}  // namespace

int SceneCaptureRig::captureLevel() { return g_captureLevel; }
void SceneCaptureRig::SetCaptureLevel(int level) { g_captureLevel = level; }
bool SceneCaptureRig::IsHighCaptureLevel() { return g_captureLevel == 0 || g_captureLevel == 1; }

}  // namespace kestrel::render

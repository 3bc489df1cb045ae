/*
 * Looks up a widget's layout value, falling back to the default when the flag is off, no layout is
 * set or the key is absent. Replacing the layout or flipping the flag ends in a broadcast that
 * carries no value, so listeners must call Get again.
 */
#include "util/HudLayoutStore.h"

#include <bit>
#include <cmath>
#include <exception>
#include <system_error>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/YamlUtil.h"

namespace kestrel::util {

namespace {
constexpr float kTolerance = 0.00001f;

int32_t FloatHash(float f) { return PlainVector2::FloatHash(f); }
// Multiplies as unsigned because signed overflow is undefined; the product wraps before the xor.
int32_t Mix(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * 397u) ^ b;
}
}  // namespace

bool HudLayoutValue::Equals(const HudLayoutValue& other) const {
  return std::fabs(alpha - other.alpha) < kTolerance && std::fabs(scale - other.scale) < kTolerance &&
         offset == other.offset;
}

int32_t HudLayoutValue::GetHashCode() const {
  return Mix(Mix(FloatHash(alpha), FloatHash(scale)), offset.GetHashCode());
}

HudLayoutValue HudLayoutData::Get(int32_t key) const {
  auto it = values.find(key);
  return it == values.end() ? HudLayoutValue::Default() : it->second;
}

HudLayoutData ReadHudLayoutFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  try {
    return YamlUtil::DeserializeFile<HudLayoutData>(path);
  } catch (const std::exception& e) {
    Log::ErrorFormat("layout file {0} cannot be read, the default layout is used: {1}", path.string(), e.what());
    return {};
  }
}

HudLayoutValue HudLayoutStore::Get(int32_t key) const {
  if (enabled_ && data_) return data_->Get(key);
  return HudLayoutValue::Default();
}

// Broadcasts even for the same pointer, so a layout edited in place can be set again to announce
// the edit.
void HudLayoutStore::SetData(std::shared_ptr<HudLayoutData> data) {
  data_ = std::move(data);
  Broadcast();
}

void HudLayoutStore::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Broadcast();
}

bool HudLayoutStore::Save(const HudLayoutData& layout) {
  if (saver_) return saver_(layout);
  // The active layout is a copy, so later edits to the caller's object do not reach it.
  SetData(std::make_shared<HudLayoutData>(layout));
  return true;
}

void HudLayoutStore::Reset() {
  data_.reset();
  enabled_ = true;
  scheme_ = 0;
}

void HudLayoutStore::Broadcast() const { EventMessenger::Broadcast(EventIds::At(kChangedEvent)); }

}  // namespace kestrel::util

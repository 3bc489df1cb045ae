/*
 * Reads capture points from a prefab's JSON and runs the capture of the selected one as a small
 * state machine driven by the caller's clock. TakeClientPose stores where the player is, and Step
 * compares that with the point and returns the messages a change calls for. Progress is not added
 * up per step: it is derived from progress_, since_ and taking_, so these three must change
 * together. Once counts_.owner is set, RoundPlay and Step return nothing.
 */
#include "peers/VariantPoints.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "net/battle/messages/messages_notices.gen.h"
#include "peers/MapWalls.h"

namespace kestrel::peers {

namespace {

using json = nlohmann::json;

constexpr size_t kMostBytes = 1u << 20;
constexpr size_t kMostPoints = 64;

// A missing position counts as the origin, which puts the object on its parent; one that is
// present but malformed throws.
Point3 PositionOf(const json& object) {
  auto it = object.find("position");
  if (it == object.end()) return {};
  if (!it->is_array() || it->size() != 3 || !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); }))
    throw std::runtime_error("'" + object.value("name", std::string("?")) + "' has a position that is not three numbers");
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Only positions add up along the path: a parent that turns or scales its children is not read.
void RefuseTurned(const json& object) {
  if (object.contains("rotation") || object.contains("scale"))
    throw std::runtime_error("'" + object.value("name", std::string("?")) + "' turns or scales the points under it");
}

// The object a path from the root names ("A/B": child A, then its child B), with its position.
Point3 Resolve(const json& root, const std::string& path) {
  const json* at = &root;
  Point3 position = PositionOf(root);
  std::stringstream parts(path);
  std::string name;
  while (std::getline(parts, name, '/')) {
    if (name.empty() || name == ".") continue;
    // Checks the object being descended from, not the one finally named, whose own turn or scale
    // does not move its position.
    RefuseTurned(*at);
    const json* found = nullptr;
    auto children = at->find("children");
    if (children != at->end() && children->is_array()) {
      for (const json& child : *children) {
        if (child.is_object() && child.value("name", std::string()) == name) {
          found = &child;
          break;
        }
      }
    }
    if (!found) throw std::runtime_error("no object '" + path + "' under the root");
    at = found;
    const Point3 local = PositionOf(*at);
    position = {position.x + local.x, position.y + local.y, position.z + local.z};
  }
  return position;
}

}  // namespace

std::vector<VariantPoints::Point> VariantPoints::FromPrefabFile(const std::string& path, std::string& error) {
  error.clear();
  std::string text;
  if (!ReadBoundedText(path, kMostBytes, text, error)) return {};
  try {
    const json file = json::parse(text);
    const json& root = file.at("root");
    const json* entries = nullptr;
    const auto components = root.find("components");
    if (components != root.end() && components->is_array()) {
      for (const json& component : *components) {
        if (component.is_object() && component.value("type", std::string()) == "VariantSwitcher") {
          entries = &component.at("fields").at("Entries");
          break;
        }
      }
    }
    if (!entries || !entries->is_array()) throw std::runtime_error("no variant switcher with entries on the root");
    if (entries->size() > kMostPoints) throw std::runtime_error("more than " + std::to_string(kMostPoints) + " entries");
    std::vector<Point> points;
    for (const json& entry : *entries) {
      // Read as 64 bits so that a negative or oversized id is caught before the narrowing cast.
      // One bad entry discards the whole list.
      const int64_t id = entry.at("Id").get<int64_t>();
      if (id <= 0 || id > UINT32_MAX) throw std::runtime_error("an entry's id " + std::to_string(id) + " is out of range");
      points.push_back({static_cast<uint32_t>(id), Resolve(root, entry.at("Object").get<std::string>())});
    }
    // Empty with no error text means the switcher has no entries.
    return points;
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return {};
  }
}

VariantPoints::VariantPoints(std::vector<Point> points, uint32_t selected)
    : points_(std::move(points)), selected_(selected) {
  // Of points sharing the id, the last is taken. point_ points into points_, so that vector must
  // not change afterwards.
  for (const Point& p : points_)
    if (p.id == selected_) point_ = &p;
}

// With progress_ 30 and since_ 10, a capture under way gives 80 at time 11, a stopped one still
// 30. The clamp keeps a late step from passing 100.
float VariantPoints::Progress(double now) const {
  const float rate = taking_ ? kCaptureRate : 0.0f;
  return std::clamp(progress_ + static_cast<float>(now - since_) * rate, 0.0f, 100.0f);
}

void VariantPoints::SendState(PeerPlayers::Messages& out, uint8_t state) const {
  auto m = std::make_shared<net::BattleMessage120>();
  m->Data.Field1 = state;
  out.push_back(m);
}

void VariantPoints::SendProgress(PeerPlayers::Messages& out, float progress, float rate) const {
  auto m = std::make_shared<net::BattleMessage110>();
  m->Data.Field1 = net::NetF32(rate);
  // Only the sent value is rounded; progress_ keeps its fraction. The range 0 to 100 fits the
  // byte.
  m->Data.Field2.value = static_cast<uint8_t>(std::lround(progress));
  out.push_back(m);
}

PeerPlayers::Messages VariantPoints::RoundPlay(double now) {
  PeerPlayers::Messages out;
  if (!point_ || counts_.owner) return out;
  // A round's break stopped any capture where it got.
  progress_ = Progress(now);
  since_ = now;
  taking_ = false;
  SendState(out, kStateOpen);
  SendProgress(out, progress_, 0);
  return out;
}

void VariantPoints::TakeClientPose(std::optional<float> x, std::optional<float> y, std::optional<float> z) {
  if (x) client_.x = *x;
  if (y) client_.y = *y;
  if (z) client_.z = *z;
}

PeerPlayers::Messages VariantPoints::Step(double now, bool alive, uint8_t seat) {
  PeerPlayers::Messages out;
  if (!point_ || counts_.owner) return out;
  // Reach is measured on the ground plane, without height. A dead player counts as away, so dying
  // stops the capture.
  const float dx = client_.x - point_->position.x, dz = client_.z - point_->position.z;
  const bool within = alive && std::sqrt(dx * dx + dz * dz) <= kReach;
  if (within != taking_) {
    // Settled before since_ and taking_ change, as Progress still needs their old values to count
    // the stretch just ended.
    progress_ = Progress(now);
    since_ = now;
    taking_ = within;
    SendState(out, within ? kStateTaking : kStateOpen);
    SendProgress(out, progress_, within ? kCaptureRate : 0);
    ++(within ? counts_.captureStarts : counts_.captureStops);
  }
  // From 0 this takes two seconds of standing. A step that finds the player gone has already
  // cleared taking_ above, so it does not award the point.
  if (taking_ && Progress(now) >= 100.0f) {
    progress_ = 100;
    since_ = now;
    taking_ = false;
    // The seat must not be 0, which stands for no owner and would leave the point open.
    counts_.owner = seat;
    ++counts_.taken;
    SendProgress(out, progress_, 0);
    auto owner = std::make_shared<net::BattleMessage112>();
    owner->Data.Field1.value = seat;
    owner->Data.Field2.value = point_->id;
    owner->Data.Field3.value = true;
    out.push_back(owner);
    SendState(out, kStateTaken);
  }
  return out;
}

}  // namespace kestrel::peers

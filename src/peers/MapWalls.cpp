#include "peers/MapWalls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kestrel::peers {

namespace {

using json = nlohmann::json;
using Matrix = std::array<std::array<float, 3>, 3>;

// Bounds on what a scene file may ask of the reader.
constexpr size_t kMostBytes = 16u << 20;
constexpr int kDeepest = 64;
constexpr size_t kMostBoxes = 100000;

constexpr Matrix kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

Point3 Apply(const Matrix& m, const Point3& p) {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}

// Euler angles in degrees, applied z, then x, then y (the engine's order).
Matrix FromEuler(const Point3& degrees) {
  const float k = 3.14159265f / 180.0f;
  const float x = degrees.x * k, y = degrees.y * k, z = degrees.z * k;
  const Matrix rx{{{1, 0, 0}, {0, std::cos(x), -std::sin(x)}, {0, std::sin(x), std::cos(x)}}};
  const Matrix ry{{{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}}};
  const Matrix rz{{{std::cos(z), -std::sin(z), 0}, {std::sin(z), std::cos(z), 0}, {0, 0, 1}}};
  return Multiply(ry, Multiply(rx, rz));
}

// A three-number array, or the fallback when absent; anything else is malformed.
Point3 Vector(const json& object, const char* key, Point3 fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_array() || it->size() != 3) throw std::runtime_error(std::string("'") + key + "' is not three numbers");
  for (const json& v : *it) {
    if (!v.is_number()) throw std::runtime_error(std::string("'") + key + "' is not three numbers");
  }
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

bool Blocking(int layer) {
  return std::find(std::begin(MapWalls::kBlockingLayers), std::end(MapWalls::kBlockingLayers), layer) !=
         std::end(MapWalls::kBlockingLayers);
}

struct Frame {
  Matrix rotation = kIdentity;
  Point3 position;
  Point3 scale{1, 1, 1};
};

// A barricade slot's scene id, where the object stands; a slot without a numeric id is malformed.
void AddSlot(const json& component, const Frame& frame, std::vector<MapWalls::Slot>& slots) {
  const auto fields = component.find("fields");
  if (fields == component.end() || !fields->is_object()) throw std::runtime_error("a barricade slot without its id");
  const auto id = fields->find("Id");
  if (id == fields->end() || !id->is_number_integer()) throw std::runtime_error("a barricade slot without its id");
  if (slots.size() >= kMostBoxes) throw std::runtime_error("more than " + std::to_string(kMostBoxes) + " slots");
  slots.push_back({id->get<int32_t>(), frame.position});
}

void Walk(const json& object, const Frame& parent, int depth, std::vector<MapWalls::Box>& out,
          std::vector<MapWalls::Slot>& slots) {
  if (!object.is_object()) throw std::runtime_error("an object is not a JSON object");
  if (depth > kDeepest) throw std::runtime_error("objects nest deeper than " + std::to_string(kDeepest));
  const Point3 local = Vector(object, "position", {});
  const Point3 scale = Vector(object, "scale", {1, 1, 1});
  Frame frame;
  const Point3 scaled{local.x * parent.scale.x, local.y * parent.scale.y, local.z * parent.scale.z};
  const Point3 moved = Apply(parent.rotation, scaled);
  frame.position = {parent.position.x + moved.x, parent.position.y + moved.y, parent.position.z + moved.z};
  frame.rotation = Multiply(parent.rotation, FromEuler(Vector(object, "rotation", {})));
  frame.scale = {parent.scale.x * scale.x, parent.scale.y * scale.y, parent.scale.z * scale.z};
  const int layer = object.value("layer", 0);
  if (auto components = object.find("components"); components != object.end() && components->is_array()) {
    for (const json& c : *components) {
      if (c.is_object() && c.value("type", std::string()) == "BarricadeSlot") AddSlot(c, frame, slots);
      if (!c.is_object() || c.value("type", std::string()) != "BoxCollider" || !Blocking(layer)) continue;
      static const json kNoFields = json::object();
      const json& fields = c.contains("fields") && c["fields"].is_object() ? c["fields"] : kNoFields;
      if (fields.value("isTrigger", false)) continue;
      const Point3 size = Vector(fields, "size", {1, 1, 1});
      const Point3 centre = Vector(fields, "center", {});
      // The box's world bounds: its eight corners through the object's frame.
      MapWalls::Box box;
      box.name = object.value("name", std::string());
      box.min = {1e30f, 1e30f, 1e30f};
      box.max = {-1e30f, -1e30f, -1e30f};
      for (int corner = 0; corner < 8; ++corner) {
        const Point3 p{(centre.x + ((corner & 1) ? 0.5f : -0.5f) * size.x) * frame.scale.x,
                       (centre.y + ((corner & 2) ? 0.5f : -0.5f) * size.y) * frame.scale.y,
                       (centre.z + ((corner & 4) ? 0.5f : -0.5f) * size.z) * frame.scale.z};
        const Point3 w = Apply(frame.rotation, p);
        box.min = {std::min(box.min.x, frame.position.x + w.x), std::min(box.min.y, frame.position.y + w.y),
                   std::min(box.min.z, frame.position.z + w.z)};
        box.max = {std::max(box.max.x, frame.position.x + w.x), std::max(box.max.y, frame.position.y + w.y),
                   std::max(box.max.z, frame.position.z + w.z)};
      }
      if (out.size() >= kMostBoxes) throw std::runtime_error("more than " + std::to_string(kMostBoxes) + " colliders");
      out.push_back(std::move(box));
    }
  }
  if (auto children = object.find("children"); children != object.end()) {
    if (!children->is_array()) throw std::runtime_error("'children' is not a list");
    for (const json& child : *children) Walk(child, frame, depth + 1, out, slots);
  }
}

// The entry and exit distances of the ray through the box (slabs), or false when it misses.
bool Slabs(const MapWalls::Box& box, const Point3& o, const Point3& d, float& enter, float& exit) {
  enter = -1e30f;
  exit = 1e30f;
  const float origin[3] = {o.x, o.y, o.z};
  const float dir[3] = {d.x, d.y, d.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dir[i]) < 1e-9f) {
      if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - origin[i]) / dir[i];
    float t1 = (hi[i] - origin[i]) / dir[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  return true;
}

}  // namespace

bool ReadBoundedText(const std::string& path, size_t most, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  text.resize(most + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > most) {
    error = path + " is larger than " + std::to_string(most) + " bytes";
    return false;
  }
  return true;
}

MapWalls MapWalls::FromSceneFile(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadBoundedText(path, kMostBytes, text, error)) return {};
  std::vector<Box> boxes;
  std::vector<Slot> slots;
  try {
    const json scene = json::parse(text);
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
      throw std::runtime_error("no list of objects");
    for (const json& object : scene["objects"]) Walk(object, Frame{}, 0, boxes, slots);
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return {};
  }
  return MapWalls(std::move(boxes), std::move(slots));
}

float MapWalls::FirstWall(const Point3& origin, const Point3& direction, float range) const {
  float nearest = -1;
  for (const Box& box : boxes_) {
    float enter = 0, exit = 0;
    if (!Slabs(box, origin, direction, enter, exit) || exit < 0 || enter > range) continue;
    const float at = std::max(0.0f, enter);
    if (nearest < 0 || at < nearest) nearest = at;
  }
  return nearest;
}

bool MapWalls::Blocks(const Point3& a, const Point3& b) const {
  const Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  // Along the segment's own length: t in [0, 1].
  for (const Box& box : boxes_) {
    float enter = 0, exit = 0;
    if (Slabs(box, a, d, enter, exit) && exit >= 0 && enter <= 1) return true;
  }
  return false;
}

}  // namespace kestrel::peers

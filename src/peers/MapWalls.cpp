/*
 * Turns a scene's JSON into axis-aligned boxes in world space and casts rays against them.
 * FromSceneFile walks the object tree, composing each object's frame from its parent's, and
 * collects walls, slots and props on the way. Wall segments are only noted during that walk; their
 * blocks are read afterwards from an asset and a prefab, which goes through the same walk. The
 * helpers report bad data by throwing, and FromSceneFile turns that into its error text. Every ray
 * question ends in FirstStruck, a plain scan over all boxes, and breaking a block or prop only
 * flips a flag that this scan reads.
 */
#include "peers/MapWalls.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kestrel::peers {

namespace {

using json = nlohmann::json;
using Matrix = std::array<std::array<float, 3>, 3>;

// Bounds on what a scene file may ask of the reader.
constexpr size_t kMostBytes = 16u << 20;
// Walk calls itself for each level of children, so this bounds the stack a file can use. Top-level
// objects are at depth 0, and depth 64 is still accepted.
constexpr int kDeepest = 64;
// Applied separately to walls, slots, segments and props, not to their sum.
constexpr size_t kMostBoxes = 100000;

constexpr Matrix kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The product applies b first and then a, since Apply treats points as column vectors. Swapping
// the arguments changes the result.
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
  // The rightmost factor acts first. A turn of 90 degrees about y alone takes (0, 0, 1) to (1, 0,
  // 0).
  return Multiply(ry, Multiply(rx, rz));
}

// A three-number array, or the fallback when absent; anything else is malformed.
Point3 Vector(const json& object, const char* key, Point3 fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  // A key that is present but null ends up here as well; only a missing key gets the fallback.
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

// An object's placement in the world. Scale is kept apart from rotation and multiplied axis by
// axis down the tree, so a point must be scaled first, then rotated, then moved.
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

// A wall segment met in the scene, its blocks read once the walk is done.
struct PendingSegment {
  int32_t id = 0;
  std::string asset;
  Frame frame;
};

// Where a walk puts what it meets. The lists belong to the caller and must outlive the walk. A
// null segments or props pointer switches that kind off; a prop's collider is then judged by its
// layer like any other.
struct Found {
  std::vector<MapWalls::Box>& boxes;
  std::vector<MapWalls::Slot>& slots;
  std::vector<PendingSegment>* segments = nullptr;
  std::vector<MapWalls::Prop>* props = nullptr;
};

// Returns a reference into the component, or to one shared empty object when there are no fields,
// so callers can look up keys without checking first. The reference is good only as long as the
// component lives.
const json& FieldsOf(const json& component) {
  static const json kNoFields = json::object();
  return component.contains("fields") && component["fields"].is_object() ? component["fields"] : kNoFields;
}

// A numeric scene id of a component, or none.
std::optional<int32_t> IdOf(const json& component) {
  const json& fields = FieldsOf(component);
  const auto id = fields.find("Id");
  if (id == fields.end() || !id->is_number_integer()) return std::nullopt;
  return id->get<int32_t>();
}

// The box collider's world bounds: its eight corners through the object's frame.
MapWalls::Box WorldBox(const json& fields, const Frame& frame, std::string name) {
  const Point3 size = Vector(fields, "size", {1, 1, 1});
  const Point3 centre = Vector(fields, "center", {});
  MapWalls::Box box;
  box.name = std::move(name);
  // The bounds start inside out, so the first corner replaces both.
  box.min = {1e30f, 1e30f, 1e30f};
  box.max = {-1e30f, -1e30f, -1e30f};
  // The three bits of the corner number pick the side on x, y and z: corner 5 (binary 101) is +x,
  // -y, +z. The result is axis-aligned, so a turned collider gets a larger box than itself: a 1 by
  // 1 footprint turned 45 degrees about y becomes about 1.41 wide both ways.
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
  return box;
}

// Visits an object and then its children, depth first. Any malformed part throws and ends the
// whole walk; what was already collected stays in the caller's lists, for the caller to drop.
void Walk(const json& object, const Frame& parent, int depth, Found& found) {
  if (!object.is_object()) throw std::runtime_error("an object is not a JSON object");
  if (depth > kDeepest) throw std::runtime_error("objects nest deeper than " + std::to_string(kDeepest));
  const Point3 local = Vector(object, "position", {});
  const Point3 scale = Vector(object, "scale", {1, 1, 1});
  Frame frame;
  // The parent's scale comes first, then its rotation, then its position. Under a parent at (10,
  // 0, 0) with scale 2 and a turn of 90 degrees about y, a local (0, 0, 1) becomes (0, 0, 2), then
  // (2, 0, 0), and ends at (12, 0, 0).
  const Point3 scaled{local.x * parent.scale.x, local.y * parent.scale.y, local.z * parent.scale.z};
  const Point3 moved = Apply(parent.rotation, scaled);
  frame.position = {parent.position.x + moved.x, parent.position.y + moved.y, parent.position.z + moved.z};
  frame.rotation = Multiply(parent.rotation, FromEuler(Vector(object, "rotation", {})));
  frame.scale = {parent.scale.x * scale.x, parent.scale.y * scale.y, parent.scale.z * scale.z};
  // The layer is each object's own and is not inherited from its parent. A missing one counts as
  // 0, which does not block.
  const int layer = object.value("layer", 0);
  if (auto components = object.find("components"); components != object.end() && components->is_array()) {
    // A breakable prop's collider is its own box, not a wall's.
    std::optional<int32_t> prop;
    // Colliders wait for a second pass because the prop component may be listed after its
    // collider, and the prop id must be known before any collider is sorted.
    for (const json& c : *components) {
      if (!c.is_object()) continue;
      const std::string type = c.value("type", std::string());
      if (type == "BarricadeSlot") AddSlot(c, frame, found.slots);
      if (type == "DestructibleProp" && found.props) prop = IdOf(c);
      if (type == "WallSegment" && found.segments) {
        const std::optional<int32_t> id = IdOf(c);
        const json& fields = FieldsOf(c);
        if (!id || !fields.contains("Asset") || !fields["Asset"].is_string())
          throw std::runtime_error("a wall segment without its id or asset");
        if (found.segments->size() >= kMostBoxes) throw std::runtime_error("too many wall segments");
        // The frame is kept with the segment because the prefab is placed under it later, when the
        // walk is over.
        found.segments->push_back({*id, fields["Asset"].get<std::string>(), frame});
      }
    }
    for (const json& c : *components) {
      if (!c.is_object() || c.value("type", std::string()) != "BoxCollider") continue;
      const json& fields = FieldsOf(c);
      // Triggers are skipped before the prop test, so a trigger listed first does not use up the
      // prop's id.
      if (fields.value("isTrigger", false)) continue;
      if (prop) {
        if (found.props->size() >= kMostBoxes) throw std::runtime_error("too many props");
        found.props->push_back({*prop, WorldBox(fields, frame, object.value("name", std::string())), false});
        // The prop takes its first solid collider, whatever the layer. Clearing the id sends
        // further colliders of the same object through the ordinary layer test.
        prop.reset();
        continue;
      }
      if (!Blocking(layer)) continue;
      if (found.boxes.size() >= kMostBoxes)
        throw std::runtime_error("more than " + std::to_string(kMostBoxes) + " colliders");
      found.boxes.push_back(WorldBox(fields, frame, object.value("name", std::string())));
    }
  }
  if (auto children = object.find("children"); children != object.end()) {
    if (!children->is_array()) throw std::runtime_error("'children' is not a list");
    for (const json& child : *children) Walk(child, frame, depth + 1, found);
  }
}

// An asset path of a scene field stays inside the resources folder: plain names joined by '/'.
bool SafeAssetPath(const std::string& path) {
  if (path.empty() || path.size() > 256 || path.front() == '/') return false;
  size_t start = 0;
  // The test includes the position just past the end, so a trailing slash yields an empty last
  // part and is refused: "walls/" gives "walls" and then "". Without a trailing slash the last
  // step moves start beyond size() and the loop ends.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char ch : part) {
      // The cast is needed because isalnum is undefined for negative char values. Backslashes,
      // colons and spaces fail here.
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-' && ch != '.') return false;
    }
    start = end + 1;
  }
  return true;
}

// Throws both when the file cannot be read and when it does not parse, so callers need one catch
// for either.
json ReadJson(const std::string& path) {
  std::string text, error;
  if (!ReadBoundedText(path, kMostBytes, text, error)) throw std::runtime_error(error);
  return json::parse(text);
}

// A segment's blocks: its wall asset names the fracture prefab, whose collider set lists the
// block objects in block order; their boxes stand where the prefab puts them under the segment.
MapWalls::Segment ReadSegment(const PendingSegment& pending, const std::string& resources) {
  if (!SafeAssetPath(pending.asset)) throw std::runtime_error("asset path '" + pending.asset + "' is not a plain path");
  const json asset = ReadJson(resources + "/" + pending.asset + ".asset");
  const json& assetFields = FieldsOf(asset);
  const auto prefabPath = assetFields.find("FracturePrefab");
  // This path comes from a file too, so it passes the same check before it becomes part of a file
  // name.
  if (prefabPath == assetFields.end() || !prefabPath->is_string() || !SafeAssetPath(prefabPath->get<std::string>()))
    throw std::runtime_error(pending.asset + " names no plain fracture prefab path");
  const json prefab = ReadJson(resources + "/" + prefabPath->get<std::string>() + ".prefab");
  if (!prefab.is_object() || !prefab.contains("root")) throw std::runtime_error("the fracture prefab has no root");
  const json& root = prefab["root"];
  std::vector<std::string> order;
  if (auto components = root.find("components"); components != root.end() && components->is_array()) {
    for (const json& c : *components) {
      if (!c.is_object() || c.value("type", std::string()) != "WallColliderSet") continue;
      // value() returns a copy, and binding it to a const reference keeps that copy alive for the
      // loop below.
      const json& colliders = FieldsOf(c).value("Colliders", json::array());
      if (!colliders.is_array()) throw std::runtime_error("the collider set's list is not a list");
      for (const json& name : colliders) {
        if (!name.is_string()) throw std::runtime_error("the collider set names a block by no name");
        order.push_back(name.get<std::string>());
      }
    }
  }
  std::vector<MapWalls::Box> boxes;
  std::vector<MapWalls::Slot> noSlots;
  // No segment or prop lists are given, so the prefab walk collects only colliders on blocking
  // layers. Starting from the segment's frame puts the boxes straight into world space.
  Found found{boxes, noSlots};
  Walk(root, pending.frame, 0, found);
  MapWalls::Segment segment;
  segment.id = pending.id;
  for (const std::string& name : order) {
    auto it = std::find_if(boxes.begin(), boxes.end(), [&](const MapWalls::Box& b) { return b.name == name; });
    // A listed block whose collider is a trigger or on another layer was not collected, and fails
    // the segment here too. Leaving it out instead would shift the numbers of the blocks after it.
    if (it == boxes.end()) throw std::runtime_error("block '" + name + "' has no box collider");
    segment.blocks.push_back(*it);
  }
  // One flag per block, at the same index; FirstStruck and BreakBlock rely on the two lists
  // matching.
  segment.standing.assign(segment.blocks.size(), true);
  return segment;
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
    // Parallel to this pair of faces, the ray either stays between them all the way or misses.
    // Handling it here also avoids dividing by zero.
    if (std::fabs(dir[i]) < 1e-9f) {
      if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - origin[i]) / dir[i];
    float t1 = (hi[i] - origin[i]) / dir[i];
    // A negative direction meets the high face first.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    // The ray is inside the box only while it is inside all three slabs. If x gives 2 to 4 and y
    // gives 5 to 6, it leaves x before entering y and misses.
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
  // Asking for one byte over the limit is what reveals a larger file: with a limit of 4, a 10-byte
  // file yields 5 bytes and is refused, while a 4-byte file yields 4 and passes.
  text.resize(most + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > most) {
    error = path + " is larger than " + std::to_string(most) + " bytes";
    return false;
  }
  return true;
}

MapWalls MapWalls::FromSceneFile(const std::string& path, std::string& error, const std::string& resources) {
  std::string text;
  if (!ReadBoundedText(path, kMostBytes, text, error)) return {};
  std::vector<Box> boxes;
  std::vector<Slot> slots;
  std::vector<PendingSegment> pending;
  std::vector<Prop> props;
  // One bad object discards the whole scene, so a half-read map is never returned.
  try {
    const json scene = json::parse(text);
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
      throw std::runtime_error("no list of objects");
    // Without a resources folder there is nowhere to read blocks from, so segments are not even
    // noted.
    Found found{boxes, slots, resources.empty() ? nullptr : &pending, &props};
    for (const json& object : scene["objects"]) Walk(object, Frame{}, 0, found);
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return {};
  }
  std::vector<Segment> segments;
  for (const PendingSegment& p : pending) {
    // The try sits inside the loop so that a failure costs only its own segment. Later segments
    // then move up, so an index means a place in Segments(), not the order in the scene; the id
    // ties a segment to the scene.
    try {
      segments.push_back(ReadSegment(p, resources));
    } catch (const std::exception& e) {
      error += (error.empty() ? "" : "; ") + path + ": wall segment " + std::to_string(p.id) + ": " + e.what();
    }
  }
  return MapWalls(std::move(boxes), std::move(slots), std::move(segments), std::move(props));
}

MapWalls::Struck MapWalls::FirstStruck(const Point3& origin, const Point3& direction, float range) const {
  Struck first;
  auto consider = [&](const Box& box, Struck::Kind kind, size_t index, size_t block) {
    float enter = 0, exit = 0;
    // A negative exit means the box lies wholly behind the origin.
    if (!Slabs(box, origin, direction, enter, exit) || exit < 0 || enter > range) return;
    // An origin inside the box has a negative entry distance, which counts as a hit at 0.
    const float at = std::max(0.0f, enter);
    // Only a strictly nearer box replaces the current one, so on a tie the earlier kind stands:
    // walls, then blocks, then props. A negative distance means nothing has been met yet.
    if (first.distance >= 0 && at >= first.distance) return;
    first = {kind, at, index, block};
  };
  for (const Box& box : boxes_) consider(box, Struck::Kind::Wall, 0, 0);
  for (size_t s = 0; s < segments_.size(); ++s) {
    for (size_t b = 0; b < segments_[s].blocks.size(); ++b) {
      if (segments_[s].standing[b]) consider(segments_[s].blocks[b], Struck::Kind::Block, s, b);
    }
  }
  // A broken prop stays in the scan as a wall, whereas a broken block drops out of it.
  for (size_t p = 0; p < props_.size(); ++p)
    consider(props_[p].box, props_[p].broken ? Struck::Kind::Wall : Struck::Kind::Prop, p, 0);
  return first;
}

float MapWalls::FirstWall(const Point3& origin, const Point3& direction, float range) const {
  return FirstStruck(origin, direction, range).distance;
}

bool MapWalls::Blocks(const Point3& a, const Point3& b) const {
  const Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  // Along the segment's own length: t in [0, 1].
  const Struck first = FirstStruck(a, d, 1.0f);
  return first.kind != Struck::Kind::None;
}

// Only the flag changes and the box stays in its list, so the indexes of other blocks remain
// valid. Breaking the same block again does nothing more.
void MapWalls::BreakBlock(size_t segment, size_t block) {
  if (segment < segments_.size() && block < segments_[segment].standing.size())
    segments_[segment].standing[block] = false;
}

void MapWalls::BreakProp(size_t prop) {
  if (prop < props_.size()) props_[prop].broken = true;
}

}  // namespace kestrel::peers

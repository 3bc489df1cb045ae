/*
 * Reads objective sites out of a scene prefab and turns round starts and device moves into site
 * messages. FromPrefabFile walks the object tree through Collect and yields world boxes in tree
 * order, an order that later decides which sites are active. RoundPlay, DevicePlaced and
 * DeviceTaken build their messages with SendState and SendHolding. They share counts_.lastHolding,
 * which is live state as well as a statistic: it tells whether a site has to be cleared.
 */
#include "peers/PeerObjectiveSites.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/MapWalls.h"

namespace kestrel::peers {

namespace {

using json = nlohmann::json;

constexpr size_t kMostBytes = 1u << 20;
// One site more fails the whole load; the list is not cut short.
constexpr size_t kMostSites = 32;

// A missing key gives the fallback, but a malformed value throws, so a typing error in the prefab
// is not taken for a default.
Point3 Vec3(const json& object, const char* key, Point3 fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_array() || it->size() != 3 || !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); }))
    throw std::runtime_error("'" + object.value("name", std::string("?")) + "' has a " + key +
                             " that is not three numbers");
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Returns the first component of the type, or null. The pointer leads into the parsed document and
// is valid only as long as that is.
const json* Component(const json& object, const char* type) {
  auto components = object.find("components");
  if (components == object.end() || !components->is_array()) return nullptr;
  for (const json& c : *components)
    if (c.is_object() && c.value("type", std::string()) == type) return &c;
  return nullptr;
}

// The shared empty object lets callers read defaults without a null check; it is static because a
// reference to it is returned.
const json& FieldsOf(const json& component) {
  static const json kNone = json::object();
  auto it = component.find("fields");
  return it != component.end() && it->is_object() ? *it : kNone;
}

// Only positions add up: a turned or scaled object's box would not be its collider's.
void Collect(const json& object, Point3 parent, std::vector<PeerObjectiveSites::Site>& out) {
  const std::string name = object.value("name", std::string("?"));
  const Point3 local = Vec3(object, "position", {});
  const Point3 at{parent.x + local.x, parent.y + local.y, parent.z + local.z};
  if (const json* site = Component(object, "ObjectiveSite")) {
    // The key's presence is enough to refuse the site, even if its value would turn or scale
    // nothing.
    if (object.contains("rotation") || object.contains("scale"))
      throw std::runtime_error("site '" + name + "' is turned or scaled");
    const json* box = Component(object, "BoxCollider");
    if (!box) throw std::runtime_error("site '" + name + "' has no box collider");
    const json& fields = FieldsOf(*box);
    const Point3 size = Vec3(fields, "size", {1, 1, 1});
    const Point3 centre = Vec3(fields, "center", {});
    if (size.x < 0 || size.y < 0 || size.z < 0) throw std::runtime_error("site '" + name + "' has a negative size");
    // Read as 64 bits so the range is checked before the cast: 4294967296 would otherwise become
    // 0. Zero is refused because SiteAt and lastHolding use it for no site.
    const int64_t id = FieldsOf(*site).value("SiteId", int64_t{0});
    if (id <= 0 || id > UINT32_MAX) throw std::runtime_error("site '" + name + "' has the id " + std::to_string(id));
    if (out.size() >= kMostSites) throw std::runtime_error("more than " + std::to_string(kMostSites) + " sites");
    // An object at (10, 0, 4) with centre (0, 1, 0) and size (4, 2, 6) has its middle at (10, 1,
    // 4), so its box runs from (8, 0, 1) to (12, 2, 7).
    const Point3 mid{at.x + centre.x, at.y + centre.y, at.z + centre.z};
    // A site is added before those under it, and siblings follow in file order.
    out.push_back({static_cast<uint32_t>(id), FieldsOf(*site).value("Name", std::string()),
                   {mid.x - size.x / 2, mid.y - size.y / 2, mid.z - size.z / 2},
                   {mid.x + size.x / 2, mid.y + size.y / 2, mid.z + size.z / 2}});
  }
  auto children = object.find("children");
  if (children == object.end()) return;
  if (!children->is_array()) throw std::runtime_error("'" + name + "' has children that are not a list");
  // Children add only this object's position to their own, so a turn or scale here would put their
  // boxes in the wrong place. An object without children may have either, unless it is a site.
  if (!children->empty() && (object.contains("rotation") || object.contains("scale")))
    throw std::runtime_error("'" + name + "' turns or scales the objects under it");
  for (const json& child : *children)
    if (child.is_object()) Collect(child, at, out);
}

}  // namespace

// Collect and the parser report trouble by throwing, and the catch turns that into error text.
// Sites gathered before a throw are dropped, so a caller gets the full list or none.
std::vector<PeerObjectiveSites::Site> PeerObjectiveSites::FromPrefabFile(const std::string& path, std::string& error) {
  error.clear();
  std::string text;
  if (!ReadBoundedText(path, kMostBytes, text, error)) return {};
  try {
    const json file = json::parse(text);
    std::vector<Site> sites;
    Collect(file.at("root"), {}, sites);
    // Counts as a failure, so that an empty result comes with a reason.
    if (sites.empty()) throw std::runtime_error("no objective site");
    return sites;
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return {};
  }
}

// The faces belong to the box, and where boxes overlap the site earlier in the list wins.
uint32_t PeerObjectiveSites::SiteAt(const Point3& at) const {
  for (const Site& s : sites_)
    if (at.x >= s.min.x && at.x <= s.max.x && at.y >= s.min.y && at.y <= s.max.y && at.z >= s.min.z &&
        at.z <= s.max.z)
      return s.id;
  return 0;
}

// With sites 5, 7 and 9 in that order, a device in 7 gives true and one in 9 gives false, as only
// the first two are active.
bool PeerObjectiveSites::HoldsInActiveSite() const {
  for (size_t i = 0; i < sites_.size() && i < kActivePerRound; ++i)
    if (counts_.lastHolding != 0 && sites_[i].id == counts_.lastHolding) return true;
  return false;
}

// The kind is 0 at a round's start and the placer's seat once a device is put down.
void PeerObjectiveSites::SendState(PeerPlayers::Messages& out, uint32_t site, uint8_t kind, bool quiet) {
  auto m = std::make_shared<net::BattleMessage651>();
  m->Data.Field1.value = kind;
  m->Data.Field2.value = site;
  m->Data.Field3.value = quiet;
  out.push_back(m);
  ++counts_.states;
  if (!quiet) ++counts_.announced;
}

// The one place that changes lastHolding, which keeps it equal to the last site sent. Site 0
// clears the holder and counts in held too.
void PeerObjectiveSites::SendHolding(PeerPlayers::Messages& out, uint32_t site) {
  auto m = std::make_shared<net::BattleMessage661>();
  m->Data.Field1.value = site;
  out.push_back(m);
  ++counts_.held;
  counts_.lastHolding = site;
}

PeerPlayers::Messages PeerObjectiveSites::RoundPlay() {
  PeerPlayers::Messages out;
  auto active = std::make_shared<net::BattleMessage652>();
  for (size_t i = 0; i < sites_.size() && i < kActivePerRound; ++i) active->Data.Field1.Add(net::NetU32(sites_[i].id));
  out.push_back(active);
  ++counts_.roundsNamed;
  // Sites beyond the active ones get their state as well.
  for (const Site& s : sites_) SendState(out, s.id, 0, true);
  // A new round: no site holds a device yet.
  if (counts_.lastHolding != 0) SendHolding(out, 0);
  return out;
}

PeerPlayers::Messages PeerObjectiveSites::DevicePlaced(const Point3& at, uint8_t seat) {
  PeerPlayers::Messages out;
  const uint32_t site = SiteAt(at);
  // Put down outside every site: none holds it any more.
  if (site == 0) {
    if (counts_.lastHolding != 0) SendHolding(out, 0);
    return out;
  }
  // A device that goes straight from one site to another needs no clearing message between: the
  // new id replaces the old one.
  SendHolding(out, site);
  SendState(out, site, seat, false);
  return out;
}

PeerPlayers::Messages PeerObjectiveSites::DeviceTaken() {
  PeerPlayers::Messages out;
  // Taking up a device that lay outside the sites, or a second call in a row, sends nothing.
  if (counts_.lastHolding != 0) SendHolding(out, 0);
  return out;
}

}  // namespace kestrel::peers

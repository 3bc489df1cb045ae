/*
 * Keeps mesh data consistent by checking it in the setters, so that stored indices stay inside the
 * vertex list and a non-empty normal or colour channel has one entry per vertex. Data therefore
 * has to arrive in order: vertices first, then channels and index format, then the sub-mesh count
 * and the triangle lists. Parse and CombineMeshes both collect into local lists and then feed them
 * through those setters in that order. Meshes made by Create are owned by a shared store and
 * handed out as handles, while Parse gives ownership to its caller.
 */
#include "engine/Mesh.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"

namespace kestrel::engine {

namespace {
// Holding each mesh by pointer keeps its address fixed when the vector grows, so handles to it
// stay usable.
std::vector<std::unique_ptr<Mesh>>& Store() {
  static auto* store = new std::vector<std::unique_ptr<Mesh>>();  // never freed: handles may outlive statics
  return *store;
}
void Sweep() {
  std::erase_if(Store(), [](const std::unique_ptr<Mesh>& m) { return !IsAlive(m.get()); });
}
int MaxIndex(IndexFormat format) { return format == IndexFormat::UInt16 ? Mesh::kMaxIndex16 : INT32_MAX; }
}  // namespace

Ref<Mesh> Mesh::Create(std::string name) {
  Sweep();
  Store().emplace_back(new Mesh(std::move(name)));
  return Ref<Mesh>(Store().back().get());
}

Ref<Mesh> Mesh::Create(Ref<Mesh> source) {
  const Mesh* src = source.get();
  if (!src) return nullptr;
  Sweep();
  // The source was alive when its pointer was read, so the sweep above cannot have freed it. The
  // copy takes over all fields, the version counter included.
  Store().emplace_back(new Mesh(*src));
  return Ref<Mesh>(Store().back().get());
}

int Mesh::LiveCount() {
  const auto& store = Store();
  // The store's size would be too high here, because destroyed meshes stay in it until the next
  // Create sweeps them.
  return static_cast<int>(std::count_if(store.begin(), store.end(), [](const auto& m) { return IsAlive(m.get()); }));
}

// Fills `why` only on failure; the sub-mesh form of SetTriangles relies on that and takes an empty
// `why` as success. The vertex range is tested first: index 70000 is "outside" a mesh of 100
// vertices, but with 80000 vertices and UInt16 it fails on the format instead.
bool Mesh::IndicesFit(const std::vector<int>& indices, int vertexCount, IndexFormat format, std::string& why) const {
  const int limit = MaxIndex(format);
  for (int i : indices) {
    if (i < 0 || i >= vertexCount) {
      why = "index " + std::to_string(i) + " is outside the " + std::to_string(vertexCount) + " vertices";
      return false;
    }
    if (i > limit) {
      why = "index " + std::to_string(i) + " does not fit 16-bit indices";
      return false;
    }
  }
  return true;
}

bool Mesh::SetVertices(std::vector<Vector3> vertices) {
  const int count = static_cast<int>(vertices.size());
  for (const auto& sub : subMeshes_) {
    std::string why;
    // UInt32 switches off the 16-bit test, leaving just the question whether the new count covers
    // the indices already stored. A triangle list using index 5 blocks a change to 4 vertices; to
    // shrink a mesh, replace or clear its triangles first.
    if (!IndicesFit(sub, count, IndexFormat::UInt32, why)) {
      Debug::LogError("Mesh '" + name() + "': too few vertices for its triangles (" + why + ").");
      return false;
    }
  }
  vertices_ = std::move(vertices);
  // Channels survive if the count is unchanged, so moving vertices keeps the old normals until
  // they are set or recalculated.
  if (normals_.size() != vertices_.size()) normals_.clear();
  if (colors_.size() != vertices_.size()) colors_.clear();
  RecalculateBounds();
  ++version;
  return true;
}

namespace {
/// Stores a per-vertex channel: empty, or one entry per vertex.
template <class T>
bool SetChannel(const Mesh& mesh, std::vector<T>& channel, std::vector<T> values, const char* what) {
  // Compares with the current vertex count, so vertices must be set before their channels. An
  // empty list passes and removes the channel.
  if (!values.empty() && values.size() != static_cast<size_t>(mesh.vertexCount())) {
    Debug::LogError("Mesh '" + mesh.name() + "': " + std::to_string(values.size()) + " " + what + " for " +
                    std::to_string(mesh.vertexCount()) + " vertices.");
    return false;
  }
  channel = std::move(values);
  return true;
}
}  // namespace

bool Mesh::SetNormals(std::vector<Vector3> normals) {
  if (!SetChannel(*this, normals_, std::move(normals), "normals")) return false;
  ++version;
  return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
  if (!SetChannel(*this, colors_, std::move(colors), "colours")) return false;
  ++version;
  return true;
}

bool Mesh::SetIndexFormat(IndexFormat format) {
  if (format == IndexFormat::UInt16) {
    for (const auto& sub : subMeshes_) {
      if (std::any_of(sub.begin(), sub.end(), [](int i) { return i > kMaxIndex16; })) {
        Debug::LogError("Mesh '" + name() + "': its indices do not fit 16 bits.");
        return false;
      }
    }
  }
  indexFormat_ = format;
  return true;
}

void Mesh::SetSubMeshCount(int count) {
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size.
  subMeshes_.resize(static_cast<size_t>(std::max(count, 0)));
  ++version;
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& sub : subMeshes_) all.insert(all.end(), sub.begin(), sub.end());
  return all;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
  std::string why;
  // A bad length skips the index check and leaves `why` empty, which is how the message below
  // tells the two causes apart.
  if (triangles.size() % 3 != 0 || !IndicesFit(triangles, vertexCount(), indexFormat_, why)) {
    Debug::LogError("Mesh '" + name() + "': refused triangles (" +
                    (why.empty() ? std::string("the length is not a multiple of three") : why) + ").");
    return false;
  }
  subMeshes_.assign(1, std::move(triangles));
  RecalculateBounds();
  ++version;
  return true;
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) return {};
  return subMeshes_[static_cast<size_t>(subMesh)];
}

// Never adds a sub-mesh: SetSubMeshCount has to make room first. Callers filling several lists
// pass false for `calculateBounds` and recalculate once at the end.
bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds) {
  std::string why;
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    why = "there is no sub-mesh " + std::to_string(subMesh);
  } else if (triangles.size() % 3 != 0) {
    why = "the length is not a multiple of three";
  } else {
    IndicesFit(triangles, vertexCount(), indexFormat_, why);
  }
  if (!why.empty()) {
    Debug::LogError("Mesh '" + name() + "': refused triangles (" + why + ").");
    return false;
  }
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(triangles);
  if (calculateBounds) RecalculateBounds();
  ++version;
  return true;
}

int Mesh::GetIndexStart(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) return -1;
  size_t start = 0;
  // Sums the lengths of the lists before it: with lists of 6, 3 and 9 indices, sub-mesh 2 starts
  // at 9.
  for (int s = 0; s < subMesh; ++s) start += subMeshes_[static_cast<size_t>(s)].size();
  return static_cast<int>(start);
}

void Mesh::RecalculateBounds() {
  Bounds b;
  if (!vertices_.empty()) {
    // Starting at a real vertex keeps the origin out of the box. For x values 2 and 4 it spans 2
    // to 4, not 0 to 4.
    b.center = vertices_.front();
    for (const Vector3& v : vertices_) b.Encapsulate(v);
  }
  bounds_ = b;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> sums(vertices_.size());
  for (const auto& sub : subMeshes_) {
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      // No range check is needed, because the setters admit only indices inside the vertex list.
      const auto a = static_cast<size_t>(sub[i]), b = static_cast<size_t>(sub[i + 1]),
                 c = static_cast<size_t>(sub[i + 2]);
      // Clockwise from the front: (b - a) x (c - a) points away from the viewer's side.
      const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      // The cross product is left unnormalised: its length is twice the triangle's area, so larger
      // faces weigh more in the sum.
      sums[a] += face;
      sums[b] += face;
      sums[c] += face;
    }
  }
  // A zero sum has no direction to normalise, so it stays zero.
  for (Vector3& n : sums) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3{};
  normals_ = std::move(sums);
  ++version;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  colors_.clear();
  // One empty list remains, as in a new mesh, so SetTriangles for sub-mesh 0 works straight away.
  // The index format is not reset.
  subMeshes_.assign(1, {});
  bounds_ = Bounds();
  ++version;
}

std::unique_ptr<Mesh> Mesh::Parse(std::string_view text, std::string name) {
  using nlohmann::json;
  auto fail = [&](const std::string& why) {
    Debug::LogError("Mesh '" + name + "': " + why);
    return std::unique_ptr<Mesh>();
  };
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed text yields a discarded value, which is not an object and so is
  // refused here too.
  if (!doc.is_object()) return fail("not a JSON object.");
  auto three = [](const json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& n : v) {
      if (!n.is_number()) return false;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
  };
  auto list = [&](const char* key, std::vector<Vector3>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) return false;
    out.reserve(it->size());
    for (const auto& v : *it) {
      Vector3 p;
      if (!three(v, p)) return false;
      out.push_back(p);
    }
    return true;
  };
  std::vector<Vector3> vertices, normals;
  if (!list("vertices", vertices)) return fail("\"vertices\" is not a list of [x, y, z].");
  if (!list("normals", normals)) return fail("\"normals\" is not a list of [x, y, z].");
  std::vector<Color> colors;
  if (auto it = doc.find("colors"); it != doc.end()) {
    if (!it->is_array()) return fail("\"colors\" is not a list.");
    for (const auto& c : *it) {
      const bool ok = c.is_array() && (c.size() == 3 || c.size() == 4) &&
                      std::all_of(c.begin(), c.end(), [](const json& n) { return n.is_number(); });
      if (!ok) return fail("a colour is not [r, g, b] or [r, g, b, a].");
      colors.emplace_back(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                          c.size() == 4 ? c[3].get<float>() : 1.0f);
    }
  }
  IndexFormat format = IndexFormat::UInt16;
  if (auto it = doc.find("indexFormat"); it != doc.end()) {
    if (*it == 32) {
      format = IndexFormat::UInt32;
    } else if (*it != 16) {
      return fail("\"indexFormat\" is neither 16 nor 32.");
    }
  }
  std::vector<std::vector<int>> subMeshes;
  if (auto it = doc.find("subMeshes"); it != doc.end()) {
    if (!it->is_array() || it->size() > kMaxFileSubMeshes) return fail("\"subMeshes\" is not a list of index lists.");
    for (const auto& sub : *it) {
      if (!sub.is_array()) return fail("a sub-mesh is not a list of indices.");
      std::vector<int> indices;
      indices.reserve(sub.size());
      for (const auto& i : sub) {
        // Accepts JSON integers only, so 3.0 is refused. Negative values that fit an int pass here
        // and are turned down by SetTriangles.
        if (!i.is_number_integer() || i.get<int64_t>() < INT32_MIN || i.get<int64_t>() > INT32_MAX)
          return fail("an index is not an integer.");
        indices.push_back(static_cast<int>(i.get<int64_t>()));
      }
      subMeshes.push_back(std::move(indices));
    }
  }
  std::unique_ptr<Mesh> mesh(new Mesh(name));
  // The channels and lists are checked by the setters, which log the reason.
  if (!mesh->SetVertices(std::move(vertices)) || !mesh->SetNormals(std::move(normals)) ||
      !mesh->SetColors(std::move(colors)) || !mesh->SetIndexFormat(format)) {
    return nullptr;
  }
  // Without lists in the file the new mesh keeps its single empty sub-mesh.
  if (!subMeshes.empty()) mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
  for (size_t s = 0; s < subMeshes.size(); ++s) {
    if (!mesh->SetTriangles(std::move(subMeshes[s]), static_cast<int>(s), false)) return nullptr;
  }
  mesh->RecalculateBounds();
  if (auto it = doc.find("bounds"); it != doc.end()) {
    Vector3 center, size;
    // A missing "center" or "size" becomes a JSON null, which `three` rejects, so "bounds" must
    // have both. They are applied after the recalculation so that the file's box wins.
    if (!it->is_object() || !three(it->value("center", json()), center) || !three(it->value("size", json()), size))
      return fail("\"bounds\" is not {\"center\": [x, y, z], \"size\": [x, y, z]}.");
    mesh->SetBounds(Bounds(center, size));
  }
  return mesh;
}

void CombineMeshes(Mesh& target, const std::vector<CombineInstance>& entries, bool merge, bool useMatrices) {
  std::vector<Vector3> vertices, normals;
  std::vector<Color> colors;
  std::vector<std::vector<int>> subMeshes;
  // Decided over all usable entries before anything is copied, since a channel covering only some
  // of the vertices would not match the combined count. The skip test must stay the same in both
  // loops.
  bool allNormals = true, allColors = true;
  for (const CombineInstance& e : entries) {
    const Mesh* m = e.mesh.get();
    if (!m || e.subMeshIndex < 0 || e.subMeshIndex >= m->subMeshCount()) continue;
    allNormals = allNormals && !m->normals().empty();
    allColors = allColors && !m->colors().empty();
  }
  for (const CombineInstance& e : entries) {
    const Mesh* m = e.mesh.get();
    if (!m || e.subMeshIndex < 0 || e.subMeshIndex >= m->subMeshCount()) continue;
    const int base = static_cast<int>(vertices.size());
    // The whole vertex list is copied for each entry, so two entries naming two sub-meshes of one
    // mesh bring its vertices twice.
    for (const Vector3& v : m->vertices()) vertices.push_back(useMatrices ? e.transform.MultiplyPoint3x4(v) : v);
    if (allNormals) {
      for (const Vector3& n : m->normals())
        normals.push_back(useMatrices ? e.transform.MultiplyVector(n).normalized() : n);
    }
    if (allColors) colors.insert(colors.end(), m->colors().begin(), m->colors().end());
    if (!merge || subMeshes.empty()) subMeshes.emplace_back();
    // Indices are shifted by the vertices already gathered: after a mesh of 4 vertices, index 2 of
    // the next becomes 6.
    for (int index : m->GetTriangles(e.subMeshIndex)) subMeshes.back().push_back(base + index);
  }
  // A merge with no usable entries still gives one empty sub-mesh; without `merge` the target ends
  // up with none.
  if (merge && subMeshes.empty()) subMeshes.emplace_back();
  // The target is rebuilt in an order its own checks accept.
  target.Clear();
  // All input is in local lists by now, so the target may itself be one of the entries. Clearing
  // first removes old indices that could make SetIndexFormat or SetVertices refuse, and the format
  // must be widened before large indices are set.
  target.SetIndexFormat(vertices.size() > static_cast<size_t>(Mesh::kMaxIndex16) ? IndexFormat::UInt32
                                                                                 : IndexFormat::UInt16);
  target.SetVertices(std::move(vertices));
  target.SetNormals(std::move(normals));
  target.SetColors(std::move(colors));
  target.SetSubMeshCount(static_cast<int>(subMeshes.size()));
  for (size_t s = 0; s < subMeshes.size(); ++s) target.SetTriangles(std::move(subMeshes[s]), static_cast<int>(s), false);
  target.RecalculateBounds();
}

}  // namespace kestrel::engine

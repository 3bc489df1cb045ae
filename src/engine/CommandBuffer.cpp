/*
 * Records rendering commands and replays them into a log instead of drawing. The CommandBuffer
 * methods only append; ExecuteCommandBuffer later walks the list, resolves target identifiers and
 * adds entries to the records. Temporaries, globals, open profiling ranges and the active target
 * live in one state shared by the whole program, so they carry over from one buffer to the next.
 * SetActiveTarget should come before a buffer that refers to the camera target, since that is what
 * the identifier resolves to.
 */
#include "engine/CommandBuffer.h"

#include "engine/Debug.h"

namespace kestrel::engine {

namespace {

struct GraphicsState {
  std::vector<Graphics::Record> records;
  // Keyed by property id. The textures come from the RenderTexture pool and stay taken until a
  // release command, a retake of the id or a full ClearRecords.
  std::map<int, Ref<RenderTexture>> temporaries;
  std::map<int, Ref<RenderTexture>> globalTextures;
  std::map<int, float> globalFloats;
  std::vector<std::string> samples;
  Ref<RenderTexture> active;
};

GraphicsState& State() {
  // Never deleted, so the state can still be used by code that runs while other statics are
  // destroyed at exit.
  static GraphicsState* state = new GraphicsState();
  return *state;
}

/// The texture an identifier names now (the buffer's own target for the current active one).
Ref<RenderTexture> Resolve(const RenderTargetIdentifier& id, const Ref<RenderTexture>& current) {
  GraphicsState& s = State();
  switch (id.kind) {
    case RenderTargetIdentifier::Kind::kNone:
    case RenderTargetIdentifier::Kind::kCameraTarget:
      // The camera target is the one given to SetActiveTarget; a buffer's own target changes don't
      // affect it.
      return id.kind == RenderTargetIdentifier::Kind::kCameraTarget ? s.active : nullptr;
    case RenderTargetIdentifier::Kind::kCurrentActive:
      return current;
    case RenderTargetIdentifier::Kind::kTexture:
      return id.texture;
    case RenderTargetIdentifier::Kind::kTemporary: {
      auto it = s.temporaries.find(id.propertyId);
      if (it != s.temporaries.end()) return it->second;
      // A missing temporary is logged and then treated as null, which stands for the screen, so
      // the rest of the buffer still runs.
      Debug::LogError("Graphics: no temporary target under property " + std::to_string(id.propertyId));
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

// Callers fill in only the fields their kind uses; the others keep the defaults of Command.
CommandBuffer::Command& CommandBuffer::Add(Kind kind) {
  Command& c = commands_.emplace_back();
  c.kind = kind;
  return c;
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color) {
  SetRenderTarget(color, RenderTargetIdentifier::CurrentActive());
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
  Command& c = Add(Kind::kSetRenderTarget);
  c.target = color;
  // Execution resolves the colour target alone; the depth identifier is just kept in the command.
  c.depth = depth;
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color background, float depth) {
  Command& c = Add(Kind::kClearRenderTarget);
  c.clearDepth = clearDepth;
  c.clearColor = clearColor;
  c.color = background;
  c.value = depth;
}

void CommandBuffer::DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material,
                             int submesh, int pass, const MaterialPropertyBlock* block) {
  Command& c = Add(Kind::kDrawMesh);
  c.mesh = mesh;
  c.matrix = matrix;
  c.material = material;
  c.submesh = submesh;
  c.pass = pass;
  // Makes a single draw log a count of 1, beside the instance count of DrawMeshInstanced.
  c.count = 1;
  if (block) c.block = *block;
}

void CommandBuffer::DrawMeshInstanced(const Ref<Mesh>& mesh, int submesh, const Ref<Material>& material, int pass,
                                      const Matrix4x4* matrices, int count, const MaterialPropertyBlock* block,
                                      int vectorId, const Vector4* vectors) {
  // An empty batch adds no command at all, so it leaves no record either.
  if (count <= 0 || !matrices) return;
  Command& c = Add(Kind::kDrawMeshInstanced);
  c.mesh = mesh;
  c.material = material;
  c.submesh = submesh;
  c.pass = pass;
  c.count = count;
  // The matrices are copied, so the caller may reuse its array at once; it must hold at least
  // count of them. The same goes for the vectors below.
  c.matrices.assign(matrices, matrices + count);
  if (vectors) {
    c.propertyId = vectorId;
    c.vectors.assign(vectors, vectors + count);
  }
  if (block) c.block = *block;
}

void CommandBuffer::DrawRenderer(const Ref<Renderer>& renderer, const Ref<Material>& material, int submesh, int pass) {
  Command& c = Add(Kind::kDrawRenderer);
  c.renderer = renderer;
  c.material = material;
  c.submesh = submesh;
  c.pass = pass;
}

// Takes no texture yet: the pool is asked when the buffer runs, so each run takes its own.
void CommandBuffer::GetTemporaryRT(int propertyId, int width, int height, int depthBits, FilterMode filter,
                                   RenderTextureFormat format, int samples) {
  Command& c = Add(Kind::kGetTemporary);
  c.propertyId = propertyId;
  c.width = width;
  c.height = height;
  c.depthBits = depthBits;
  c.filter = filter;
  c.format = format;
  // Zero or negative sample counts are stored as 1.
  c.samples = samples < 1 ? 1 : samples;
}

void CommandBuffer::ReleaseTemporaryRT(int propertyId) { Add(Kind::kReleaseTemporary).propertyId = propertyId; }

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& target,
                         const Ref<Material>& material, int pass) {
  Command& c = Add(Kind::kBlit);
  c.source = source;
  c.target = target;
  c.material = material;
  c.pass = pass;
}

// The identifier is resolved when the buffer runs, so the global gets the texture it names at that
// point in the list.
void CommandBuffer::SetGlobalTexture(int propertyId, const RenderTargetIdentifier& texture) {
  Command& c = Add(Kind::kSetGlobalTexture);
  c.propertyId = propertyId;
  c.source = texture;
}

void CommandBuffer::SetGlobalFloat(int propertyId, float value) {
  Command& c = Add(Kind::kSetGlobalFloat);
  c.propertyId = propertyId;
  c.value = value;
}

void CommandBuffer::BeginSample(const std::string& sampleName) { Add(Kind::kBeginSample).sample = sampleName; }
void CommandBuffer::EndSample(const std::string& sampleName) { Add(Kind::kEndSample).sample = sampleName; }

void Graphics::ExecuteCommandBuffer(const CommandBuffer& buffer) {
  GraphicsState& s = State();
  // The buffer's own target starts as the active one and is changed only locally, so the next
  // buffer starts from the active target again.
  Ref<RenderTexture> current = s.active;
  for (const CommandBuffer::Command& c : buffer.commands()) {
    switch (c.kind) {
      case CommandBuffer::Kind::kSetRenderTarget:
        current = Resolve(c.target, current);
        // Fields that a kind doesn't use are filled with null, 0 or, for the pass, -1.
        s.records.push_back({c.kind, current, nullptr, nullptr, nullptr, 0, -1, {}, {}, nullptr, 0});
        break;
      case CommandBuffer::Kind::kClearRenderTarget:
        s.records.push_back({c.kind, current, nullptr, nullptr, nullptr, 0, -1, c.color, {}, nullptr, 0});
        break;
      case CommandBuffer::Kind::kDrawRenderer:
        s.records.push_back({c.kind, current, nullptr, c.renderer, c.material, c.submesh, c.pass, {}, {}, nullptr, 0});
        break;
      case CommandBuffer::Kind::kGetTemporary: {
        // Creates an empty slot for a new id, which is why the release below tests it first.
        // Releasing before taking lets a request of the same size, depth and format reuse the old
        // texture.
        Ref<RenderTexture>& slot = s.temporaries[c.propertyId];
        // Taking an id again gives the old target back first, as the engine does.
        if (slot) RenderTexture::ReleaseTemporary(slot);
        slot = RenderTexture::GetTemporary(c.width, c.height, c.depthBits, c.format);
        break;
      }
      case CommandBuffer::Kind::kReleaseTemporary: {
        auto it = s.temporaries.find(c.propertyId);
        if (it == s.temporaries.end()) {
          Debug::LogError("Graphics: released temporary " + std::to_string(c.propertyId) + " was not taken");
          break;
        }
        // The texture is about to return to the pool, where another user may get it, so later
        // draws of this buffer go to the active target instead.
        if (current == it->second) current = s.active;
        RenderTexture::ReleaseTemporary(it->second);
        s.temporaries.erase(it);
        break;
      }
      case CommandBuffer::Kind::kBlit: {
        // Both ends resolve against the current target, and a blit leaves that target as it was.
        Ref<RenderTexture> source = Resolve(c.source, current);
        Ref<RenderTexture> target = Resolve(c.target, current);
        s.records.push_back({c.kind, target, source, nullptr, c.material, 0, c.pass, {}, {}, nullptr, 0});
        break;
      }
      case CommandBuffer::Kind::kSetGlobalTexture:
        // Setting none removes the entry; GetGlobalTexture then returns null, as for an id never
        // set.
        if (c.source.kind == RenderTargetIdentifier::Kind::kNone) s.globalTextures.erase(c.propertyId);
        else s.globalTextures[c.propertyId] = Resolve(c.source, current);
        break;
      case CommandBuffer::Kind::kSetGlobalFloat:
        s.globalFloats[c.propertyId] = c.value;
        break;
      case CommandBuffer::Kind::kBeginSample:
        s.samples.push_back(c.sample);
        s.records.push_back({c.kind, current, nullptr, nullptr, nullptr, 0, -1, {}, c.sample, nullptr, 0});
        break;
      case CommandBuffer::Kind::kEndSample:
        // Ranges nest: an end must close the innermost open one, else the profile would be misread.
        if (s.samples.empty() || s.samples.back() != c.sample) {
          Debug::LogError("Graphics: profiling range \"" + c.sample + "\" ended but " +
                          (s.samples.empty() ? std::string("none is open") : "\"" + s.samples.back() + "\" is open"));
          break;
        }
        s.samples.pop_back();
        s.records.push_back({c.kind, current, nullptr, nullptr, nullptr, 0, -1, {}, c.sample, nullptr, 0});
        break;
      case CommandBuffer::Kind::kDrawMesh:
      case CommandBuffer::Kind::kDrawMeshInstanced:
        s.records.push_back({c.kind, current, nullptr, nullptr, c.material, c.submesh, c.pass, {}, {}, c.mesh, c.count});
        break;
    }
  }
}

// Logs at once, against the active target, without passing through a buffer. The matrix and layer
// are not recorded.
void Graphics::DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& /*matrix*/, const Ref<Material>& material, int /*layer*/) {
  State().records.push_back(
      {CommandBuffer::Kind::kDrawMesh, State().active, nullptr, nullptr, material, 0, -1, {}, {}, mesh, 1});
}

// The target is used as given, with null for the screen; the active target is neither read nor
// changed.
void Graphics::Blit(const Ref<RenderTexture>& source, const Ref<RenderTexture>& target, const Ref<Material>& material,
                    int pass) {
  State().records.push_back({CommandBuffer::Kind::kBlit, target, source, nullptr, material, 0, pass, {}, {}, nullptr, 0});
}

// A reference to the live list: later draws add to it and ClearRecords empties it, so copy what
// must last.
const std::vector<Graphics::Record>& Graphics::records() { return State().records; }

Ref<RenderTexture> Graphics::GetTemporary(int propertyId) {
  auto& t = State().temporaries;
  auto it = t.find(propertyId);
  // Looks up without inserting, so asking about an unknown id doesn't create an empty slot.
  return it == t.end() ? nullptr : it->second;
}

Ref<RenderTexture> Graphics::GetGlobalTexture(int propertyId) {
  auto& g = State().globalTextures;
  auto it = g.find(propertyId);
  return it == g.end() ? nullptr : it->second;
}

float Graphics::GetGlobalFloat(int propertyId) {
  auto& g = State().globalFloats;
  auto it = g.find(propertyId);
  // An unset float reads as 0, the same as one set to 0.
  return it == g.end() ? 0.0f : it->second;
}

// Innermost range last; anything left here after a buffer has run was begun and not ended.
const std::vector<std::string>& Graphics::OpenSamples() { return State().samples; }

void Graphics::SetActiveTarget(Ref<RenderTexture> target) { State().active = std::move(target); }
Ref<RenderTexture> Graphics::GetActiveTarget() { return State().active; }

// With all false just the log is cleared, and targets, globals and open ranges stay for the next
// frame.
void Graphics::ClearRecords(bool all) {
  GraphicsState& s = State();
  s.records.clear();
  if (!all) return;
  // Clearing the map alone would leave these textures counted as in use in the pool, never to be
  // reused.
  for (auto& [id, t] : s.temporaries) RenderTexture::ReleaseTemporary(t);
  s.temporaries.clear();
  s.globalTextures.clear();
  s.globalFloats.clear();
  s.samples.clear();
  s.active = nullptr;
}

}  // namespace kestrel::engine

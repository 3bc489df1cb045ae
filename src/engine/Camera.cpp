/*
 * Keeps the list of enabled cameras, does their projection math, pools temporary render textures
 * and runs the frame's render pass. RenderFrame sorts the active cameras and gives each a
 * RenderPass, which calls the render callbacks on the camera's object and runs its command buffers
 * in a fixed order. The current camera and the active target in Graphics are shared state, set for
 * the length of a render so that hooks can read them. The point and ray methods all rest on the
 * projection and world-to-camera matrices.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <memory>

#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/KindOf.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace kestrel::engine {

namespace {
int liveCallbacks = 0;
Camera* currentCamera = nullptr;

// Raw pointers in the order the cameras were enabled, which decides main() and ties in depth.
// OnDisable and OnDestroy take a camera out so that no pointer outlives it here.
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Ref<RenderTexture> RenderTexture::Create(int width, int height, int depth) {
  static std::vector<std::unique_ptr<RenderTexture>> store;
  // The store owns the textures, and callers get only a Ref. Entries whose Ref tests false are
  // freed here, on the next creation.
  std::erase_if(store, [](const std::unique_ptr<RenderTexture>& t) { return !Ref<RenderTexture>(t.get()); });
  store.push_back(std::make_unique<RenderTexture>(width, height, depth));
  return Ref<RenderTexture>(store.back().get());
}

namespace {
// A pool texture is in one list at a time: GetTemporary moves it to used, ReleaseTemporary back to
// free.
struct TemporaryPool {
  std::vector<Ref<RenderTexture>> free;
  std::vector<Ref<RenderTexture>> used;
};
TemporaryPool& Pool() {
  static TemporaryPool pool;
  // Entries whose Ref tests false are dropped on each access, so the searches and counts below see
  // live textures only.
  std::erase_if(pool.free, [](const Ref<RenderTexture>& t) { return !t; });
  std::erase_if(pool.used, [](const Ref<RenderTexture>& t) { return !t; });
  return pool;
}
}  // namespace

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
  TemporaryPool& pool = Pool();
  // The same clamp as the constructor's; without it a request for width 0 would never match the
  // pooled texture of width 1 made for it.
  const int w = width > 0 ? width : 1;
  const int h = height > 0 ? height : 1;
  auto it = std::find_if(pool.free.begin(), pool.free.end(), [&](const Ref<RenderTexture>& t) {
    return t->width() == w && t->height() == h && t->depth() == depth && t->format() == format;
  });
  Ref<RenderTexture> texture;
  if (it != pool.free.end()) {
    texture = *it;
    pool.free.erase(it);
  } else {
    texture = Create(w, h, depth);
    texture->SetFormat(format);
  }
  // A pooled texture may have had Release() called on it, which clears its created flag, so it is
  // set again for reused and new ones alike.
  texture->Create();
  pool.used.push_back(texture);
  return texture;
}

void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& texture) {
  if (!texture) return;
  TemporaryPool& pool = Pool();
  auto it = std::find(pool.used.begin(), pool.used.end(), texture);
  // A second release of the same texture ends here, so it can't enter the free list twice and be
  // handed to two callers.
  if (it == pool.used.end()) return;
  pool.used.erase(it);
  pool.free.push_back(texture);
}

int RenderTexture::TemporaryInUse() { return static_cast<int>(Pool().used.size()); }
int RenderTexture::TemporaryFree() { return static_cast<int>(Pool().free.size()); }

void Camera::SetFieldOfView(float degrees) { fieldOfView_ = std::clamp(degrees, 1e-5f, 179.0f); }

// A set aspect above 0 wins, then the target texture, then the screen. A 512 by 256 target gives
// 2. Texture sizes are at least 1, so only the screen's height needs the zero check.
float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  if (RenderTexture* t = target_.get()) return static_cast<float>(t->width()) / static_cast<float>(t->height());
  const int h = Screen::height();
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    // The size is half the height: size 5 at aspect 2 spans -10 to 10 across and -5 to 5 up.
    const float h = orthographicSize, w = orthographicSize * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, near_, far_);
  }
  return Matrix4x4::Perspective(fieldOfView_, aspect(), near_, far_);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Camera space looks down -z, as the projection expects.
  Transform* t = transform().get();
  const Matrix4x4 world = t ? t->localToWorldMatrix() : Matrix4x4::identity();
  // The flip turns a point 3 units ahead of the camera into view z -3; callers negate z to get a
  // distance.
  return Matrix4x4::Scale(Vector3(1, 1, -1)) * world.inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1);
  const float w = clip.w != 0 ? clip.w : 1e-6f;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const float ndcX = viewport.x * 2 - 1, ndcY = viewport.y * 2 - 1;
  const Matrix4x4 inverse = projectionMatrix().inverse();
  // A point at the near plane along the ray, scaled to the wanted distance.
  const Vector4 nearPoint = inverse * Vector4(ndcX, ndcY, -1, 1);
  Vector3 view(nearPoint.x / nearPoint.w, nearPoint.y / nearPoint.w, nearPoint.z / nearPoint.w);
  if (orthographic) {
    view.z = -viewport.z;  // parallel rays: the distance moves along the view axis only
  } else if (view.z != 0) {
    // Scales along the ray from the eye: with the near plane at 0.3, a wanted distance of 3
    // multiplies the near point by 10, which puts view z at -3.
    view = view * (viewport.z / -view.z);
  }
  return worldToCameraMatrix().inverse().MultiplyPoint3x4(view);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 v = WorldToViewportPoint(world);
  RenderTexture* t = target_.get();
  const float w = t ? static_cast<float>(t->width()) : static_cast<float>(Screen::width());
  const float h = t ? static_cast<float>(t->height()) : static_cast<float>(Screen::height());
  return {v.x * w, v.y * h, v.z};
}

// Unprojecting at both clip planes serves both projections: the rays fan out in perspective and
// stay parallel in orthographic.
Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, near_});
  const Vector3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, far_});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  RenderTexture* t = target_.get();
  const float w = t ? static_cast<float>(t->width()) : static_cast<float>(Screen::width());
  const float h = t ? static_cast<float>(t->height()) : static_cast<float>(Screen::height());
  // A target without width or height falls back to the centre, 0.5, instead of dividing by zero.
  return ViewportPointToRay({w > 0 ? screen.x / w : 0.5f, h > 0 ? screen.y / h : 0.5f, 0});
}

void Camera::OnEnable() {
  // Enabling twice must not list the camera twice, or it would render twice a frame.
  if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}

void Camera::OnDisable() { std::erase(Enabled(), this); }
void Camera::OnDestroy() { std::erase(Enabled(), this); }

Camera* Camera::current() { return currentCamera; }

int Camera::pixelWidth() const {
  RenderTexture* t = target_.get();
  const int w = t ? t->width() : Screen::width();
  // The fraction is cut off: a width of 101 with a half-wide rectangle gives 50.
  return static_cast<int>(static_cast<float>(w) * rect_.width);
}

int Camera::pixelHeight() const {
  RenderTexture* t = target_.get();
  const int h = t ? t->height() : Screen::height();
  return static_cast<int>(static_cast<float>(h) * rect_.height);
}

void Camera::SetReplacementShader(Ref<Shader> shader, std::string tag) {
  replacement_ = Ref<Object>(shader.get());
  replacementTag_ = std::move(tag);
}

void Camera::ResetReplacementShader() {
  replacement_ = nullptr;
  replacementTag_.clear();
}

// The cast holds because SetReplacementShader is the one place that stores a non-null object, and
// it takes a Shader.
Shader* Camera::replacementShader() const { return static_cast<Shader*>(replacement_.get()); }

Camera* Camera::main() {
  for (Camera* c : Enabled()) {
    GameObject* o = c->gameObject().get();
    if (o && o->CompareTag(kMainCameraTag) && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> all;
  for (Camera* c : Enabled()) {
    if (c->isActiveAndEnabled()) all.push_back(c);
  }
  return all;
}

void Camera::AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
  if (!buffer) return;
  for (const auto& [e, b] : buffers_) {
    // The same buffer may still be added at another event; buffers are compared by pointer, not by
    // content.
    if (e == event && b == buffer) return;
  }
  buffers_.emplace_back(event, std::move(buffer));
}

void Camera::RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer) {
  std::erase_if(buffers_, [&](const auto& entry) { return entry.first == event && entry.second == buffer; });
}

std::vector<std::shared_ptr<CommandBuffer>> Camera::GetCommandBuffers(CameraEvent event) const {
  std::vector<std::shared_ptr<CommandBuffer>> out;
  for (const auto& [e, b] : buffers_) {
    if (e == event) out.push_back(b);
  }
  return out;
}

void Camera::RunBuffers(CameraEvent event) {
  // A copy: a callback or buffer may change the list.
  for (const std::shared_ptr<CommandBuffer>& b : GetCommandBuffers(event)) Graphics::ExecuteCommandBuffer(*b);
}

ICameraRenderCallbacks::ICameraRenderCallbacks() { ++liveCallbacks; }
// Copies count too, since the destructor lowers the count for them as well; otherwise cloned
// components would drive it below the real number.
ICameraRenderCallbacks::ICameraRenderCallbacks(const ICameraRenderCallbacks&) { ++liveCallbacks; }
ICameraRenderCallbacks::~ICameraRenderCallbacks() { --liveCallbacks; }
int ICameraRenderCallbacks::LiveCount() { return liveCallbacks; }

void Camera::RenderFrame() {
  bool any = liveCallbacks > 0;
  // Looks for one enabled camera with buffers, and stops at the first, so an idle frame skips the
  // copy and the sort.
  for (size_t i = 0; !any && i < Enabled().size(); ++i) any = !Enabled()[i]->buffers_.empty();
  if (!any) return;
  std::vector<Camera*> cameras = allCameras();
  // Stable, so cameras of equal depth render in the order they were enabled.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  for (Camera* c : cameras) c->RenderPass();
}

void Camera::RenderPass() {
  std::vector<ICameraRenderCallbacks*> callbacks;
  for (const Ref<Component>& component : gameObject()->GetComponents<Component>()) {
    auto* cb = KindCast<ICameraRenderCallbacks>(component.get());
    auto* behaviour = KindCast<Behaviour>(component.get());
    // A disabled behaviour sits out the whole render; a callback that is no Behaviour has no such
    // switch and always takes part.
    if (cb && (!behaviour || behaviour->isActiveAndEnabled())) callbacks.push_back(cb);
  }
  if (callbacks.empty() && buffers_.empty()) return;
  ++frameRenders_;
  // Remembered so that a render started from inside a hook gives the outer camera back as current
  // when it ends.
  Camera* const outer = currentCamera;
  currentCamera = this;
  Graphics::SetActiveTarget(targetTexture());
  for (ICameraRenderCallbacks* cb : callbacks) cb->OnPreCull();
  for (ICameraRenderCallbacks* cb : callbacks) cb->OnPreRender();
  // The hooks may have re-pointed the camera; target buffers win over the texture.
  const Ref<RenderTexture> target = targetColor_ ? targetColor_.texture : targetTexture();
  Graphics::SetActiveTarget(target);
  RunBuffers(CameraEvent::kBeforeForwardOpaque);
  RunBuffers(CameraEvent::kBeforeImageEffects);
  for (ICameraRenderCallbacks* cb : callbacks) cb->OnPostRender();
  // Image effects in component order, each from the last one's image; the last writes the target.
  std::vector<ICameraRenderCallbacks*> effects;
  for (ICameraRenderCallbacks* cb : callbacks) {
    // Asked after OnPostRender, so a component can still decide there whether it wants the image.
    if (cb->WantsRenderImage()) effects.push_back(cb);
  }
  if (!effects.empty()) {
    const int w = target ? target->width() : Screen::width();
    const int h = target ? target->height() : Screen::height();
    Ref<RenderTexture> source = RenderTexture::GetTemporary(w, h, 24);
    for (size_t i = 0; i < effects.size(); ++i) {
      const bool last = i + 1 == effects.size();
      // With two effects, the first goes from temporary A to temporary B and the second from B to
      // the target. Each source is released once read, so at most two temporaries are in use by
      // the chain.
      Ref<RenderTexture> destination = last ? target : RenderTexture::GetTemporary(w, h, 0);
      Graphics::SetActiveTarget(destination);
      effects[i]->OnRenderImage(source, destination);
      RenderTexture::ReleaseTemporary(source);
      source = destination;
    }
  }
  // An effect may have changed the active target, and the late buffers must start from the
  // camera's own.
  Graphics::SetActiveTarget(target);
  RunBuffers(CameraEvent::kAfterImageEffects);
  RunBuffers(CameraEvent::kAfterEverything);
  Graphics::SetActiveTarget(nullptr);
  currentCamera = outer;
}

}  // namespace kestrel::engine

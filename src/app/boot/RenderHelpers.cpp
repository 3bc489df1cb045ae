/*
 * Runs two components whose work falls in LateUpdate. ChildGraphicMaterial compares the graphics
 * below it with the set it last dressed and lays the shared material on again when they differ.
 * ShaderFloatDriver finds its material once in Start and then writes one float to it each frame.
 */
#include "app/boot/RenderHelpers.h"

#include <algorithm>
#include <memory>

#include "app/resources/ResourceManager.h"
#include "battle/BattleManager.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/GameObject.h"

namespace kestrel::app {

namespace {
engine::Ref<engine::Material>& SharedMaterial() {
  static engine::Ref<engine::Material> material;
  return material;
}

engine::Ref<engine::Material> FromShader() {
  engine::Ref<engine::Shader> shader = engine::Shader::Find(ChildGraphicMaterial::kShaderName);
  // An unknown name gets a shader defined under it, so Create has one to work with.
  if (!shader) shader = engine::Shader::Define(std::string(ChildGraphicMaterial::kShaderName));
  return engine::Material::Create(shader);
}
}  // namespace

engine::Ref<engine::Material> ChildGraphicMaterial::GetSharedMaterial() {
  engine::Ref<engine::Material>& shared = SharedMaterial();
  if (shared) return shared;
  if (engine::Application::isPlaying()) {
    shared = ResourceManager::GetInstance().Load<engine::Material>(std::string(kSharedMaterialPath));
    if (!shared) {
      Log::ErrorFormat("ChildGraphicMaterial: no material at {0}; one is made from the shader", kSharedMaterialPath);
      shared = FromShader();
    }
  } else {
    shared = FromShader();
  }
  return shared;
}

void ChildGraphicMaterial::MarkDirty() {
  dirty_ = 1;
  graphics_.clear();
}

void ChildGraphicMaterial::Collect(std::vector<engine::Ref<engine::Graphic>>& out) const {
  out = GetComponentsInChildren<engine::Graphic>(false);
}

void ChildGraphicMaterial::LateUpdate() {
  std::vector<engine::Ref<engine::Graphic>> now;
  Collect(now);
  // The engine tells no component that the hierarchy below it changed, so the
  // set is compared each frame: a graphic added, removed, shown or hidden re-collects.
  if (!dirty_ && now != graphics_) {
    // The old list is the only record of graphics that left the set, so they give up the material
    // before MarkDirty clears it. With A and B listed and A and C found, B is reset here, then A
    // and C are dressed below.
    for (auto& g : graphics_) {
      if (g && std::find(now.begin(), now.end(), g) == now.end()) g->SetMaterial(nullptr);
    }
    MarkDirty();
  }
  if (!dirty_) return;
  dirty_ = 0;
  graphics_ = std::move(now);
  engine::Ref<engine::Material> shared = GetSharedMaterial();
  for (auto& g : graphics_) {
    if (g) g->SetMaterial(shared);
  }
}

// Hands the graphics back without the shared material; OnEnable marks the component dirty, so the
// next LateUpdate dresses them again.
void ChildGraphicMaterial::OnDisable() {
  for (auto& g : graphics_) {
    if (g) g->SetMaterial(nullptr);
  }
  graphics_.clear();
}

void ShaderFloatDriver::Start() {
  if (propertyName.empty()) return;
  engine::Ref<engine::Renderer> renderer = GetComponent<engine::Renderer>();
  if (!renderer) {
    Log::ErrorFormatWithContext(this, "ShaderFloatDriver: no renderer for property {0}", propertyName);
    return;
  }
  engine::Ref<engine::Material> m = renderer->material();
  if (!m || !m->HasProperty(propertyName)) {
    Log::ErrorFormatWithContext(this, "ShaderFloatDriver: material {0} has no property {1}",
                                m ? m->name() : std::string("(none)"), propertyName);
    return;
  }
  // Set only once both checks have passed; while it is empty, LateUpdate does nothing.
  material_ = m;
  // The material's own figure replaces whatever both fields held before the start.
  baseValue = value = m->GetFloat(propertyName);
  m->SetFloat(propertyName, value);
}

void ShaderFloatDriver::LateUpdate() {
  if (!material_) return;
  material_->SetFloat(propertyName, value);
  // With a base of 0.2 and an animated 0.8, this frame shows 0.8; if nothing writes value before
  // the next one, that shows 0.2.
  value = baseValue;
}

}  // namespace kestrel::app

/*
 * Polls frame by frame until the background plane is found and its shared material has a main
 * texture, then copies that material's textures and keywords to the two half spheres.
 * `_backgroundPlane` and `_camTexture` carry the progress between frames: the first ends the
 * search, the second ends the work.
 */
#include "ar/grab_ar_cam_texture.h"

#include "platform/core/required.h"
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace {

constexpr const char* BACKGROUND_PLANE = "BackgroundPlane";
constexpr const char* SEMI_SPHERE_LEFT = "SemiSphereLeft";
constexpr const char* SEMI_SPHERE_RIGHT = "SemiSphereRight";
constexpr const char* MAIN_TEX = "_MainTex";
constexpr const char* UV_TEX_1 = "_UVTex1";
constexpr const char* UV_TEX_2 = "_UVTex2";

engine::MeshRenderer* RendererOf(engine::Node* node) {
    return engine::Required(node->GetComponent<engine::MeshRenderer>(), node, "MeshRenderer");
}

// A missing child throws through Required with the child's name in the message, which ends Update
// before `_camTexture` is set.
engine::Material* OwnMaterialOfChild(engine::Node* parent, const char* child) {
    engine::Node* n =
        engine::Required(parent->Find(child), parent, std::string("child '") + child + "'");
    return RendererOf(n)->material();
}

// As the log shows an object: its name and its class.
std::string TextOf(const engine::Object& object) {
    return object.name + " (" + object.ClassName() + ")";
}

}  // namespace

void GrabARCamTexture::Update() {
    if (!engine::SplashScreen::isFinished() || _camTexture) return;
    if (!_backgroundPlane) {
        _backgroundPlane = world()->FindNode(BACKGROUND_PLANE);
        // Returns even when the search has just succeeded, so the plane's material is read in a
        // later call at the earliest.
        return;
    }
    engine::Node* plane = _backgroundPlane.get();
    engine::MeshRenderer* renderer = RendererOf(plane);
    engine::Material* shared = engine::Required(renderer->sharedMaterial.get(), plane, "material");
    engine::Texture* cam = shared->GetTexture(MAIN_TEX);
    engine::Texture* uv1 = shared->GetTexture(UV_TEX_1);
    engine::Texture* uv2 = shared->GetTexture(UV_TEX_2);
    _material = renderer->material();
    _semiLeftMaterial = OwnMaterialOfChild(node(), SEMI_SPHERE_LEFT);
    _semiRightMaterial = OwnMaterialOfChild(node(), SEMI_SPHERE_RIGHT);
    // The camera texture is kept only once every material is there: kept
    // before a missing half sphere threw, it would end every later call at
    // once and the copy would never happen.
    _camTexture = cam;
    _uv1Texture = uv1;
    _uv2Texture = uv2;
    // With no main texture yet, `_camTexture` stays empty, so the next call fetches the textures
    // and materials again.
    if (!_camTexture) return;

    // Keywords are only switched on here; one that a half sphere's material already had enabled
    // stays enabled even if the plane lacks it.
    for (const std::string& keyword : _material->shaderKeywords()) {
        engine::Debug::Log("word:" + keyword);
        _semiLeftMaterial->EnableKeyword(keyword);
        _semiRightMaterial->EnableKeyword(keyword);
    }
    engine::Debug::Log("Found!" + TextOf(*_camTexture));
    for (engine::Material* m : {_semiLeftMaterial.get(), _semiRightMaterial.get()}) {
        m->SetTexture(MAIN_TEX, _camTexture.get());
        m->SetTexture(UV_TEX_1, _uv1Texture.get());
        m->SetTexture(UV_TEX_2, _uv2Texture.get());
    }
}

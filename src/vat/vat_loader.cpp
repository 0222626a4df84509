/*
 * Splits the crowd's work between a one-time setup and a per-frame draw. Start writes the fixed
 * material properties and fills `_argsBuffer`, from which each later draw takes its index and
 * instance counts. show() and hide() only flip `_isShow`, which Update tests before it touches the
 * material, and `frame` is set from outside between updates. OnDestroy gives the buffer back.
 */
#include "vat/vat_loader.h"

#include "platform/render/compute_buffer.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"
#include "platform/render/vertex_animation_fit.h"

namespace {

glm::vec4 Xyz0(const glm::vec3& v) {
    return {v.x, v.y, v.z, 0.0f};
}
// Components are picked by name because glm's quaternion constructor takes w first, while the
// vector here carries it last.
glm::vec4 Xyzw(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

void VATLoader::show() {
    // Logged before the flag changes, since the old value tells whether this call changes
    // anything: a second show() in a row logs nothing.
    if (!_isShow) engine::Debug::Log("VATLoader '" + node()->Path() + "': shown");
    _isShow = true;
}

void VATLoader::hide() {
    if (_isShow) engine::Debug::Log("VATLoader '" + node()->Path() + "': hidden");
    _isShow = false;
}

engine::ComputeBuffer* VATLoader::argsBuffer() const {
    return _argsBuffer.get();
}

void VATLoader::setTexture(engine::Texture* texture) {
    instancingMat->SetTexture("_PositionTex", texture);
}

void VATLoader::setTexture(engine::RenderTexture* texture) {
    // The cast selects the overload above; without it the call would resolve to this same function
    // and recurse without end.
    setTexture(static_cast<engine::Texture*>(texture));
}

void VATLoader::setIndexTexture(engine::Texture* texture) {
    instancingMat->SetTexture("_IndexTex", texture);
}

void VATLoader::setIndexTexture(engine::RenderTexture* texture) {
    setIndexTexture(static_cast<engine::Texture*>(texture));
}

std::vector<engine::AuthoredFieldProblem> VATLoader::CheckAuthored() const {
    const engine::Mesh* mesh = instancingMesh.get();
    const engine::Texture* positions = VATTexture.get();
    // With either asset absent there is nothing to compare, so a loader without a mesh passes.
    if (!mesh || !positions) return {};
    if (std::string why = engine::VertexAnimationMisfit(*mesh, *positions); !why.empty())
        return {{"VATTexture", why}};
    return {};
}

void VATLoader::Start() {
    frame = 0;
    engine::Material* mat = instancingMat.Checked();
    mat->SetInt("_InstancingNum", instancingNum);
    mat->SetVector("_MinPosition", Xyz0(minPos));
    mat->SetFloat("_MaxScale", maxScale);
    mat->SetFloat("_MaxDiameter", maxDiameter);
    mat->SetFloat("_TextureWidth", static_cast<float>(VATTexture->width()));

    // One record of five 32-bit words, 5 * 4 = 20 bytes.
    _argsBuffer = engine::ComputeBuffer::Create(1, ARGS_COUNT * 4,
                                                engine::ComputeBufferType::IndirectArguments);
    engine::Mesh* mesh = instancingMesh.get();
    // A mesh of 36 indices drawn 4 times gives {36, 4, 0, 0, 0}. Both counts are read once, so a
    // later change of `instancingNum` does not reach the buffer.
    _args[0] = mesh ? static_cast<uint32_t>(mesh->GetIndexCount(0)) : 0u;
    _args[1] = static_cast<uint32_t>(instancingNum);
    _argsBuffer->SetData(std::vector<uint32_t>(_args, _args + ARGS_COUNT));

    setTexture(VATTexture.get());
}

void VATLoader::Update() {
    if (!_isShow) return;
    _time += engine::Time::deltaTime();
    // Converted anew each shown frame, so a change of `fixedRot` takes effect at the next one.
    _fixedRot = Xyzw(engine::math::Euler(fixedRot));

    engine::Material* mat = instancingMat.Checked();
    engine::Node* self = node();
    mat->SetFloat("_ParticleTime", _time);
    mat->SetVector("_Rotation", _fixedRot);
    mat->SetVector("_OffsetPosition", Xyz0(offsetPos));
    mat->SetInt("_Frame", frame);
    mat->SetVector("_TransformPosition", Xyz0(self->position()));
    mat->SetVector("_TransformScale", Xyz0(self->lossyScale()));
    mat->SetVector("_TransformRotation", Xyzw(self->rotation()));

    engine::IndirectDrawOptions options;
    options.castShadows = drawShadow;
    options.receiveShadows = false;
    options.layer = layer;
    // A missing mesh (or buffer) ends this step with the draw's own error.
    engine::Graphics::DrawMeshInstancedIndirect(
        instancingMesh.get(), 0, mat, engine::Bounds{glm::vec3(0.0f), glm::vec3(BOUNDS_SIZE)},
        _argsBuffer.get(), 0, options);
}

void VATLoader::OnDestroy() {
    // The buffer exists only once Start has run, hence the test.
    if (engine::ComputeBuffer* buffer = _argsBuffer.get()) buffer->Release();
}

// These names are the keys a scene file sets. `frame` and the shown flag are left out: they are
// run-time state.
void VATLoader::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("layer", layer);
    v.Field("instancingNum", instancingNum);
    v.Field("instancingMesh", instancingMesh);
    v.Field("instancingMat", instancingMat);
    v.Field("fixedRot", fixedRot);
    v.Field("offsetPos", offsetPos);
    v.Field("minPos", minPos);
    v.Field("maxScale", maxScale);
    v.Field("maxDiameter", maxDiameter);
    v.Field("VATTexture", VATTexture);
    v.Field("drawShadow", drawShadow);
}

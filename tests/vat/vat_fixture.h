#pragma once
// A World on the recording device with a frame renderer and a camera at the
// origin looking along +z, and a VATLoader on "Crowd" with a quad mesh, a
// material and an 8 x 4 position texture, its fields set as a scene sets them.
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/services/standard_services.h"
#include "support/recording_fixture.h"
#include "vat/vat_loader.h"

namespace vztest {

class VatTest : public RecordingRenderTest {
  protected:
    using Kind = engine::render::RecordedCommand::Kind;
    static constexpr double kDt = 1.0 / 30.0;
    // The director runner plays the clips.
    VatTest() : RecordingRenderTest(engine::InstallStandardServices) {}

    engine::FrameRenderer renderer{world, device, 8, 8};
    engine::Camera* camera = world.CreateNode("Camera")->AddComponent<engine::Camera>();
    engine::Material* material =
        engine::Material::Create(engine::Shader::FromSource("void main(){}", "VAT"), "crowd");
    engine::Texture* positions = engine::Texture::Create(engine::Image(8, 4), "positions");
    engine::Node* crowd = world.CreateNode("Crowd");
    VATLoader* loader = MakeLoader(crowd);

    VATLoader* MakeLoader(engine::Node* node) {
        auto* l = node->AddComponent<VATLoader>();
        l->layer = 9;
        l->instancingNum = 250;
        l->instancingMesh = engine::Mesh::Quad();
        l->instancingMat = material;
        l->fixedRot = {0.0f, 90.0f, 0.0f};
        l->offsetPos = {1.0f, 2.0f, 3.0f};
        l->minPos = {-4.0f, -5.0f, -6.0f};
        l->maxScale = 1.5f;
        l->maxDiameter = 12.0f;
        l->VATTexture = positions;
        return l;
    }
    void Frame() { world.Step(kDt); }
    void Frames(int n) { world.RunFrames(n, kDt); }
    std::vector<engine::render::RecordedCommand> Draws() const {
        return device.Commands(Kind::DrawMeshIndirect);
    }
};

}  // namespace vztest

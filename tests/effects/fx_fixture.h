#pragma once
// A World on the recording device with a small screen, and helpers that name
// the pictures of the recorded copies: "S" the camera picture, "D" the camera's
// destination, and any render target by the name it was made with.
#include <map>
#include <string>
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/recording/recording_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "support/world_fixture.h"

namespace fxtest {

using engine::render::RecordedCommand;

class FxTest : public vztest::WorldTest {
  protected:
    static constexpr int W = 32, H = 24;
    engine::render::RecordingDevice device;
    engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::Texture* source = nullptr;
    engine::RenderTexture* destination = nullptr;

    FxTest() {
        engine::Screen::SetSize(W, H);
        engine::Image picture(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t* p = picture.at(x, y);
                p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 10), p[2] = 128, p[3] = 255;
            }
        source = engine::Texture::Create(picture, "S");
        destination = engine::RenderTexture::Create(W, H, 0, "D");
    }

    // A material whose shader has `passes` pass-through passes.
    engine::Material* MakeMaterial(const std::string& name, int passes = 1) {
        std::string text;
        for (int i = 0; i < passes; ++i)
            text += "#pass P" + std::to_string(i) +
                    "\n#fragment\nvoid main() { fragColor = texture(_MainTex, uv); }\n";
        return engine::Material::Create(engine::Shader::FromSource(text, name + ".glsl"), name);
    }

    // The camera image pass of `b`, run the way the engine runs it: under the
    // World's guard. False when the pass ended with an error.
    bool ImagePass(engine::Behaviour* b) {
        device.ClearCommands();
        return world.Guard(b, "OnRenderImage", [&] { b->OnRenderImage(source, destination); });
    }

    // The name of the picture behind a texture or a target id.
    std::string NameOf(engine::render::TextureId t) const {
        for (auto& [name, id] : _textures)
            if (id == t) return name;
        return "?" + std::to_string(t.id);
    }
    std::string NameOf(engine::render::TargetId t) const {
        for (auto& [name, id] : _targets)
            if (id == t) return name;
        return "?" + std::to_string(t.id);
    }
    // Gives a render target a name for the copy listing ("D" is known already).
    void Name(const std::string& name, const engine::RenderTexture* t) {
        ASSERT_NE(t, nullptr) << name;
        _textures[name] = t->deviceTexture();
        _targets[name] = t->deviceTarget();
    }

    // The recorded copies as "from>to", with "material#pass" for material copies.
    std::vector<std::string> Copies() const {
        std::vector<std::string> out;
        for (const RecordedCommand& c : device.Commands(RecordedCommand::Kind::Copy)) {
            std::string s = NameOf(c.source) + ">" + NameOf(c.destination);
            if (c.pass >= 0) s += " " + c.material + "#" + std::to_string(c.pass);
            out.push_back(s);
        }
        return out;
    }

    void SetUp() override {
        _textures["S"] = source->deviceTexture();
        Name("D", destination);
    }

  private:
    std::map<std::string, engine::render::TextureId> _textures;
    std::map<std::string, engine::render::TargetId> _targets;
};

}  // namespace fxtest

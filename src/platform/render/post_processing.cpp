/*
 * Runs bloom over a picture, or copies it when bloom is off. RenderBloom keeps the bright parts in
 * a half-size target, shrinks them down a chain of smaller targets, blends them back up and adds
 * the result to the source. The targets and materials persist between calls; _levels, _width and
 * _height tell whether the targets still fit the source.
 */
#include "platform/render/post_processing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/shaders/builtin_shaders.h"

namespace engine {

void BloomSettings::Describe(FieldVisitor& v) {
    v.Field("intensity", intensity);
    v.Field("threshold", threshold);
    v.Field("softKnee", softKnee);
    v.Field("radius", radius);
}

void BloomModel::Describe(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("settings", settings);
}

void PostProcessProfile::Describe(FieldVisitor& v) {
    v.Field("bloom", bloom);
}

void PostProcessing::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("profile", profile);
}

void PostProcessing::OnDestroy() {
    World& world = *this->world();
    for (int i = 0; i < MAX_BLOOM_LEVELS; ++i) {
        world.Destroy(_down[i].get());
        world.Destroy(_up[i].get());
    }
    for (Ref<Material>* m : {&_prefilter, &_downsample, &_upsample, &_final, &_composite})
        world.Destroy(m->get());
    // With no levels left, a later RenderBloom makes its targets again before it uses them.
    _levels = 0;
}

void PostProcessing::Render(Texture* source, RenderTexture* destination) {
    if (!profile.bloom.enabled) {
        Graphics::Blit(source, destination);
        return;
    }
    RenderBloom(source, destination);
}

void PostProcessing::MakeTargets(int width, int height) {
    // Level 0 is half the picture; each next level halves again, down to 1 pixel.
    _levels = 0;
    // A 1920 x 1080 picture gives 960 x 540, 480 x 270 and so on to 7 x 4 at the eighth level. A 4
    // x 2 one stops after 2 x 1 and 1 x 1, with two levels.
    int w = width, h = height;
    for (int i = 0; i < MAX_BLOOM_LEVELS; ++i) {
        w = std::max(1, w / 2), h = std::max(1, h / 2);
        _down[i] = RenderTexture::Create(w, h, 0, "Bloom down " + std::to_string(i));
        _up[i] = RenderTexture::Create(w, h, 0, "Bloom up " + std::to_string(i));
        ++_levels;
        if (w == 1 && h == 1) break;
    }
    // The full picture size is kept, not that of level 0, because RenderBloom compares it with the
    // source's.
    _width = width, _height = height;
}

void PostProcessing::RenderBloom(Texture* source, RenderTexture* destination) {
    if (!source) throw MissingReferenceError("PostProcessing: the source picture is missing");
    // This comes first because the pyramid depth below is worked out from _height and limited by
    // _levels.
    if (_levels == 0 || source->width() != _width || source->height() != _height)
        MakeTargets(source->width(), source->height());
    // The five materials share one shader but hold their own properties; the last argument of each
    // Blit selects the pass.
    if (!_prefilter) {
        Shader* shader = render::BuiltinShader("Engine/Bloom");
        _prefilter = Material::Create(shader, "Bloom prefilter");
        _downsample = Material::Create(shader, "Bloom downsample");
        _upsample = Material::Create(shader, "Bloom upsample");
        _final = Material::Create(shader, "Bloom final");
        _composite = Material::Create(shader, "Bloom composite");
    }
    const BloomSettings& s = profile.bloom.settings;

    // Pyramid depth from the picture height and the radius, as a fraction so
    // that the radius also widens the tent filter between whole levels.
    const float half = static_cast<float>(std::max(1, _height / 2));
    // At height 1080 and radius 4, half is 540 and logh about 9.08 + 4 - 8 = 5.08: five levels and
    // a sample scale near 0.58. Radius 4.5 keeps five levels but widens the scale to about 1.08.
    const float logh = std::log2(half) + std::clamp(s.radius, 1.0f, 7.0f) - 8.0f;
    const int whole = static_cast<int>(std::floor(logh));
    // Small pictures can bring whole to zero or below, yet level 0 is always needed. The sample
    // scale uses the unclamped value, so it stays between 0.5 and 1.5.
    _iterations = std::clamp(whole, 1, _levels);
    const float sampleScale = 0.5f + logh - static_cast<float>(whole);

    const float threshold = std::max(0.0f, s.threshold);
    // The small addend keeps knee above zero, so 0.25 / knee stays finite when the threshold or
    // softKnee is 0. A threshold of 0.8 with softKnee 0.5 gives a knee of about 0.4 and a curve of
    // about (0.4, 0.8, 0.625, 0).
    const float knee = threshold * std::clamp(s.softKnee, 0.0f, 1.0f) + 1e-5f;
    _prefilter->SetFloat("_Threshold", threshold);
    _prefilter->SetVector("_Curve", {threshold - knee, knee * 2.0f, 0.25f / knee, 0.0f});
    Graphics::Blit(source, _down[0].Checked(), _prefilter.Checked(), render::BLOOM_PREFILTER);
    for (int i = 1; i < _iterations; ++i)
        Graphics::Blit(_down[i - 1].Checked(), _down[i].Checked(), _downsample.Checked(),
                       render::BLOOM_DOWNSAMPLE);

    // Back up the pyramid: each level is the tent-filtered level below plus its
    // own downsampled picture.
    RenderTexture* bloom = _down[_iterations - 1].Checked();
    _upsample->SetFloat("_SampleScale", sampleScale);
    // The climb starts one level above the smallest picture. With a single iteration the loop does
    // not run and bloom stays _down[0].
    for (int i = _iterations - 2; i >= 0; --i) {
        _upsample->SetTexture("_BaseTex", _down[i].Checked());
        Graphics::Blit(bloom, _up[i].Checked(), _upsample.Checked(), render::BLOOM_UPSAMPLE);
        bloom = _up[i].Checked();
    }

    // The last tent filter runs at half resolution too, into the level-0
    // picture that the pyramid no longer needs; the full-resolution composite
    // then reads one bilinear tap of it.
    RenderTexture* glow = bloom == _up[0].get() ? _down[0].Checked() : _up[0].Checked();
    // glow is whichever level-0 target bloom is not, so this blit never reads the picture it
    // writes: _up[0] after a single iteration, else _down[0].
    _final->SetFloat("_SampleScale", sampleScale);
    Graphics::Blit(bloom, glow, _final.Checked(), render::BLOOM_FINAL);

    _composite->SetTexture("_BloomTex", glow);
    _composite->SetFloat("_Intensity", std::max(0.0f, s.intensity));
    Graphics::Blit(source, destination, _composite.Checked(), render::BLOOM_COMPOSITE);
}

}  // namespace engine

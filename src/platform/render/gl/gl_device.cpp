/*
 * Carries out the engine's drawing on OpenGL ES. Textures, targets, meshes and buffers live in
 * maps keyed by ids from one counter, and the calls look them up and throw when an id they need is
 * unknown. A draw finds or links its program, tells _deferred that the target is about to be
 * written, then binds the target, sets blend and depth, fills the uniforms and issues the call.
 * Plain copies between targets may only be noted, so a picture's pixels can sit in another
 * texture's storage: code that samples or reads a picture has to go through Storage() or Holder().
 * Each entry point makes the context current before its GL calls.
 */
#include "platform/render/gl/gl_device.h"

#include <algorithm>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "platform/render/shaders/builtin_shaders.h"

namespace engine::render {

namespace {

// Fetches the texel under the pixel without filtering, so source and target must be equal in size.
const char* const COPY_EXACT_FRAGMENT = R"(
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }
)";

// Samples by uv across the whole source, so the sizes may differ and the source's own filter
// applies.
const char* const COPY_SCALED_FRAGMENT = R"(
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

// The #version line has to be the first of a GLSL source, so the keywords follow it as #define
// lines, ahead of the shader's own text. ES fragment shaders have no default float precision,
// hence the precision lines.
std::string Header(const std::string& version, const std::vector<std::string>& keywords) {
    std::string h = "#version " + version + "\n";
    for (const std::string& k : keywords) h += "#define " + k + "\n";
    h += "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    return h;
}

// Whether a pass may leave pixels as they were (a fragment shader that
// discards), so that a draw through it does not replace the whole picture.
bool MayDiscard(const Shader& shader, int pass) {
    // A plain text search: the word in a comment or an unused branch counts too. That errs on the
    // harmless side, costing a drawn copy and never a lost picture.
    return shader.passes()[static_cast<size_t>(pass)].fragment.find("discard") != std::string::npos;
}

// The filter and the wrap of the texture bound to GL_TEXTURE_2D, both ways alike.
void SetBoundSampling(GLint filter, GLint wrap) {
    // Acts on whatever texture is bound, so callers bind theirs first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

std::string Hex(unsigned v) {
    // Room for "0x", eight digits and the terminator; short values are padded, 1280 giving 0x0500.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", v);
    return text;
}

}  // namespace

// Sets up what later calls share: the two copy programs, the empty vertex array, the white texture
// and the state that stays fixed. There is no MakeCurrent here, so it relies on the _egl member
// having left its context current.
GlDevice::GlDevice() {
    const std::string header = Header("300 es", {});
    _copyExact =
        LinkProgram(header + FULLSCREEN_VERTEX, header + COPY_EXACT_FRAGMENT, "engine copy");
    _copyScaled = LinkProgram(header + FULLSCREEN_VERTEX, header + COPY_SCALED_FRAGMENT,
                              "engine scaled copy");
    // The full-screen draws use no vertex attributes, so they bind this empty array; a mesh's
    // array left bound would bring its attributes along.
    glGenVertexArrays(1, &_emptyVao);
    // Stands in for any sampler without a texture; white leaves a colour that is multiplied by it
    // unchanged.
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps. With a single level the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    // Rows are packed tight. With GL's default alignment of 4, a one-channel plane 5 texels wide
    // would be read as if its rows were 8 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlDevice::~GlDevice() {
    // A destructor must not throw. Without a current context there is nothing to delete the names
    // in, so it stops there.
    try {
        _egl.MakeCurrent();
    } catch (...) {
        return;
    }
    _readback.Release();
    // A target's own picture is left to the loop below, so that no name is deleted twice.
    for (auto& [id, t] : _textures)
        if (!t.ownedByTarget) glDeleteTextures(1, &t.name);
    for (auto& [id, t] : _targets) {
        glDeleteFramebuffers(1, &t.framebuffer);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        // Found by id, because an exchange may have given the target another texture name than it
        // was made with.
        glDeleteTextures(1, &_textures[t.colour].name);
    }
    for (auto& [id, m] : _meshes) FreeMesh(m);
    for (auto& [id, b] : _buffers) glDeleteBuffers(1, &b.name);
    for (auto& [key, p] : _programs) glDeleteProgram(p.id);
    glDeleteProgram(_copyExact.id);
    glDeleteProgram(_copyScaled.id);
    glDeleteVertexArrays(1, &_emptyVao);
    glDeleteTextures(1, &_white);
}

// For callers that have another way to draw: a failed construction becomes nullptr, with the
// reason in `why` when that is given.
std::unique_ptr<GlDevice> GlDevice::TryCreate(std::string* why) {
    try {
        return std::make_unique<GlDevice>();
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return nullptr;
    }
}

std::string GlDevice::Describe() const {
    // glGetString returns null on an error, and a std::string must not be built from null, hence
    // the "?".
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", " + (version ? version : "?") + ", " +
           _egl.platform();
}

bool NamesSoftwareRasterizer(std::string_view renderer) {
    // Looks for a substring, as drivers put more text around the name; the match is
    // case-sensitive.
    for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader"})
        if (renderer.find(name) != std::string_view::npos) return true;
    return false;
}

bool GlDevice::IsSoftwareRasterizer() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && NamesSoftwareRasterizer(renderer);
}

// Finds a texture or throws; `what` names the operation in the message. This is the texture's own
// entry, not the one that may hold its pixels, for which Storage() is needed.
const GlDevice::Texture& GlDevice::TextureAt(TextureId id, const char* what) const {
    auto it = _textures.find(id);
    if (it == _textures.end())
        throw MissingReferenceError(std::string("GL device, ") + what + ": texture " +
                                    std::to_string(id.id) + " does not exist");
    return it->second;
}

// As TextureAt, for targets.
const GlDevice::Target& GlDevice::TargetAt(TargetId id, const char* what) const {
    auto it = _targets.find(id);
    if (it == _targets.end())
        throw MissingReferenceError(std::string("GL device, ") + what + ": render target " +
                                    std::to_string(id.id) + " does not exist");
    return it->second;
}

// ----- textures

void GlDevice::UploadRows(GLuint texture, const uint8_t* top, int width, int height,
                          int bytesPerTexel, GLenum internalFormat, GLenum format, bool resize) {
    // Picture rows run from the top, GL rows from the bottom.
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytesPerTexel);
    // _scratch is kept between uploads and read-backs, so repeated ones of the same size allocate
    // nothing.
    _scratch.resize(row * static_cast<size_t>(height));
    // With height 4, picture row 0 goes to GL row 3 and row 3 to row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&_scratch[row * static_cast<size_t>(height - 1 - y)],
                    top + row * static_cast<size_t>(y), row);
    // The texture stays bound on return; the Create functions rely on that when they set its
    // sampling next.
    glBindTexture(GL_TEXTURE_2D, texture);
    // A full specification allocates new storage, while a sub-image refills what is there. A
    // target's picture has fixed storage and must take the second way.
    if (resize)
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format,
                     GL_UNSIGNED_BYTE, _scratch.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE,
                        _scratch.data());
}

void GlDevice::UploadPixels(GLuint texture, const Image& image, bool resize) {
    // Four bytes a texel: image.rgba must hold width x height x 4 of them.
    UploadRows(texture, image.rgba.data(), image.width, image.height, 4, GL_RGBA8, GL_RGBA, resize);
}

void GlDevice::UploadPlaneTexels(Texture& t, const Plane& plane) {
    if (plane.empty()) throw EngineError("GL device: a plane texture needs texels");
    if (plane.channels != 1 && plane.channels != 2)
        throw EngineError("GL device: a plane has 1 or 2 channels, not " +
                          std::to_string(plane.channels));
    // UploadRows copies by width, height and channels without looking at the data's length, so the
    // size must match exactly: a 4x2 plane of 2 channels needs 16 bytes.
    if (plane.data.size() != static_cast<size_t>(plane.width) * plane.height * plane.channels)
        throw EngineError("GL device: " + std::to_string(plane.data.size()) + " bytes for a " +
                          std::to_string(plane.width) + "x" + std::to_string(plane.height) +
                          " plane of " + std::to_string(plane.channels) + " channels");
    const GLenum format = plane.channels == 1 ? GL_RED : GL_RG;
    // A change from one channel to two needs new storage even at the same size.
    const bool resize = t.width != plane.width || t.height != plane.height || t.format != format;
    UploadRows(t.name, plane.data.data(), plane.width, plane.height, plane.channels,
               plane.channels == 1 ? GL_R8 : GL_RG8, format, resize);
    // Recorded after the upload, so that a refused plane leaves the old description in place.
    t.width = plane.width, t.height = plane.height, t.format = format;
}

// Copies the picture into a new texture of its own, filtered and clamped at the edges;
// SetTextureSampling can change that later.
TextureId GlDevice::CreateTexture(const Image& image) {
    _egl.MakeCurrent();
    if (image.empty()) throw EngineError("GL device: cannot make a texture from an empty picture");
    Texture t;
    t.width = image.width, t.height = image.height;
    glGenTextures(1, &t.name);
    UploadPixels(t.name, image, true);
    SetBoundSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
    return Keep(t);
}

// Unlike pictures, the rows are uploaded as they come and not flipped: row 0 of the data is y = 0
// for texelFetch.
TextureId GlDevice::CreateFloatTexture(const FloatImage& data) {
    _egl.MakeCurrent();
    if (data.empty()) throw EngineError("GL device: cannot make a float texture of no texels");
    Texture t;
    t.width = data.width, t.height = data.height;
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    // Rows of RGBA32F texels are whole multiples of any alignment; the device's
    // unpack alignment of 1 stays as it is for the byte planes that follow.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, data.width, data.height, 0, GL_RGBA, GL_FLOAT,
                 data.rgba.data());
    // RGBA32F is not filterable in GL ES 3: nearest, as texelFetch reads it anyway.
    SetBoundSampling(GL_NEAREST, GL_CLAMP_TO_EDGE);
    return Keep(t);
}

TextureId GlDevice::CreatePlaneTexture(const Plane& plane) {
    _egl.MakeCurrent();
    Texture t;
    // Equals neither GL_RED nor GL_RG, so the first upload sees a changed format and allocates the
    // storage.
    t.format = 0;  // nothing specified yet
    glGenTextures(1, &t.name);
    try {
        UploadPlaneTexels(t, plane);
    } catch (...) {
        // The texture has no id yet, so nobody else could free the name.
        glDeleteTextures(1, &t.name);
        throw;
    }
    SetBoundSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
    return Keep(t);
}

// Refills a plane texture, for instance with the next picture of a video, and allocates again only
// when size or channel count changes. Ordinary textures are refused, as their format must stay
// RGBA.
void GlDevice::UploadPlane(TextureId texture, const Plane& plane) {
    _egl.MakeCurrent();
    auto it = _textures.find(texture);
    if (it == _textures.end())
        throw MissingReferenceError("GL device, UploadPlane: no texture " +
                                    std::to_string(texture.id));
    if (it->second.format != GL_RED && it->second.format != GL_RG)
        throw EngineError("GL device, UploadPlane: texture " + std::to_string(texture.id) +
                          " is not a plane texture");
    _deferred.BeforeWrite(texture, true);
    UploadPlaneTexels(it->second, plane);
}

void GlDevice::UploadTexture(TextureId texture, const Image& image) {
    _egl.MakeCurrent();
    auto it = _textures.find(texture);
    if (it == _textures.end())
        throw MissingReferenceError("GL device, UploadTexture: no texture " +
                                    std::to_string(texture.id));
    Texture& t = it->second;
    if (t.format != GL_RGBA)
        throw EngineError("GL device, UploadTexture: texture " + std::to_string(texture.id) +
                          " is a plane texture");
    const bool sameSize = t.width == image.width && t.height == image.height;
    // The framebuffer, its depth buffer and the viewport are all made for the old size.
    if (t.ownedByTarget && !sameSize)
        throw EngineError("GL device: a render target's picture cannot change size");
    // Called after the checks, so that a refused upload changes nothing. It may swap t.name with a
    // reader's storage, which is why the name is read only afterwards; `t` is a reference and sees
    // the new one.
    _deferred.BeforeWrite(texture, true);
    UploadPixels(t.name, image, !sameSize);
    t.width = image.width, t.height = image.height;
}

void GlDevice::SetTextureSampling(TextureId texture, bool linear, bool repeat) {
    _egl.MakeCurrent();
    // Called only for its throw on an unknown id.
    TextureAt(texture, "SetTextureSampling");
    // Sampling belongs to the storage: a picture read through another's (or
    // read by others) gets its own first.
    _deferred.BeforeWrite(texture, false);
    // t.name is read after BeforeWrite for the same reason as in UploadTexture. The linear and
    // repeat flags are kept because Copy compares them before it notes a copy.
    Texture& t = _textures.at(texture);
    t.linear = linear, t.repeat = repeat;
    glBindTexture(GL_TEXTURE_2D, t.name);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST,
                wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    SetBoundSampling(filter, wrap);
}

void GlDevice::DestroyTexture(TextureId texture) {
    auto it = _textures.find(texture);
    // An unknown id is ignored, so destroying twice does nothing. A target's picture goes only
    // with its target.
    if (it == _textures.end() || it->second.ownedByTarget) return;
    _egl.MakeCurrent();
    glDeleteTextures(1, &it->second.name);
    _textures.erase(it);
}

TextureId GlDevice::Keep(const Texture& t) {
    // _next also numbers targets, meshes and buffers and is never turned back, so an old id does
    // not come to mean a new object.
    const TextureId id{_next++};
    _textures[id] = t;
    return id;
}

// ----- targets

TargetId GlDevice::CreateTarget(int width, int height, int depthBits) {
    // Makes a colour texture, a framebuffer around it and, when depth bits are asked for, a
    // renderbuffer for depth. Nothing enters the maps until the framebuffer has proved complete.
    _egl.MakeCurrent();
    if (width <= 0 || height <= 0)
        throw EngineError("GL device: render target size must be positive");
    Target t;
    t.width = width, t.height = height, t.depthBits = depthBits;
    Texture colour;
    colour.width = width, colour.height = height, colour.ownedByTarget = true;
    glGenTextures(1, &colour.name);
    glBindTexture(GL_TEXTURE_2D, colour.name);
    // Fixed storage of one level: size and format cannot change afterwards, which lets two targets
    // of one size trade their textures.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    SetBoundSampling(GL_LINEAR, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.name, 0);
    // Any request above 16 bits gets a 24-bit buffer, 1 to 16 bits a 16-bit one, and 0 or less
    // leaves the target without depth.
    if (depthBits > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER,
                              depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                              height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The target is in no map yet, so its parts must be deleted by hand before the throw.
        glDeleteFramebuffers(1, &t.framebuffer);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        glDeleteTextures(1, &colour.name);
        throw EngineError("GL device: a " + std::to_string(width) + "x" + std::to_string(height) +
                          " render target is incomplete (" + Hex(status) + ")");
    }
    // Allocated now, not at the first draw: clear it once.
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    // glClear obeys the depth mask, which an earlier draw may have left off.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | (t.depth ? GL_DEPTH_BUFFER_BIT : 0));
    // A target takes two ids, one for its picture and one for itself. `owner` leads back from the
    // picture to the target, which DrawCopy, ExchangeStorage and the read-backs need to find a
    // framebuffer.
    t.colour = TextureId{_next++};
    const TargetId id{_next++};
    colour.owner = id;
    _textures[t.colour] = colour;
    _targets[id] = t;
    return id;
}

TextureId GlDevice::TargetTexture(TargetId target) const {
    return TargetAt(target, "TargetTexture").colour;
}

void GlDevice::DestroyTarget(TargetId target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    _egl.MakeCurrent();
    Target& t = it->second;
    // Targets that read through this one take its storage.
    _deferred.BeforeWrite(t.colour, true);
    // Only now, after BeforeWrite, as it may still draw from this target's picture or attach
    // another texture to its framebuffer.
    glDeleteFramebuffers(1, &t.framebuffer);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    // The name is looked up after any exchange: by now a reader may own the former storage, and
    // this entry holds the reader's old one, which nobody needs.
    if (auto c = _textures.find(t.colour); c != _textures.end()) {
        glDeleteTextures(1, &c->second.name);
        _textures.erase(c);
    }
    _targets.erase(it);
}

void GlDevice::BindTarget(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    // The viewport is context state and not part of the framebuffer, so it has to follow every
    // change of target.
    glViewport(0, 0, t.width, t.height);
}

void GlDevice::SetBlend(BlendMode blend) {
    switch (blend) {
        case BlendMode::Off:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has factors of its own so that coverage adds up: 0.5 drawn over 0.5 gives 0.5
            // + 0.5 x 0.5 = 0.75, and an opaque target stays at 1. With the colour factors it
            // would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Sums the colours without weighing them by alpha, so a shader that wants to fade must
            // scale its own output.
            glBlendFunc(GL_ONE, GL_ONE);
            break;
    }
}

// ----- programs

const GlProgram* GlDevice::Program(const Shader& shader, int pass,
                                   const std::vector<std::string>& keywords, bool meshPass,
                                   bool forDraw) {
    // Returns the linked program of a shader pass for one set of keywords, linking it on first
    // use. It returns nullptr only to a draw whose failure has already been reported; otherwise a
    // failure throws.
    if (pass < 0 || pass >= shader.passCount())
        throw OutOfRangeError("shader '" + shader.name + "': pass " + std::to_string(pass) +
                              " of " + std::to_string(shader.passCount()));
    // Joined in the order given, so the same keywords in another order make another key and
    // another program.
    std::string joined;
    for (const std::string& k : keywords) joined += k + ' ';
    // meshPass belongs to the key because a pass without a vertex shader of its own gets a
    // different built-in one for meshes than for full-screen draws.
    ProgramKey key{shader.id().slot, shader.id().generation, pass, meshPass, std::move(joined)};
    if (auto it = _programs.find(key); it != _programs.end()) return &it->second;
    // A program that did not compile is not tried again. A draw reports it once
    // (the World logs the throw) and is skipped from then on.
    if (auto it = _failedPrograms.find(key); it != _failedPrograms.end()) {
        // PrepareProgram comes this way: it gets the error on every call and does not use up the
        // single report due to a draw.
        if (!forDraw) throw EngineError(it->second.message);
        // The caller takes nullptr as "skip this draw", so a broken shader does not throw in every
        // frame.
        if (it->second.drawn) return nullptr;
        it->second.drawn = true;
        ++_failedDraws;
        throw EngineError(it->second.message);
    }

    const Shader::Pass& p = shader.passes()[static_cast<size_t>(pass)];
    // Both stages get the same header, so they agree on version and keywords.
    const std::string header = Header(p.version, keywords);
    const std::string vertex =
        header + (p.vertex.empty() ? (meshPass ? MESH_VERTEX : FULLSCREEN_VERTEX) : p.vertex);
    const std::string label = "shader '" + shader.name + "' pass " + std::to_string(pass) +
                              (p.name.empty() ? "" : " '" + p.name + "'");
    try {
        GlProgram program = LinkProgram(vertex, header + p.fragment, label);
        // The key is moved only after linking has succeeded; the handler below still needs it when
        // LinkProgram throws.
        return &_programs.emplace(std::move(key), std::move(program)).first->second;
    } catch (const EngineError& e) {
        // `drawn` starts as forDraw: a failure first met while preparing is still reported by the
        // first draw, while one met in a draw counts as reported by this throw.
        _failedPrograms[key] = FailedProgram{e.what(), forDraw};
        if (forDraw) ++_failedDraws;
        throw;
    }
}

void GlDevice::PrepareProgram(const Shader& shader, int pass,
                              const std::vector<std::string>& keywords, bool meshPass) {
    // Links ahead of the first draw, so that the time or the error falls here. The keywords must
    // be the ones the draw will use, in the same order, or the draw links a program of its own.
    _egl.MakeCurrent();
    Program(shader, pass, keywords, meshPass, false);
}

void GlDevice::ApplyUniforms(const GlProgram& program, const UniformInputs& inputs) {
    // Walks the uniforms the program really has. The program must be in use already, as glUniform
    // calls act on the current one.
    for (const GlUniform& u : program.uniforms) {
        const UniformValue v = _uniforms.Resolve(u.name, u.role, inputs);
        switch (u.role) {
            case UniformRole::Sampler:
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                // Storage() finds the texture that holds the pixels when the picture is only noted
                // as a copy.
                glBindTexture(GL_TEXTURE_2D, v.texture ? Storage(v.texture) : _white);
                continue;
            case UniformRole::ObjectToWorld:
            case UniformRole::MatrixVP:
                // glm stores matrices by columns, as GL expects, so nothing is transposed.
                glUniformMatrix4fv(u.location, 1, GL_FALSE, &v.matrix[0][0]);
                continue;
            case UniformRole::JointRows:
                // Each joint takes three vectors, so 20 joints send 60. The count is capped at the
                // palette's maximum, and an absent or empty palette leaves the uniform alone.
                if (inputs.jointRows && !inputs.jointRows->empty())
                    glUniform4fv(u.location,
                                 static_cast<GLsizei>(std::min<size_t>(
                                     inputs.jointRows->size(), size_t(MAX_PALETTE_JOINTS) * 3)),
                                 &(*inputs.jointRows)[0][0]);
                continue;
            case UniformRole::TexelSize:
            case UniformRole::Value:
                break;
        }
        const glm::vec4& n = v.vector;
        // A value set as an integer is passed on exactly; a float is cut towards zero, 2.7
        // becoming 2.
        const int asInt = v.isInt ? v.integer : static_cast<int>(n.x);
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, n.x);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(u.location, n.x, n.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(u.location, n.x, n.y, n.z);
                break;
            case GL_FLOAT_VEC4:
                glUniform4f(u.location, n.x, n.y, n.z, n.w);
                break;
            case GL_INT:
            case GL_BOOL:
                glUniform1i(u.location, asInt);
                break;
            case GL_UNSIGNED_INT:
                // A negative value becomes 0 instead of wrapping round to a huge unsigned number.
                glUniform1ui(u.location, static_cast<GLuint>(std::max(0, asInt)));
                break;
            case GL_INT_VEC2:
                glUniform2i(u.location, int(n.x), int(n.y));
                break;
            case GL_INT_VEC3:
                glUniform3i(u.location, int(n.x), int(n.y), int(n.z));
                break;
            case GL_INT_VEC4:
                glUniform4i(u.location, int(n.x), int(n.y), int(n.z), int(n.w));
                break;
            default:
                break;  // matrices and other kinds have no material property
        }
    }
}

// ----- copies

void GlDevice::Copy(TextureId source, TargetId destination, const Material* material, int pass,
                    BlendMode blend) {
    // Draws `source` over the whole target, through a material's pass or, without a material, by a
    // plain copy program. An exact, unblended copy between two targets is not drawn at all but
    // left to _deferred.
    _egl.MakeCurrent();
    const Target& target = TargetAt(destination, "Copy");
    const Texture& from = TextureAt(source, "Copy");
    // Sampling a texture while drawing into it has no defined result in GL.
    if (source == target.colour)
        throw EngineError("GL device, Copy: the source is the destination's own picture");
    const Texture& to = _textures.at(target.colour);
    const bool exact = from.width == target.width && from.height == target.height;
    std::optional<PassClock> clock;
    // Lives until the function returns, whichever way it leaves.
    if (_timingPasses) clock.emplace(*this, material ? material->name : std::string("copy"));
    if (!material) {
        // Between two targets' pictures an exact copy is only noted.
        if (blend == BlendMode::Off && exact && from.ownedByTarget && from.linear == to.linear &&
            from.repeat == to.repeat) {
            // Sampling settings belong to the storage, so both pictures must have the same ones to
            // share it. Note() calls BeforeWrite for the destination itself.
            _deferred.Note(source, target.colour);
            return;
        }
        // Must come before BindTarget, as it may draw copies or rebind framebuffers and would
        // leave another target bound. Without blending the copy replaces every pixel, so the old
        // picture can be handed to a reader.
        _deferred.BeforeWrite(target.colour, blend == BlendMode::Off);
        BindTarget(target);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        SetBlend(blend);
        glUseProgram(exact ? _copyExact.id : _copyScaled.id);
        glActiveTexture(GL_TEXTURE0);
        // Asked after BeforeWrite: if the source was reading through this very target, it has only
        // now got storage of its own, and the earlier answer would be the texture being drawn
        // into.
        glBindTexture(GL_TEXTURE_2D, Storage(source));
    } else {
        const Shader* shader = material->shader.get();
        if (!shader)
            throw MissingReferenceError("GL device, Copy: material '" + material->name +
                                        "' has no shader");
        _keywordScratch.assign(material->keywords().begin(), material->keywords().end());
        const GlProgram* program = Program(*shader, pass, _keywordScratch, false, true);
        // Leaves before BeforeWrite, so a skipped pass changes neither the target nor the notes.
        if (!program) return;
        // The write counts as whole only when each pixel is sure to be replaced. Blending reads
        // the old pixels and a discard keeps some, so then readers get drawn copies instead.
        _deferred.BeforeWrite(target.colour, blend == BlendMode::Off && !MayDiscard(*shader, pass));
        BindTarget(target);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        SetBlend(blend);
        glUseProgram(program->id);
        ApplyUniforms(*program, UniformInputs{material, source});
    }
    glBindVertexArray(_emptyVao);
    // Three vertices make one full-screen triangle; the vertex shader places them without any
    // buffer.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

GLuint GlDevice::Storage(TextureId texture) const {
    // Holder() returns the texture itself when nothing is noted for it, so this serves for
    // ordinary textures too.
    return _textures.at(_deferred.Holder(texture)).name;
}

void GlDevice::DrawCopy(TextureId from, TextureId to) {
    // Draws one target's picture into another of the same size. Both are taken by their own names
    // and not through Storage(), because this serves while the notes are being settled and `from`
    // is the holder itself.
    const Target& target = _targets.at(_textures.at(to).owner);
    BindTarget(target);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    SetBlend(BlendMode::Off);
    glUseProgram(_copyExact.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _textures.at(from).name);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlDevice::ExchangeStorage(TextureId a, TextureId b) {
    Texture& ta = _textures.at(a);
    Texture& tb = _textures.at(b);
    // Only the GL names trade places. Ids, owners and sizes stay, so whoever holds a TextureId
    // notices nothing; both pictures must belong to targets of one size and have the same
    // sampling.
    std::swap(ta.name, tb.name);
    // The framebuffers still point at the old textures, so each gets its new one attached;
    // otherwise a draw into one target would land in the other's picture.
    for (const Texture* t : {&ta, &tb}) {
        glBindFramebuffer(GL_FRAMEBUFFER, _targets.at(t->owner).framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0);
    }
}

// ----- meshes

void GlDevice::FillMesh(Mesh& mesh, const MeshData& data) {
    // The positions set the vertex count. Shorter lists of normals, uvs, joints or weights leave
    // zeros for the rest, and surplus entries are ignored.
    const size_t n = data.positions.size();
    // A skinned mesh's joints and weights go in a second buffer, so that a
    // rigid mesh's vertices stay 32 bytes.
    if (!data.joints.empty()) {
        // Two vectors a vertex, joints first and then weights: vertex 3 has its joints at index 6
        // and its weights at 7.
        std::vector<glm::vec4> skin(n * 2, glm::vec4(0.0f));
        for (size_t i = 0; i < n; ++i) {
            if (i < data.joints.size()) skin[i * 2] = data.joints[i];
            if (i < data.weights.size()) skin[i * 2 + 1] = data.weights[i];
        }
        // PrepareMeshDraw checks this flag before it accepts a joint palette for the mesh.
        mesh.skinned = true;
        glGenBuffers(1, &mesh.skin);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.skin);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(glm::vec4)),
                     skin.data(), GL_STATIC_DRAW);
    }
    // Eight floats a vertex: position at 0 to 2, normal at 3 to 5, uv at 6 and 7. That gives the
    // byte offsets 0, 12 and 24 and the stride of 32 used below.
    std::vector<float> interleaved(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* v = &interleaved[i * 8];
        std::memcpy(v, &data.positions[i], 12);
        if (i < data.normals.size()) std::memcpy(v + 3, &data.normals[i], 12);
        if (i < data.uvs.size()) std::memcpy(v + 6, &data.uvs[i], 8);
    }
    glGenBuffers(1, &mesh.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    // One vertex array per submesh, each with its own index buffer, so that an
    // indirect draw's start index counts from its submesh.
    for (const auto& indices : data.submeshes) {
        Submesh s;
        s.count = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &s.vao);
        // The vertex array records the attribute pointers and the index buffer bound while it is
        // current, so a draw only has to bind the array.
        glBindVertexArray(s.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(24));
        // Attributes 3 and 4 come from the second buffer, whose stride is also 32 bytes: two
        // vectors of 16.
        if (mesh.skin) {
            glBindBuffer(GL_ARRAY_BUFFER, mesh.skin);
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(0));
            glEnableVertexAttribArray(4);
            glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(16));
        }
        glGenBuffers(1, &s.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
        // At least 4 bytes, so an empty submesh still has a buffer with storage; its count of 0
        // makes DrawMesh skip it.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(std::max<size_t>(indices.size(), 1) * 4),
                     indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
        mesh.submeshes.push_back(s);
    }
    // Otherwise an index buffer bound later would replace the one recorded in the last submesh's
    // array.
    glBindVertexArray(0);
}

// Frees the GL objects and resets the record. The reset matters to UpdateMesh: FillMesh appends
// submeshes and makes a skin buffer only when there are joints, so old entries would remain.
void GlDevice::FreeMesh(Mesh& mesh) {
    for (Submesh& s : mesh.submeshes) {
        glDeleteVertexArrays(1, &s.vao);
        glDeleteBuffers(1, &s.indices);
    }
    glDeleteBuffers(1, &mesh.vertices);
    if (mesh.skin) glDeleteBuffers(1, &mesh.skin);
    mesh = Mesh{};
}

MeshId GlDevice::CreateMesh(const MeshData& data) {
    _egl.MakeCurrent();
    const MeshId id{_next++};
    FillMesh(_meshes[id], data);
    return id;
}

void GlDevice::UpdateMesh(MeshId mesh, const MeshData& data) {
    _egl.MakeCurrent();
    auto it = _meshes.find(mesh);
    if (it == _meshes.end())
        throw MissingReferenceError("GL device, UpdateMesh: no mesh " + std::to_string(mesh.id));
    // The mesh is rebuilt from nothing under the same id, so the new data may have other counts,
    // other submeshes, or gain or lose its joints.
    FreeMesh(it->second);
    FillMesh(it->second, data);
}

void GlDevice::DestroyMesh(MeshId mesh) {
    auto it = _meshes.find(mesh);
    if (it == _meshes.end()) return;
    _egl.MakeCurrent();
    FreeMesh(it->second);
    _meshes.erase(it);
}

// Does everything for a mesh draw but the draw call itself, and sets `sub` to the submesh to draw.
// It returns false when the program's failure was already reported. All checks come before the
// first change to notes or GL state, so a refused draw leaves the target as it was.
bool GlDevice::PrepareMeshDraw(const DrawCall& call, const Target& target, const Submesh*& sub) {
    auto it = _meshes.find(call.mesh);
    if (it == _meshes.end())
        throw MissingReferenceError("GL device, draw: no mesh " + std::to_string(call.mesh.id));
    if (call.submesh < 0 || call.submesh >= static_cast<int>(it->second.submeshes.size()))
        throw OutOfRangeError("GL device, draw: submesh " + std::to_string(call.submesh) + " of " +
                              std::to_string(it->second.submeshes.size()));
    sub = &it->second.submeshes[static_cast<size_t>(call.submesh)];
    if (!call.material) throw MissingReferenceError("GL device, draw: no material");
    const Shader* shader = call.material->shader.get();
    if (!shader)
        throw MissingReferenceError("GL device, draw: material '" + call.material->name +
                                    "' has no shader");
    _keywordScratch.assign(call.material->keywords().begin(), call.material->keywords().end());
    // Extra keywords become part of the program's key, so shadow and skinned draws get variants of
    // their own without any change to the material.
    if (call.shadowCaster) _keywordScratch.push_back(SHADOW_CASTER_KEYWORD);
    if (call.jointRows) {
        if (!it->second.skinned)
            throw EngineError("GL device, draw: a skinned draw of a mesh without joints");
        // Three vectors a joint: a palette of 60 is 20 joints. A larger one than the shader's
        // array is refused here, before ApplyUniforms would cut it short.
        if (call.jointRows->size() > size_t(MAX_PALETTE_JOINTS) * 3)
            throw OutOfRangeError("GL device, draw: a palette of " +
                                  std::to_string(call.jointRows->size() / 3) + " joints; at most " +
                                  std::to_string(MAX_PALETTE_JOINTS));
        _keywordScratch.push_back(SKINNED_KEYWORD);
    }
    const GlProgram* program = Program(*shader, call.pass, _keywordScratch, true, true);
    if (!program) return false;
    // A mesh seldom covers the whole target, so the write never counts as whole: a picture this
    // target only refers to is drawn into it first.
    _deferred.BeforeWrite(target.colour, false);
    BindTarget(target);
    // Less-or-equal lets a later pass of the same mesh, which has the same depths, draw over the
    // earlier one.
    if (call.depthTest && target.depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Has an effect only with the depth test on, as GL writes no depth while the test is disabled.
    // The mask also governs glClear, so Clear sets it again.
    glDepthMask(call.depthWrite ? GL_TRUE : GL_FALSE);
    SetBlend(call.blend);
    glUseProgram(program->id);
    // The empty TextureId says there is no source picture, unlike in Copy.
    ApplyUniforms(*program, UniformInputs{call.material, TextureId{}, &call.objectToWorld,
                                          &call.matrixVP, call.receiveShadows, call.jointRows});
    glBindVertexArray(sub->vao);
    return true;
}

void GlDevice::DrawMesh(const DrawCall& call) {
    // No target: nothing to draw into (the recording device still records it).
    if (!call.target) return;
    _egl.MakeCurrent();
    const Target& target = TargetAt(call.target, "DrawMesh");
    std::optional<PassClock> clock;
    if (_timingPasses && call.material) clock.emplace(*this, call.material->name);
    const Submesh* sub = nullptr;
    if (!PrepareMeshDraw(call, target, sub)) return;
    // Checked after the preparation, so a bad shader or palette is reported even when there is
    // nothing to draw.
    if (sub->count == 0 || call.instanceCount <= 0) return;
    // The null pointer is an offset of 0 into the index buffer recorded in the submesh's vertex
    // array.
    glDrawElementsInstanced(GL_TRIANGLES, sub->count, GL_UNSIGNED_INT, nullptr, call.instanceCount);
}

// ----- buffers

BufferId GlDevice::CreateBuffer(int bytes, bool indirectArguments) {
    _egl.MakeCurrent();
    if (bytes <= 0) throw EngineError("GL device: a buffer needs a positive size");
    Buffer b;
    b.bytes = bytes;
    // The binding is fixed for the buffer's life, and DrawMeshIndirect accepts only the indirect
    // kind.
    b.binding = indirectArguments ? GL_DRAW_INDIRECT_BUFFER : GL_ARRAY_BUFFER;
    glGenBuffers(1, &b.name);
    glBindBuffer(b.binding, b.name);
    // Zeroed arguments mean no indices and no instances, so an indirect draw before the first
    // UpdateBuffer draws nothing.
    const std::vector<uint8_t> zeros(static_cast<size_t>(bytes), 0);
    glBufferData(b.binding, bytes, zeros.data(), GL_DYNAMIC_DRAW);
    const BufferId id{_next++};
    _buffers[id] = b;
    return id;
}

void GlDevice::UpdateBuffer(BufferId buffer, const std::vector<uint32_t>& data) {
    _egl.MakeCurrent();
    auto it = _buffers.find(buffer);
    if (it == _buffers.end())
        throw MissingReferenceError("GL device, UpdateBuffer: no buffer " +
                                    std::to_string(buffer.id));
    const Buffer& b = it->second;
    // Four bytes a value. Data beyond the buffer's size is dropped, and shorter data leaves the
    // rest as it was: 3 values into a 20-byte buffer replace the first 12 bytes.
    const auto bytes = std::min<GLsizeiptr>(static_cast<GLsizeiptr>(data.size() * 4), b.bytes);
    glBindBuffer(b.binding, b.name);
    glBufferSubData(b.binding, 0, bytes, data.data());
}

void GlDevice::DestroyBuffer(BufferId buffer) {
    auto it = _buffers.find(buffer);
    if (it == _buffers.end()) return;
    _egl.MakeCurrent();
    glDeleteBuffers(1, &it->second.name);
    _buffers.erase(it);
}

void GlDevice::DrawMeshIndirect(const DrawCall& call, BufferId args, int argsOffset) {
    if (!call.target) return;
    _egl.MakeCurrent();
    // As DrawMesh, except that the index and instance counts come from the buffer, so
    // call.instanceCount is not read here.
    auto it = _buffers.find(args);
    if (it == _buffers.end())
        throw MissingReferenceError("GL device, indirect draw: no buffer " +
                                    std::to_string(args.id));
    const Buffer& b = it->second;
    if (b.binding != GL_DRAW_INDIRECT_BUFFER)
        throw EngineError(
            "GL device, indirect draw: the buffer is not of the indirect-arguments kind");
    // GL wants the offset to be a multiple of 4, and the whole argument block must lie inside the
    // buffer.
    if (argsOffset < 0 || argsOffset % 4 != 0 || argsOffset + INDIRECT_ARGS_BYTES > b.bytes)
        throw OutOfRangeError("GL device, indirect draw: arguments at byte " +
                              std::to_string(argsOffset) + " of a buffer of " +
                              std::to_string(b.bytes));
    const Target& target = TargetAt(call.target, "DrawMeshIndirect");
    std::optional<PassClock> clock;
    if (_timingPasses && call.material) clock.emplace(*this, call.material->name);
    const Submesh* sub = nullptr;
    if (!PrepareMeshDraw(call, target, sub)) return;
    // With this buffer bound, the pointer argument below means a byte offset into it. It counts
    // from the submesh's own indices, as each submesh has its own index buffer.
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, b.name);
    glDrawElementsIndirect(GL_TRIANGLES, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<intptr_t>(argsOffset)));
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
}

// ----- globals, clears, readback, frames

void GlDevice::SetGlobalVector(const std::string& name, const glm::vec4& value) {
    // Makes no GL call: the value is kept and reaches a program when ApplyUniforms next runs for a
    // draw. Draws already issued keep the value they had.
    _uniforms.SetGlobal(name, value);
}
void GlDevice::SetGlobalFloat(const std::string& name, float value) {
    _uniforms.SetGlobal(name, value);
}
void GlDevice::SetGlobalTexture(const std::string& name, TextureId texture) {
    _uniforms.SetGlobalTexture(name, texture);
}

void GlDevice::Clear(TargetId target, const Color& colour, bool clearDepth) {
    _egl.MakeCurrent();
    const Target& t = TargetAt(target, "Clear");
    std::optional<PassClock> clock;
    if (_timingPasses)
        clock.emplace(*this, "clear " + std::to_string(t.width) + "x" + std::to_string(t.height));
    // A clear replaces every pixel, so a target that still reads through this one can take its
    // storage and nothing is copied.
    _deferred.BeforeWrite(t.colour, true);
    BindTarget(t);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    // On a target without depth the request is ignored.
    if (clearDepth && t.depth) {
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
}

Image GlDevice::ReadPixels(TargetId target) {
    _egl.MakeCurrent();
    // A picture only noted as a copy reads from the target that holds it.
    const TextureId holder = _deferred.Holder(TargetAt(target, "ReadPixels").colour);
    // Notes are made only between pictures of one size, so the holder's target has the size the
    // caller expects.
    const Target& t = _targets.at(_textures.at(holder).owner);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    const size_t row = static_cast<size_t>(t.width) * 4;
    _scratch.resize(row * static_cast<size_t>(t.height));
    // Waits until the device has finished drawing the picture; QueuePixels and TakePixels split
    // the request from the fetch.
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, _scratch.data());
    Image image(t.width, t.height);
    // GL returns the bottom row first, so the rows are turned over to run from the top, as Image
    // has them.
    for (int y = 0; y < t.height; ++y)
        std::memcpy(image.at(0, y), &_scratch[row * static_cast<size_t>(t.height - 1 - y)], row);
    return image;
}

void GlDevice::QueuePixels(TargetId target) {
    _egl.MakeCurrent();
    // A picture only noted as a copy reads from the target that holds it.
    const TextureId holder = _deferred.Holder(TargetAt(target, "QueuePixels").colour);
    const Target& t = _targets.at(_textures.at(holder).owner);
    std::optional<PassClock> clock;
    if (_timingPasses) clock.emplace(*this, "read back");
    // Only the request; TakePixels fetches the rows later.
    _readback.Queue(t.framebuffer, t.width, t.height);
}

bool GlDevice::TakePixels(ImageView& rows) {
    _egl.MakeCurrent();
    return _readback.Take(rows);
}

void GlDevice::BeginFrame() {
    _egl.MakeCurrent();
}

void GlDevice::EndFrame() {
    _egl.MakeCurrent();
    // Sends the commands on their way without waiting for them to finish.
    glFlush();
    // GL keeps an error until it is asked for, so this one check covers all calls since the last
    // one, and the message cannot tell which call it was.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        throw EngineError("GL device: GL error " + Hex(error) + " during the frame");
}

GlDevice::PassClock::PassClock(GlDevice& device, const std::string& label) : _device(device) {
    // GL runs commands later than they are issued. Waiting here keeps earlier work out of this
    // pass's time; the wait in the destructor brings its own work in. Timing thus slows the frame,
    // so clocks are made only while _timingPasses is on.
    glFinish();
    auto& times = device._passTimes;
    auto it = std::find_if(times.begin(), times.end(),
                           [&](const PassTime& p) { return p.label == label; });
    // Calls with the same label share one entry, so their times add up over passes and frames.
    if (it == times.end()) it = times.insert(times.end(), PassTime{label, 0, 0});
    // Index, not pointer: a nested clock may add a label.
    _index = size_t(it - times.begin());
    // Started last, so neither the wait nor the search for the label is counted.
    _start = std::chrono::steady_clock::now();
}

GlDevice::PassClock::~PassClock() {
    glFinish();
    // The entry is looked up by index again, since the vector may have moved. A nested clock's
    // time counts under both labels.
    PassTime& p = _device._passTimes[_index];
    p.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    ++p.calls;
}

void GlDevice::Finish() {
    _egl.MakeCurrent();
    // Unlike the flush in EndFrame, this returns only when the device has carried out all that was
    // issued.
    glFinish();
}

}  // namespace engine::render

/*
 * Plays a render device without a GPU: calls made through the device interface keep enough state
 * to follow pictures, buffers and uniforms, and append a `RecordedCommand` describing the call.
 * Creation calls draw ids from one counter and fill the maps that later calls look up, so an id
 * must be created before it is used. Copies and draws run `Snapshot`, which asks the uniform
 * resolver what the shader would receive, so globals have to be set before the draw that should
 * see them. With `recordCommands` off the state changes still happen and the command goes to a
 * scratch object.
 */
#include "platform/render/recording/recording_device.h"

#include <algorithm>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"

namespace engine::render {

// The cases expand from the same `VZ_DEVICE_COMMANDS` list that declares the enum, so a command
// added to that list gets its name here without an edit.
const char* KindName(RecordedCommand::Kind kind) {
    switch (kind) {
#define VZ_RECORDED_KIND_NAME(Result, Name, Parameters, Qualifier) \
    case RecordedCommand::Kind::Name:                              \
        return #Name;
        VZ_DEVICE_COMMANDS(VZ_RECORDED_KIND_NAME)
#undef VZ_RECORDED_KIND_NAME
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "?";
}

namespace {

// Fills `to` at its own size; the caller sets that size beforehand. Integer division picks the
// source pixel: from 4 wide to 2 wide, x = 1 reads column 1 * 4 / 2 = 2; from 2 wide to 4 wide, x
// = 3 reads column 3 * 2 / 4 = 1.
void CopyNearest(const Image& from, Image& to) {
    if (from.width == to.width && from.height == to.height) {
        to.rgba = from.rgba;
        return;
    }
    for (int y = 0; y < to.height; ++y)
        for (int x = 0; x < to.width; ++x) {
            const int sx = std::min(from.width - 1, x * from.width / to.width);
            const int sy = std::min(from.height - 1, y * from.height / to.height);
            std::memcpy(to.at(x, y), from.at(sx, sy), 4);
        }
}

// Clamps first, since converting an out-of-range float to a byte is undefined; adding 0.5 makes
// the cast round: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

// Returns copies, so the result stays usable after further calls grow or clear `commands`.
std::vector<RecordedCommand> RecordingDevice::Commands(Kind kind) const {
    std::vector<RecordedCommand> out;
    for (const auto& c : commands)
        if (c.kind == kind) out.push_back(c);
    return out;
}

int RecordingDevice::Count(Kind kind) const {
    return static_cast<int>(
        std::count_if(commands.begin(), commands.end(), [&](auto& c) { return c.kind == kind; }));
}

// The returned reference points into `commands` when recording, and the next `Record` may
// reallocate that vector. Finish filling one command before starting another.
RecordedCommand& RecordingDevice::Record(Kind kind) {
    if (!recordCommands) {
        // Reset on each call, so that appended data such as `words` doesn't pile up from one
        // dropped command to the next.
        _discard = RecordedCommand{kind};
        return _discard;
    }
    commands.push_back(RecordedCommand{kind});
    return commands.back();
}

// Copies values rather than keeping the material, so later changes to the material don't alter the
// command. What can't be determined is left out: without a shader only the properties and keywords
// are kept, and with a pass out of range the shader's name is added but no uniforms.
void RecordingDevice::Snapshot(RecordedCommand& c, const UniformInputs& inputs, int pass,
                               bool meshPass) const {
    const Material* material = inputs.material;
    if (!material || !recordCommands) return;
    c.material = material->name;
    c.floats = material->floats();
    c.ints = material->ints();
    c.vectors = material->vectors();
    // Only the name is taken from the material's entry; the resolver decides which texture id is
    // bound to it.
    for (const auto& [name, ref] : material->textures())
        c.textures[name] = _uniforms.TextureFor(name, inputs);
    if (inputs.copySource)
        c.textures[COPY_SOURCE_UNIFORM] = _uniforms.TextureFor(COPY_SOURCE_UNIFORM, inputs);
    // This assignment replaces the whole list, so a caller that adds variant keywords has to do it
    // after `Snapshot`.
    c.keywords = material->shaderKeywords();

    const Shader* shader = material->shader.get();
    if (!shader) return;
    c.shader = shader->name;
    if (pass < 0 || pass >= shader->passCount()) return;
    const Shader::Pass& p = shader->passes()[static_cast<size_t>(pass)];
    auto resolve = [&](const std::vector<Shader::Uniform>& declared) {
        for (const Shader::Uniform& u : declared)
            c.uniforms[u.name] =
                _uniforms.Resolve(u.name, UniformRoleOf(u.name, u.type == "sampler2D"), inputs);
    };
    // A pass without a vertex part runs with an engine vertex shader, whose uniforms aren't in
    // `p.uniforms`. The built-in texts don't change, so each is parsed once and kept in a static.
    if (p.vertex.empty()) {
        static const std::vector<Shader::Uniform> fullScreen =
            Shader::DeclaredUniforms(FULLSCREEN_VERTEX);
        static const std::vector<Shader::Uniform> mesh = Shader::DeclaredUniforms(MESH_VERTEX);
        resolve(meshPass ? mesh : fullScreen);
    }
    resolve(p.uniforms);
}

// The one place where pictures are allocated: creating a target, float or plane texture stores
// just the size, and the first access through here makes the picture. `what` names the calling
// operation in the error.
RecordingDevice::TextureData& RecordingDevice::TextureAt(TextureId texture, const char* what) {
    auto it = _textures.find(texture);
    if (it == _textures.end())
        throw EngineError(std::string("recording device, ") + what + ": unknown texture " +
                          std::to_string(texture.id));
    TextureData& t = it->second;
    if (t.image.empty()) t.image = Image(t.width, t.height);
    return t;
}

const RecordingDevice::TargetData& RecordingDevice::TargetAt(TargetId target,
                                                             const char* what) const {
    auto it = _targets.find(target);
    if (it == _targets.end())
        throw EngineError(std::string("recording device, ") + what + ": unknown render target " +
                          std::to_string(target.id));
    return it->second;
}

// The reference is writable: what a test stores through it is what a later copy or read-back sees.
Image& RecordingDevice::Pixels(TextureId texture) {
    return TextureAt(texture, "Pixels").image;
}

// Goes through `Pixels`, so an unused picture is allocated at full size before the loop and an
// unknown id throws.
void RecordingDevice::Fill(TextureId texture, const Color& colour) {
    Image& image = Pixels(texture);
    const uint8_t px[4] = {Channel(colour.r), Channel(colour.g), Channel(colour.b),
                           Channel(colour.a)};
    for (size_t i = 0; i < image.rgba.size(); i += 4) std::memcpy(&image.rgba[i], px, 4);
}

// Also the size lookup given to the uniform resolver, which is why an unknown id yields 0 instead
// of an exception and why no picture is allocated.
glm::ivec2 RecordingDevice::TextureSize(TextureId texture) const {
    auto it = _textures.find(texture);
    return it == _textures.end() ? glm::ivec2(0) : glm::ivec2(it->second.width, it->second.height);
}

const std::vector<uint32_t>& RecordingDevice::BufferData(BufferId buffer) const {
    auto it = _buffers.find(buffer);
    if (it == _buffers.end())
        throw EngineError("recording device: unknown buffer " + std::to_string(buffer.id));
    return it->second;
}

TextureId RecordingDevice::CreateTexture(const Image& image) {
    // Textures, targets, buffers and meshes share this counter, and destroyed ids aren't handed
    // out again, so a stale id can't come to mean a newer object.
    const TextureId id{_next++};
    _textures[id] = TextureData{image.width, image.height, image};
    auto& c = Record(Kind::CreateTexture);
    c.source = id, c.width = image.width, c.height = image.height;
    return id;
}

TextureId RecordingDevice::CreateFloatTexture(const FloatImage& data) {
    const TextureId id{_next++};
    // The entry in `_textures` makes the size and the live count work as for other textures; the
    // float values live in `_floatTextures` under the same id.
    _textures[id] = TextureData{data.width, data.height, {}};
    _floatTextures[id] = data;
    auto& c = Record(Kind::CreateFloatTexture);
    c.source = id, c.width = data.width, c.height = data.height;
    return id;
}

const FloatImage& RecordingDevice::FloatPixels(TextureId texture) const {
    auto it = _floatTextures.find(texture);
    if (it == _floatTextures.end())
        throw EngineError("recording device: texture " + std::to_string(texture.id) +
                          " holds no float data");
    return it->second;
}

TextureId RecordingDevice::CreatePlaneTexture(const Plane& plane) {
    const TextureId id{_next++};
    _textures[id] = TextureData{plane.width, plane.height, {}};
    _planeTextures[id] = plane;
    auto& c = Record(Kind::CreatePlaneTexture);
    c.source = id, c.width = plane.width, c.height = plane.height;
    return id;
}

// Accepts only ids made by `CreatePlaneTexture`. Such an id is in both maps until `DestroyTexture`
// removes it from both, so the `at` below finds it.
void RecordingDevice::UploadPlane(TextureId texture, const Plane& plane) {
    auto it = _planeTextures.find(texture);
    if (it == _planeTextures.end())
        throw EngineError("recording device, UploadPlane: texture " + std::to_string(texture.id) +
                          " is not a plane texture");
    it->second = plane;
    TextureData& t = _textures.at(texture);  // no RGBA picture is made for it
    t.width = plane.width, t.height = plane.height;
    auto& c = Record(Kind::UploadPlane);
    c.source = texture, c.width = plane.width, c.height = plane.height;
}

const Plane& RecordingDevice::PlaneTexels(TextureId texture) const {
    auto it = _planeTextures.find(texture);
    if (it == _planeTextures.end())
        throw EngineError("recording device: texture " + std::to_string(texture.id) +
                          " is not a plane texture");
    return it->second;
}

void RecordingDevice::UploadTexture(TextureId texture, const Image& image) {
    TextureData& t = TextureAt(texture, "UploadTexture");
    // The size comes from the new picture, so an upload may change a texture's dimensions.
    t.width = image.width, t.height = image.height, t.image = image;
    auto& c = Record(Kind::UploadTexture);
    c.source = texture, c.width = image.width, c.height = image.height;
}

void RecordingDevice::SetTextureSampling(TextureId texture, bool, bool) {
    // Called for its check: an unknown id throws before anything is recorded. The sampling flags
    // aren't kept.
    TextureAt(texture, "SetTextureSampling");
    Record(Kind::SetTextureSampling).source = texture;
}

// An id may be in one or two of these maps, and erasing a missing key does nothing, so an unknown
// id is recorded without an error.
void RecordingDevice::DestroyTexture(TextureId texture) {
    _textures.erase(texture);
    _floatTextures.erase(texture);
    _planeTextures.erase(texture);
    Record(Kind::DestroyTexture).source = texture;
}

TargetId RecordingDevice::CreateTarget(int width, int height, int depthBits) {
    // The colour texture takes its own id before the target does: on a fresh device they are 1 and
    // 2. It counts in `LiveTextures` and can be the source of a copy.
    const TextureId colour{_next++};
    const TargetId id{_next++};
    _textures[colour] = TextureData{width, height, {}};
    _targets[id] = TargetData{colour, depthBits};
    auto& c = Record(Kind::CreateTarget);
    c.destination = id, c.source = colour, c.width = width, c.height = height,
    c.depthBits = depthBits;
    return id;
}

TextureId RecordingDevice::TargetTexture(TargetId target) const {
    return TargetAt(target, "TargetTexture").colour;
}

void RecordingDevice::DestroyTarget(TargetId target) {
    // The colour texture goes with its target, so ids obtained earlier from `TargetTexture` become
    // unknown too.
    if (auto it = _targets.find(target); it != _targets.end()) {
        _textures.erase(it->second.colour);
        _targets.erase(it);
    }
    Record(Kind::DestroyTarget).destination = target;
}

// Compiles nothing, but checks the pass range, so -1, which marks a plain copy elsewhere, is an
// error here.
void RecordingDevice::PrepareProgram(const Shader& shader, int pass,
                                     const std::vector<std::string>& keywords, bool) {
    if (pass < 0 || pass >= shader.passCount())
        throw OutOfRangeError("shader '" + shader.name + "': pass " + std::to_string(pass) +
                              " of " + std::to_string(shader.passCount()));
    auto& c = Record(Kind::PrepareProgram);
    c.shader = shader.name, c.pass = pass, c.keywords = keywords;
}

void RecordingDevice::Copy(TextureId source, TargetId destination, const Material* material,
                           int pass, BlendMode blend) {
    // Both checks on the destination come before `Record`, so a copy they refuse leaves no
    // command.
    const TextureId to = TargetAt(destination, "Copy").colour;
    if (to == source)
        throw EngineError("recording device, Copy: the source is the destination's own picture");
    auto& c = Record(Kind::Copy);
    c.source = source, c.destination = destination, c.blend = blend;
    // Without a material `pass` keeps its default of -1, whatever the caller passed.
    if (material) {
        c.pass = pass;
        Snapshot(c, UniformInputs{material, source}, pass, false);
    }
    // `from` stays valid through the second lookup: the ids differ, as checked above, and the
    // lookup adds no map entry. `blend` is only recorded; the pixels are replaced whichever mode
    // is given.
    const Image& from = TextureAt(source, "Copy").image;
    CopyNearest(from, TextureAt(to, "Copy").image);
}

MeshId RecordingDevice::CreateMesh(const MeshData& data) {
    const MeshId id{_next++};
    _meshes[id] = static_cast<int>(data.submeshes.size());
    if (!data.joints.empty()) _skinnedMeshes.insert(id);
    Record(Kind::CreateMesh).mesh = id;
    return id;
}

void RecordingDevice::UpdateMesh(MeshId mesh, const MeshData& data) {
    _meshes[mesh] = static_cast<int>(data.submeshes.size());
    // Skinning follows the newest data: once a mesh is updated without joints, a draw that passes
    // `jointRows` for it throws.
    if (data.joints.empty())
        _skinnedMeshes.erase(mesh);
    else
        _skinnedMeshes.insert(mesh);
    Record(Kind::UpdateMesh).mesh = mesh;
}

void RecordingDevice::DestroyMesh(MeshId mesh) {
    _meshes.erase(mesh);
    _skinnedMeshes.erase(mesh);
    Record(Kind::DestroyMesh).mesh = mesh;
}

void RecordingDevice::DrawMesh(const DrawCall& call) {
    // Recorded before the palette checks, so a draw they reject still leaves its command in the
    // list.
    auto& c = Record(Kind::DrawMesh);
    c.mesh = call.mesh, c.submesh = call.submesh, c.pass = call.pass, c.destination = call.target;
    c.objectToWorld = call.objectToWorld, c.matrixVP = call.matrixVP;
    c.depthTest = call.depthTest, c.depthWrite = call.depthWrite, c.blend = call.blend;
    c.instanceCount = call.instanceCount;
    c.castShadows = call.castShadows, c.receiveShadows = call.receiveShadows, c.layer = call.layer;
    c.shadowCaster = call.shadowCaster;
    if (call.jointRows) {
        if (!_skinnedMeshes.count(call.mesh))
            throw EngineError("recording device, draw: a skinned draw of a mesh without joints");
        // A joint takes three rows, so a palette of 6 rows is 2 joints; the limit is compared in
        // rows and reported in joints.
        if (call.jointRows->size() > size_t(MAX_PALETTE_JOINTS) * 3)
            throw OutOfRangeError("recording device, draw: a palette of " +
                                  std::to_string(call.jointRows->size() / 3) + " joints; at most " +
                                  std::to_string(MAX_PALETTE_JOINTS));
        if (recordCommands) c.jointRows = *call.jointRows;
    }
    // Has to run before the keywords below are added, because it overwrites the command's keyword
    // list with the material's.
    Snapshot(c,
             UniformInputs{call.material, TextureId{}, &call.objectToWorld, &call.matrixVP,
                           call.receiveShadows, call.jointRows},
             call.pass, true);
    // The variant the device compiles for a caster draw, a skinned draw.
    if (call.shadowCaster && recordCommands) c.keywords.push_back(SHADOW_CASTER_KEYWORD);
    if (call.jointRows && recordCommands) c.keywords.push_back(SKINNED_KEYWORD);
}

BufferId RecordingDevice::CreateBuffer(int bytes, bool) {
    const BufferId id{_next++};
    // Stored as zeroed 32-bit words: 20 bytes give 5 words, and a remainder below 4 bytes is
    // dropped. The command's `width` holds the byte count.
    _buffers[id].assign(static_cast<size_t>(bytes) / 4, 0u);
    auto& c = Record(Kind::CreateBuffer);
    c.buffer = id, c.width = bytes;
    return id;
}

void RecordingDevice::UpdateBuffer(BufferId buffer, const std::vector<uint32_t>& data) {
    auto it = _buffers.find(buffer);
    if (it == _buffers.end())
        throw EngineError("recording device: unknown buffer " + std::to_string(buffer.id));
    // The buffer keeps its size: 2 words written to a 5-word buffer change words 0 and 1 and leave
    // the rest, while words beyond the end are ignored. The command keeps `data` whole.
    std::copy(data.begin(),
              data.begin() + static_cast<long>(std::min(data.size(), it->second.size())),
              it->second.begin());
    auto& c = Record(Kind::UpdateBuffer);
    c.buffer = buffer, c.words = data;
}

void RecordingDevice::DestroyBuffer(BufferId buffer) {
    _buffers.erase(buffer);
    Record(Kind::DestroyBuffer).buffer = buffer;
}

void RecordingDevice::DrawMeshIndirect(const DrawCall& call, BufferId args, int argsOffset) {
    // Looked up before `Record`, so an unknown buffer throws without leaving a command.
    const std::vector<uint32_t>& data = BufferData(args);
    auto& c = Record(Kind::DrawMeshIndirect);
    c.mesh = call.mesh, c.submesh = call.submesh, c.pass = call.pass, c.destination = call.target;
    c.objectToWorld = call.objectToWorld, c.matrixVP = call.matrixVP;
    c.depthTest = call.depthTest, c.depthWrite = call.depthWrite, c.blend = call.blend;
    c.buffer = args, c.argsOffset = argsOffset;
    c.castShadows = call.castShadows, c.receiveShadows = call.receiveShadows, c.layer = call.layer;
    c.shadowCaster = call.shadowCaster;
    // The offset is in bytes and the buffer in words: offset 20 starts at word 5 and copies words
    // 5 to 9, fewer if the buffer ends sooner. Copying them now keeps the command independent of
    // later buffer updates.
    const size_t o = static_cast<size_t>(argsOffset) / 4;
    for (size_t i = o; i < o + 5 && i < data.size(); ++i) c.words.push_back(data[i]);
    // The second argument is the instance count; with fewer than two words it stays 0.
    if (c.words.size() > 1) c.instanceCount = static_cast<int>(c.words[1]);
    Snapshot(c,
             UniformInputs{call.material, TextureId{}, &call.objectToWorld, &call.matrixVP,
                           call.receiveShadows},
             call.pass, true);
    // The variant the device compiles for a caster draw.
    if (call.shadowCaster && recordCommands) c.keywords.push_back(SHADOW_CASTER_KEYWORD);
}

// The resolver keeps the value even when commands aren't recorded, and snapshots of later draws
// and copies read it from there.
void RecordingDevice::SetGlobalVector(const std::string& name, const glm::vec4& value) {
    _uniforms.SetGlobal(name, value);
    auto& c = Record(Kind::SetGlobalVector);
    c.name = name, c.vectors[name] = value;
}

void RecordingDevice::SetGlobalFloat(const std::string& name, float value) {
    _uniforms.SetGlobal(name, value);
    auto& c = Record(Kind::SetGlobalFloat);
    c.name = name, c.floats[name] = value;
}

void RecordingDevice::SetGlobalTexture(const std::string& name, TextureId texture) {
    _uniforms.SetGlobalTexture(name, texture);
    auto& c = Record(Kind::SetGlobalTexture);
    c.name = name, c.source = texture, c.textures[name] = texture;
}

void RecordingDevice::Clear(TargetId target, const Color& colour, bool) {
    // Filled before recording, so an unknown target throws and leaves no command. Only colour is
    // kept, so the unnamed flag has no effect.
    Fill(TargetAt(target, "Clear").colour, colour);
    auto& c = Record(Kind::Clear);
    c.destination = target, c.colour = colour;
}

// Returns a copy, so later clears and copies don't change it. The command is recorded first and
// stays even when the target is unknown.
Image RecordingDevice::ReadPixels(TargetId target) {
    Record(Kind::ReadPixels).destination = target;
    return Pixels(TargetAt(target, "ReadPixels").colour);
}

void RecordingDevice::QueuePixels(TargetId target) {
    Record(Kind::QueuePixels).destination = target;
    _queuedPixels.push_back(Pixels(TargetAt(target, "QueuePixels").colour));
}

// On an empty queue it returns false and leaves `rows` as it was, but the call is still recorded.
bool RecordingDevice::TakePixels(ImageView& rows) {
    Record(Kind::TakePixels);
    if (_queuedPixels.empty()) return false;
    // Moved into a member because `rows` needs pixels that outlive this call; the next successful
    // take replaces them.
    _takenPixels = std::move(_queuedPixels.front());
    _queuedPixels.pop_front();
    rows = _takenPixels;
    return true;
}

// The frame calls only record: they neither drop queued pictures nor reset globals.
void RecordingDevice::BeginFrame() {
    Record(Kind::BeginFrame);
}
void RecordingDevice::EndFrame() {
    Record(Kind::EndFrame);
}
void RecordingDevice::Finish() {
    Record(Kind::Finish);
}

}  // namespace engine::render

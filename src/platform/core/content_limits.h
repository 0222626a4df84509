#pragma once
// What the readers of authored files accept at most. Content comes from
// authors and from the web: every size a file declares is checked against
// these before anything is allocated for it, and a file past one is refused
// with its name and the limit. docs/limits.md lists them for authors.
#include <cstddef>
#include <cstdint>

namespace engine::content::limits {

// Any file read whole (JSON content, glTF and its buffer files, pictures,
// sounds, sessions).
inline constexpr uint64_t MAX_FILE_BYTES = 128ull << 20;  // 128 MiB

// Nesting of JSON values (arrays and objects), in content files and in glTF.
inline constexpr int MAX_JSON_DEPTH = 512;

// One mesh from a glTF file: its vertices and indices, all primitives together.
inline constexpr uint64_t MAX_MESH_VERTICES = 2'000'000;
inline constexpr uint64_t MAX_MESH_INDICES = 6'000'000;

// A glTF file: its meshes; the vertices of all its meshes together; a mesh's
// morph targets; the vertices its morph targets move (a vertex once per
// target), all meshes together; the values of all its animations together (a
// key's value and each of its tangents count one each, a weights value one per
// morph target). A skin's joints are held to the palette a draw takes
// (render::MAX_PALETTE_JOINTS, 64). So a file of many meshes cannot ask for
// more than a few hundred megabytes in all.
inline constexpr uint64_t MAX_GLTF_MESHES = 256;
inline constexpr uint64_t MAX_GLTF_VERTICES = 4'000'000;
inline constexpr uint64_t MAX_MORPH_TARGETS = 32;
inline constexpr uint64_t MAX_MORPH_VERTICES = 4'000'000;
inline constexpr uint64_t MAX_ANIMATION_VALUES = 4'000'000;

// A picture file (PNG or JPEG): each side, and width × height, read from its
// header before it is decoded. A texture made from it is the same size.
inline constexpr uint32_t MAX_PICTURE_SIDE = 8192;
inline constexpr uint64_t MAX_PICTURE_PIXELS = 4096ull * 4096ull;

// An authored string (any field of a scene, template or asset file), and so a
// UI text element: characters (code points).
inline constexpr size_t MAX_TEXT_CHARACTERS = 16'384;

// Asset files that name other asset files (a timeline naming clips, ...):
// how many may be loading inside one another, and likewise templates whose
// fields name templates. Deeper chains are refused before they can exhaust
// the stack.
inline constexpr size_t MAX_ASSET_NESTING = 32;

// A timeline file: its tracks, and the clips of one track.
inline constexpr size_t MAX_TIMELINE_TRACKS = 10'000;
inline constexpr size_t MAX_TRACK_CLIPS = 100'000;

// A session file: its entries, and its duration and entry times in seconds.
inline constexpr size_t MAX_SESSION_ENTRIES = 1'000'000;
inline constexpr double MAX_SESSION_SECONDS = 86'400.0;  // one day

}  // namespace engine::content::limits

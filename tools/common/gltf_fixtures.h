#pragma once
// Small glTF files made from code: a builder that lays accessors' data into
// one buffer (embedded as a data URI) and the fixtures the glTF tests share
// (and make_gltf_seeds writes as the glTF fuzz target's seeds), each with what
// its content should become in the engine's frame written beside it. Coordinates below are glTF's
// (right-handed); the engine sees x negated.
#include <cstdint>
#include <string>
#include <vector>

namespace slopetools {

// Standard base64 with padding, for data URIs.
std::string Base64(const std::string& bytes);

class GltfBuilder {
  public:
    // An accessor of floats; `type` is "SCALAR", "VEC2", "VEC3", "VEC4" or "MAT4".
    int Floats(const std::vector<float>& values, const std::string& type);
    // An accessor of unsigned shorts (indices as "SCALAR", joints as "VEC4").
    int Shorts(const std::vector<uint16_t>& values, const std::string& type);
    // A sparse accessor of `count` float elements, zeros but for the elements
    // at `indices` (unsigned shorts), which take `values`.
    int SparseFloats(size_t count, const std::string& type, const std::vector<uint16_t>& indices,
                     const std::vector<float>& values);
    // The whole file: `members` are the JSON members after the buffer, its
    // views and the accessors (`"nodes": [...], "meshes": [...]`).
    std::string File(const std::string& members) const;

  private:
    int Add(const std::string& bytes, int componentType, size_t count, const std::string& type);
    int View(const std::string& bytes);
    std::string _buffer;
    std::vector<std::string> _views, _accessors;
};

// A strip two units tall along +y, one wide, in three rows of two vertices
// (y = 0, 1, 2), skinned to two joints: "Root" at the origin and its child
// "Tip" at (0, 1, 0). The bottom row follows Root, the top row Tip, the middle
// row both by halves. Node "Strip" shows the mesh with the skin. Animations:
// "bend" turns Tip from none to 90 degrees about +z in 1 s (LINEAR); "slide"
// moves Root to (1, 0, 0) at 1 s (STEP). `jointCount` > 2 adds joints (more
// children of Root, nothing weighted to them) to make a skin past a limit;
// `weighted` false leaves JOINTS_0 and WEIGHTS_0 out.
std::string SkinnedStripGltf(int jointCount = 2, bool weighted = true);

// A unit quad facing +z (centred on the origin) on node "Quad", with one morph
// target "Raise" that lifts the top two vertices by (0, 1, 0) and tilts every
// normal by (1, 0, 0); the mesh's default weight is 0.25. Animation "blink"
// drives the weight 0 -> 1 over 1 s along CUBICSPLINE, with tangents 0.
// `sparseTarget` writes the target's positions as a sparse accessor (the two
// top vertices only), as some exporters do.
std::string MorphedQuadGltf(bool sparseTarget = false);

// Node "Box" (a unit triangle mesh) with two animations: "move" (translation
// LINEAR (0,0,0) -> (2,0,0) over 2 s; rotation STEP none -> 90 degrees about
// +y at 1 s; scale CUBICSPLINE 1 -> 3 over 1 s, tangents 0) and "spin"
// (rotation LINEAR none -> 180 degrees about +x over 1 s, through 90 at 0.5 s).
std::string NodeChannelsGltf();

}  // namespace slopetools

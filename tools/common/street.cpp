/*
 * Builds a street from flat sheets and scaled boxes: a front wall at z = 0, pavement and road
 * running out towards -z, and a second building at ACROSS_Z. Surfaces that lie on one another are
 * set apart by millimetres or centimetres, so changing one offset means checking its neighbours.
 * Materials and the box mesh are made once and shared, while the picture gets an unlit material of
 * its own.
 */
#include "common/street.h"

#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "common/picture_file.h"
#include "common/render_parts.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"

namespace facadetools {

using slopetools::Draw;
using slopetools::Lit;
using slopetools::RepeatingTexture;
using slopetools::Sheet;
using slopetools::Surface;

namespace {

constexpr float HALF_LENGTH = 9;  // metres of street either side of the picture
// The pavement is 3.6 m deep and the road takes the next 9.4 m.
constexpr float KERB_Z = -3.6f, ACROSS_Z = -13;
// No rotation: glm's constructor takes w first.
const glm::quat NONE(1, 0, 0, 0);

// A window of a wall facing `facing` (-1: towards -z), with a pale frame.
void WallWindow(engine::World& world, glm::vec3 centre, glm::vec2 size, float facing,
                engine::Material* glass, engine::Material* frame) {
    // Each box reaches further from the wall than the one before, so none hides the next: the
    // frame's front is 4 cm out, the glass 5 cm and the bar 6 cm.
    engine::Mesh* cube = engine::Mesh::Cube();
    // The extra 0.16 shows as an 8 cm rim on each side of the glass.
    Draw(world, "WindowFrame", cube, frame, centre + glm::vec3(0, 0, 0.02f * facing), NONE,
         {size.x + 0.16f, size.y + 0.16f, 0.04f});
    Draw(world, "WindowGlass", cube, glass, centre + glm::vec3(0, 0, 0.04f * facing), NONE,
         {size.x, size.y, 0.02f});
    Draw(world, "WindowBar", cube, frame, centre + glm::vec3(0, 0, 0.055f * facing), NONE,
         {0.05f, size.y, 0.01f});
}

}  // namespace

// The picture file is read last, so when that throws, the street drawn so far stays in the world.
void BuildStreet(engine::World& world, const std::filesystem::path& picture,
                 const PicturePlace& place, glm::vec2 pictureSize) {
    engine::Node* sun = world.CreateNode("Sun");
    sun->SetLocalRotation(engine::math::Euler(50, -30, 0));
    sun->AddComponent<engine::Light>()->intensity = 0.6f;

    // Surface takes its colours in OpenCV's order of blue, green, red, from 0 to 255, so this one
    // is a warm tone.
    engine::Material* plaster =
        Lit(RepeatingTexture(Surface({150, 190, 215}, 64, {120, 160, 185}, true, 21)));
    engine::Material* paving =
        Lit(RepeatingTexture(Surface({140, 142, 146}, 128, {100, 102, 108}, false, 22)));
    engine::Material* asphalt =
        Lit(RepeatingTexture(Surface({70, 72, 76}, 256, {60, 62, 66}, true, 23)));
    engine::Material* across =
        Lit(RepeatingTexture(Surface({120, 140, 110}, 128, {95, 115, 90}, true, 24)));
    engine::Material* plinth = Lit(nullptr, {0.35f, 0.33f, 0.32f, 1});
    engine::Material* glass = Lit(nullptr, {0.16f, 0.2f, 0.26f, 1});
    engine::Material* frame = Lit(nullptr, {0.9f, 0.9f, 0.86f, 1});
    engine::Material* door = Lit(nullptr, {0.45f, 0.18f, 0.12f, 1});
    engine::Material* board = Lit(nullptr, {0.08f, 0.08f, 0.09f, 1});
    engine::Material* white = Lit(nullptr, {0.92f, 0.92f, 0.9f, 1});
    engine::Mesh* cube = engine::Mesh::Cube();

    // The building's front, its plinth, windows on two floors and a door.
    Draw(world, "Front",
         Sheet("Front", -HALF_LENGTH, HALF_LENGTH, 0, 7, 0.5f, 1.5f,
               [](float x, float y) { return glm::vec3(x, y, 0); }, {0, 0, -1}),
         plaster, {}, NONE, {1, 1, 1});
    // Centred half its thickness out, so its back lies on the wall and its front 6 cm before it.
    Draw(world, "Plinth", cube, plinth, {0, 0.25f, -0.03f}, NONE, {2 * HALF_LENGTH, 0.5f, 0.06f});
    // No ground-floor window at x = 0, where the picture hangs by default; that column gets only
    // the upper one below.
    for (float x : {-5.4f, -2.7f, 2.7f, 5.4f}) {
        WallWindow(world, {x, 1.75f, 0}, {1.0f, 1.4f}, -1, glass, frame);
        WallWindow(world, {x, 4.6f, 0}, {1.0f, 1.4f}, -1, glass, frame);
    }
    WallWindow(world, {0, 4.6f, 0}, {1.0f, 1.4f}, -1, glass, frame);
    // Spans x from 7.05 to 8.15, clear of the last window's frame, which ends at 5.98, and within
    // the wall's 9 m.
    Draw(world, "Door", cube, door, {7.6f, 1.1f, -0.04f}, NONE, {1.1f, 2.2f, 0.08f});

    // The pavement, the kerb, the road with its centre line.
    Draw(world, "Pavement",
         Sheet("Pavement", -HALF_LENGTH, HALF_LENGTH, KERB_Z, 0, 0.5f, 0.6f,
               [](float x, float z) { return glm::vec3(x, 0, z); }, {0, 1, 0}),
         paving, {}, NONE, {1, 1, 1});
    Draw(world, "Kerb", cube, plinth, {0, 0.06f, KERB_Z}, NONE, {2 * HALF_LENGTH, 0.12f, 0.2f});
    Draw(world, "Road",
         Sheet("Road", -HALF_LENGTH, HALF_LENGTH, ACROSS_Z, KERB_Z, 1.0f, 3.0f,
               [](float x, float z) { return glm::vec3(x, -0.1f, z); }, {0, 1, 0}),
         asphalt, {}, NONE, {1, 1, 1});
    // Six dashes, centred at x = -8, -5, -2, 1, 4 and 7, each 1.5 m long with equal gaps. Their
    // undersides are 5 mm above the road, which keeps the two from fighting over depth.
    for (float x = -HALF_LENGTH + 1; x < HALF_LENGTH; x += 3)
        Draw(world, "Line", cube, white, {x, -0.09f, (KERB_Z + ACROSS_Z) / 2}, NONE,
             {1.5f, 0.01f, 0.15f});

    // The building across the road, facing back.
    Draw(world, "Across",
         Sheet("Across", -HALF_LENGTH, HALF_LENGTH, -0.1f, 9, 0.5f, 2.0f,
               [](float x, float y) { return glm::vec3(-x, y, ACROSS_Z); }, {0, 0, 1}),
         across, {}, NONE, {1, 1, 1});
    // Seven columns from -7.5 to 7.5 on three floors. Facing is 1 here, so the frames stand out
    // towards the street.
    for (float x = -7.5f; x < 8; x += 2.5f)
        for (float y : {1.8f, 4.8f, 7.6f})
            WallWindow(world, {x, y, ACROSS_Z}, {1.1f, 1.5f}, 1, glass, frame);

    // The printed picture on its board.
    cv::Mat img = slopetools::ReadPictureBgr(picture);
    // Width comes first: 512 by 640, whatever the file's shape. The quad's pictureSize sets the
    // proportions seen.
    cv::resize(img, img, {512, 640}, 0, 0, cv::INTER_AREA);
    // A phone camera's softness: the brick joints stop shimmering and the
    // video stays small, while corners and signs keep their features.
    cv::GaussianBlur(img, img, {0, 0}, 0.8);
    engine::Material* print =
        engine::Material::Create(engine::render::BuiltinShader("Engine/Unlit"));
    print->SetTexture("_MainTex", engine::Texture::Create(slopetools::ToImage(img), "Facade"));
    Draw(world, "Picture", engine::Mesh::Quad(), print, place.position, place.rotation,
         {pictureSize.x, pictureSize.y, 1});
    // Centred 1.1 cm behind the print and 2 cm thick, so its front is 1 mm behind it. At the
    // default place the back sinks 9 mm into the wall, leaving no gap.
    Draw(world, "Board", cube, board, place.position + place.rotation * glm::vec3(0, 0, 0.011f),
         place.rotation, {pictureSize.x + 0.06f, pictureSize.y + 0.06f, 0.02f});
}

}  // namespace facadetools

/*
 * Lays named pictures in a centred row on a table, and builds the table with a floor and a back
 * wall around it. LayPictures only works out poses and file paths; BuildTabletop reads the files
 * and draws whatever list it is given. The table and the laid pictures take their heights from
 * TABLE_HEIGHT, with small offsets that keep stacked surfaces apart.
 */
#include "common/tabletop.h"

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

namespace containertools {

using slopetools::Draw;
using slopetools::Lit;
using slopetools::Sheet;

namespace {
const glm::quat NONE(1, 0, 0, 0);
// Half sizes, as the table is centred on the origin: it measures 2 m by 0.9 m.
constexpr float TABLE_HALF_WIDTH = 1.0f, TABLE_HALF_DEPTH = 0.45f;
constexpr float WALL_Z = 1.6f;
}  // namespace

std::vector<TablePicture> LayPictures(const std::vector<std::string>& names,
                                      const std::filesystem::path& folder) {
    std::vector<TablePicture> out;
    // Centres the row on x = 0: three names start at minus one spacing and end at plus one, and a
    // single name lies at 0. With no names the loop does not run and this value goes unused.
    const float first = -0.5f * PICTURE_SPACING * float(names.size() - 1);
    for (size_t i = 0; i < names.size(); ++i) {
        TablePicture p;
        p.targetName = names[i];
        p.file = folder / (names[i] + ".png");
        // The 2 mm above the table top leave room for the card that BuildTabletop puts underneath.
        p.position = {first + PICTURE_SPACING * float(i), TABLE_HEIGHT + 0.002f, 0.0f};
        // A quarter turn about x makes the picture, which faces -z, look straight up.
        p.rotation = engine::math::Euler({90, 0, 0});
        out.push_back(p);
    }
    return out;
}

void BuildTabletop(engine::World& world, const std::vector<TablePicture>& pictures,
                   float pictureWidth) {
    engine::Node* sun = world.CreateNode("Sun");
    sun->SetLocalRotation(engine::math::Euler({55, -25, 0}));
    sun->AddComponent<engine::Light>()->intensity = 0.7f;

    // Plain surfaces: joints and grain of fine lines shimmer at the grazing
    // angles of a table top and swell the video; the pictures carry the detail.
    engine::Material* wood = Lit(nullptr, {0.45f, 0.32f, 0.22f, 1});
    engine::Material* floor = Lit(nullptr, {0.55f, 0.55f, 0.57f, 1});
    engine::Material* wall = Lit(nullptr, {0.6f, 0.56f, 0.5f, 1});
    engine::Material* legs = Lit(nullptr, {0.2f, 0.2f, 0.22f, 1});
    engine::Material* card = Lit(nullptr, {0.08f, 0.08f, 0.09f, 1});
    engine::Mesh* cube = engine::Mesh::Cube();

    // The floor ends at WALL_Z, where the wall stands, so the two meet without a gap.
    Draw(world, "Floor",
         Sheet("Floor", -4, 4, -4, WALL_Z, 0.5f, 0.8f,
               [](float x, float z) { return glm::vec3(x, 0, z); }, {0, 1, 0}),
         floor, {}, NONE, {1, 1, 1});
    Draw(world, "Wall",
         Sheet("Wall", -4, 4, 0, 3, 0.5f, 1.2f,
               [](float x, float y) { return glm::vec3(x, y, WALL_Z); }, {0, 0, -1}),
         wall, {}, NONE, {1, 1, 1});
    Draw(world, "TableTop",
         Sheet("TableTop", -TABLE_HALF_WIDTH, TABLE_HALF_WIDTH, -TABLE_HALF_DEPTH, TABLE_HALF_DEPTH,
               0.25f, 0.5f, [](float x, float z) { return glm::vec3(x, TABLE_HEIGHT, z); },
               {0, 1, 0}),
         wood, {}, NONE, {1, 1, 1});
    // Its top just under the table top: the two would fight over depth.
    Draw(world, "TableEdge", cube, legs, {0, TABLE_HEIGHT - 0.03f, 0}, NONE,
         {2 * TABLE_HALF_WIDTH, 0.05f, 2 * TABLE_HALF_DEPTH});
    // Legs are 5 cm thick and centred 5 cm in from the edges, at x = ±0.95 and z = ±0.4, so their
    // outer faces stay 2.5 cm inside the table's outline.
    for (float x : {-TABLE_HALF_WIDTH + 0.05f, TABLE_HALF_WIDTH - 0.05f})
        for (float z : {-TABLE_HALF_DEPTH + 0.05f, TABLE_HALF_DEPTH - 0.05f})
            Draw(world, "Leg", cube, legs, {x, TABLE_HEIGHT / 2, z}, NONE,
                 {0.05f, TABLE_HEIGHT, 0.05f});

    // Files are read as the loop goes, so a failure leaves the table and the earlier pictures in
    // the world.
    for (const TablePicture& p : pictures) {
        cv::Mat img = slopetools::ReadPictureBgr(p.file);
        cv::resize(img, img, {512, 512}, 0, 0, cv::INTER_AREA);
        // A phone camera's softness, as in the other walks.
        cv::GaussianBlur(img, img, {0, 0}, 0.8);
        // A new material for each picture: with a shared one, setting the next texture would
        // change the pictures already drawn.
        engine::Material* print =
            engine::Material::Create(engine::render::BuiltinShader("Engine/Unlit"));
        print->SetTexture("_MainTex",
                          engine::Texture::Create(slopetools::ToImage(img), p.targetName));
        Draw(world, "Picture", engine::Mesh::Quad(), print, p.position, p.rotation,
             {pictureWidth, pictureWidth, 1});
        // The card's top is 0.5 mm below the print and its rim 1.5 cm wide. It is lowered along
        // the world's y and not rotated, so it fits only pictures lying flat and square to the
        // axes, as LayPictures lays them.
        Draw(world, "Card", cube, card, p.position - glm::vec3(0, 0.0015f, 0), NONE,
             {pictureWidth + 0.03f, 0.002f, pictureWidth + 0.03f});
    }
}

}  // namespace containertools

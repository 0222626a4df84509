/*
 * Steps a small scene frame by frame and checks when GrabARCamTexture copies the background
 * plane's textures and keywords onto two half spheres. The fixture builds the scene, and each test
 * decides when the camera picture, the plane or a half sphere is there. The copy has an order the
 * tests count frames by: nothing before the splash screen has finished, one frame to find the
 * plane, then a copy on a later frame once the plane has a camera picture. The log doubles as a
 * trace: one line per keyword, then one for the texture, and no more after a successful copy.
 */
#include "ar/grab_ar_cam_texture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/splash_screen_service.h"
#include "platform/render/camera_textures.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/recording/recording_device.h"
#include "platform/render/texture.h"
#include "support/world_fixture.h"

namespace vztest {

using engine::Material;
using engine::MeshRenderer;
using engine::Texture;

// The AR session's background plane with its camera material, and the
// behaviour's node with two half spheres sharing one material.
class GrabCamTexture : public WorldTest {
  protected:
    engine::render::RecordingDevice device;
    Material* background = nullptr;
    Material* sphere = nullptr;
    MeshRenderer* plane = nullptr;
    MeshRenderer* left = nullptr;
    MeshRenderer* right = nullptr;
    Texture *cam = nullptr, *uv1 = nullptr, *uv2 = nullptr;

    // Declared after the device, so it is destroyed before it.
    engine::Registration deviceLoan;

    GrabCamTexture() {
        // Lent before anything is created, so the pictures and materials below are made with the
        // recording device in the world's context.
        deviceLoan = world.context().lend<engine::render::Device>(device);
        cam = Picture("ARCamera");
        uv1 = Picture("Y");
        uv2 = Picture("CbCr");
        background = Material::Create(nullptr, "ARBackground");
        // Only the two UV textures are set here. "_MainTex" stays empty so that each test chooses
        // the moment the camera picture arrives.
        background->SetTexture("_UVTex1", uv1);
        background->SetTexture("_UVTex2", uv2);
        plane = Node("BackgroundPlane")->AddComponent<MeshRenderer>();
        plane->sharedMaterial = background;
        sphere = Material::Create(nullptr, "Sphere");
        engine::Node* root = Node("CamSpheres");
        left = Node("SemiSphereLeft", root)->AddComponent<MeshRenderer>();
        right = Node("SemiSphereRight", root)->AddComponent<MeshRenderer>();
        // One material for both halves: a copy written to the shared material instead of to each
        // renderer's own would show up in `sphere`, which the tests check.
        left->sharedMaterial = right->sharedMaterial = sphere;
        // Added last, when the plane and both half spheres already exist.
        root->AddComponent<GrabARCamTexture>();
    }
    static Texture* Picture(const std::string& name) {
        return Texture::Create(engine::Image(4, 4), name);
    }
    // What a half sphere draws with now.
    static Material* Drawn(MeshRenderer* r) { return r->sharedMaterial.get(); }
    // Expects the fixture's own uv1 and uv2, so it suits only tests that leave those on the
    // background.
    void ExpectCopied(MeshRenderer* r, Texture* camTexture) {
        EXPECT_EQ(Drawn(r)->GetTexture("_MainTex"), camTexture);
        EXPECT_EQ(Drawn(r)->GetTexture("_UVTex1"), uv1);
        EXPECT_EQ(Drawn(r)->GetTexture("_UVTex2"), uv2);
    }
    // The whole log in order, so comparing it also proves that nothing else was logged.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const auto& l : log().lines()) out.push_back(l.text);
        return out;
    }
};

TEST_F(GrabCamTexture, NothingHappensBeforeTheSplashScreenHasFinished) {
    background->SetTexture("_MainTex", cam);
    world.context().require<engine::SplashScreenService>().finished = false;
    Frames(5);
    // Looking at the plane gives it a material of its own, which makes hasOwnMaterial the sign of
    // whether the search has run.
    EXPECT_FALSE(plane->hasOwnMaterial()) << "the plane was not even looked at";
    EXPECT_FALSE(left->hasOwnMaterial());
    EXPECT_TRUE(Lines().empty());

    world.context().require<engine::SplashScreenService>().finished = true;
    Frame();  // finds the plane, and ends there
    EXPECT_FALSE(left->hasOwnMaterial());
    Frame();
    ExpectCopied(left, cam);
    ExpectCopied(right, cam);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Found!ARCamera (Texture)"});
}

TEST_F(GrabCamTexture, CopiesKeywordsAndTexturesOnceOntoTheHalfSpheresOwnMaterials) {
    background->SetTexture("_MainTex", cam);
    background->EnableKeyword("ARKIT_BACKGROUND");
    background->EnableKeyword("YCBCR");
    // The first frame finds the plane, the second copies.
    Frames(2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"word:ARKIT_BACKGROUND", "word:YCBCR",
                                                 "Found!ARCamera (Texture)"}));
    for (MeshRenderer* r : {left, right}) {
        ASSERT_TRUE(r->hasOwnMaterial());
        EXPECT_NE(Drawn(r), sphere);
        ExpectCopied(r, cam);
        EXPECT_TRUE(Drawn(r)->IsKeywordEnabled("ARKIT_BACKGROUND"));
        EXPECT_TRUE(Drawn(r)->IsKeywordEnabled("YCBCR"));
    }
    EXPECT_FALSE(sphere->GetTexture("_MainTex")) << "the shared material stays as it was";
    EXPECT_FALSE(sphere->IsKeywordEnabled("YCBCR"));

    // Later changes of the session's material do not reach the half spheres.
    Material* drawnByPlane = Drawn(plane);
    // Written to the plane's own material, which is where the copy was read from. A behaviour that
    // copied again would carry these changes over.
    drawnByPlane->SetTexture("_MainTex", Picture("Replaced"));
    drawnByPlane->EnableKeyword("LATE");
    drawnByPlane->DisableKeyword("YCBCR");
    Frames(3);
    ExpectCopied(left, cam);
    EXPECT_FALSE(Drawn(left)->IsKeywordEnabled("LATE"));
    EXPECT_TRUE(Drawn(left)->IsKeywordEnabled("YCBCR"));
    // Two keywords and one texture line: three frames later there has been no second copy.
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(GrabCamTexture, AnEmptyCameraTextureIsFetchedAgainEveryFrameUntilItIsThere) {
    Frames(4);  // found, then three frames without a camera picture
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(Drawn(left)->GetTexture("_MainTex"));
    // The session draws the picture onto what the plane draws with: by now the
    // plane's own material.
    ASSERT_TRUE(plane->hasOwnMaterial());
    Drawn(plane)->SetTexture("_MainTex", cam);
    Frame();
    ExpectCopied(left, cam);
    ExpectCopied(right, cam);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Found!ARCamera (Texture)"}) << "no keywords";
    // Once a picture has been copied the fetching stops, so the count stays at one.
    Frames(3);
    EXPECT_EQ(Lines().size(), 1u);
}

// The camera picture as the player puts it on the plane: a video frame's
// planes with the keywords of their layout, matrix and range.
TEST_F(GrabCamTexture, TheHalfSpheresGetTheCameraPlanesAndKeywordsAndFollowLaterFrames) {
    // Builds an 8x4 frame with chroma at half the size each way, 4x2. Only the luma value differs
    // between frames, so one luma byte tells which frame a texture holds.
    auto planes = [](uint8_t luma) {
        engine::PlanarImage p;
        p.width = 8, p.height = 4, p.matrix = engine::ColourMatrix::Bt709;
        p.luma = engine::Plane(8, 4, 1);
        p.chroma1 = engine::Plane(4, 2, 1);
        p.chroma2 = engine::Plane(4, 2, 1);
        std::fill(p.luma.data.begin(), p.luma.data.end(), luma);
        return p;
    };
    // Cleared so that whatever the half spheres end up with comes from the camera, and so that
    // "_UVTex2" can be expected empty.
    background->SetTexture("_UVTex1", nullptr);
    background->SetTexture("_UVTex2", nullptr);
    Frames(3);  // the plane is found; no camera picture yet
    EXPECT_FALSE(Drawn(left)->GetTexture("_MainTex"));
    engine::CameraTextures camera;
    camera.Upload(planes(40));
    camera.ApplyTo(*Drawn(plane));
    Frame();
    for (MeshRenderer* r : {left, right}) {
        EXPECT_EQ(Drawn(r)->GetTexture("_MainTex"), camera.mainTexture());
        EXPECT_EQ(Drawn(r)->GetTexture("_UVTex1"), camera.uvTexture1());
        EXPECT_FALSE(Drawn(r)->GetTexture("_UVTex2"));
        EXPECT_EQ(Drawn(r)->shaderKeywords(), (std::vector<std::string>{"YUV_BT709", "YUV_NV12"}));
    }
    // Rules out that the "_UVTex1" comparison above held only because both sides were null.
    ASSERT_TRUE(camera.uvTexture1());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"word:YUV_BT709", "word:YUV_NV12",
                                                 "Found!CameraLuma (Texture)"}));
    // The next video frame goes into the same textures: the half spheres show it.
    camera.Upload(planes(200));
    // No frame runs between the upload and this read, so the 200 cannot come from another copy by
    // the behaviour. The texture copied earlier, filled with 40 then, has itself changed.
    const engine::Texture* luma = Drawn(left)->GetTexture("_MainTex");
    EXPECT_EQ(device.PlaneTexels(luma->deviceTexture()).data[0], 200);
}

TEST_F(GrabCamTexture, ThePlaneIsLookedForAmongActiveNodesUntilOneIsThere) {
    background->SetTexture("_MainTex", cam);
    plane->node()->SetActive(false);
    Frames(3);
    EXPECT_FALSE(left->hasOwnMaterial());
    plane->node()->SetActive(true);
    // One frame to find the plane now that it is active, one to copy.
    Frames(2);
    ExpectCopied(left, cam);
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(GrabCamTexture, AMissingHalfSphereIsTheEnginesErrorEveryFrameUntilItIsThere) {
    background->SetTexture("_MainTex", cam);
    world.Destroy(right->node());
    Frames(3);
    // Three frames give two errors: the first frame only finds the plane, the second and third
    // each fail on the missing child.
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_TRUE(log().Contains("'CamSpheres' has no child 'SemiSphereRight'"));
    // The left half gets nothing either while the right one is missing, so there is no half-done
    // copy.
    EXPECT_FALSE(left->sharedMaterial->GetTexture("_MainTex"));
    // The replacement needs the same name and parent to be found. `right` went with the destroyed
    // node, so the new renderer is reached through `again`.
    engine::Node* again = Node("SemiSphereRight", left->node()->parent());
    again->AddComponent<MeshRenderer>()->sharedMaterial = sphere;
    Frame();
    ExpectCopied(again->GetComponent<MeshRenderer>(), cam);
    EXPECT_EQ(log().ErrorCount(), 2);
}

}  // namespace vztest

// The VAT clip on a custom timeline track: the loader shown while the clip
// plays, hidden when it stops, and its frame from the clip's local time.
#include "platform/core/type_registry.h"
#include "platform/timeline/playable_director.h"
#include "platform/timeline/timeline_asset.h"
#include "vat/playable_asset_vat_player.h"
#include "vat/vat_fixture.h"

using namespace engine;

namespace {

// Drives a VATLoader through a timeline director and reads the outcome from the loader, the
// recorded draws and the world's log. SetUp joins the parts: the director plays the asset, and the
// key "crowd" is bound to the loader, so a clip reaches it by name alone. Tests add their clips
// before Play, then move time either by stepping the world or by setting the director's time and
// calling Evaluate.
class VatClipTest : public vztest::VatTest {
  protected:
    TimelineAsset* asset = world.CreateObject<TimelineAsset>();
    PlayableDirector* director = world.CreateNode("Director")->AddComponent<PlayableDirector>();

    // A clip at [start, start + duration) that names the loader by "crowd".
    void AddClip(double start, double duration, const std::string& key = "crowd") {
        // A failed ASSERT leaves only this helper, so the calling test would run on without its
        // clip.
        const ClipClass* cls = TypeRegistry::Get().FindClip("PlayableAssetVATPlayer");
        ASSERT_NE(cls, nullptr) << "registered under its class name";
        std::shared_ptr<TimelineClipAsset> clip = cls->make();
        // The cast is unchecked: it relies on the registered name making exactly this class.
        static_cast<PlayableAssetVATPlayer&>(*clip)._vatLoader.exposedName = key;
        // The first call makes the track and later calls reuse it, so a test's clips share one
        // custom track.
        TimelineTrack* track = asset->tracks.empty() ? &asset->AddTrack("Crowd", TrackKind::Custom)
                                                     : &asset->tracks.front();
        track->AddClip(start, duration).custom = clip;
    }
    void SetUp() override {
        director->playableAsset = asset;
        director->SetReferenceValue("crowd", loader);
        Frame();  // the loader's first frame
    }
};

TEST_F(VatClipTest, FrameIsTheClipTimeAtThirtyPerSecondTruncated) {
    AddClip(0.0, 3.0);
    AddClip(4.0, 2.0);
    asset->SetDuration(6.0);
    struct Case {
        double time;
        int frame;
    };
    // 0.999 s gives 29.97, cut to 29 where rounding would give 30. 5.0 s lies 1 s into the second
    // clip, hence 30 and not 150.
    const Case cases[] = {{0.0, 0}, {0.999, 29}, {1.0, 30}, {2.5, 75}, {5.0, 30} /* local 1 s */};
    director->Play();
    director->Pause();
    for (const Case& c : cases) {
        director->time = c.time;
        director->Evaluate();
        EXPECT_EQ(loader->frame, c.frame) << "at " << c.time << " s";
    }
}

TEST_F(VatClipTest, PlayShowsPauseHidesAndResumeShowsTheCurrentFrame) {
    AddClip(0.5, 2.0);
    asset->SetDuration(4.0);
    director->Play();
    Frames(10);  // 0.333 s: before the clip
    EXPECT_FALSE(loader->isShown());
    Frames(15);  // 0.833 s: 0.333 s into it
    EXPECT_TRUE(loader->isShown());
    // Computed from the director's own summed time, since 25 steps of 1/30 s may land just under
    // ten whole frames.
    EXPECT_EQ(loader->frame, static_cast<int>((director->time - 0.5) * 30.0));
    EXPECT_NEAR(loader->frame, 10, 1);
    const size_t drawn = Draws().size();
    EXPECT_GE(drawn, 9u) << "drawn from the frame after the clip began";

    director->Pause();
    EXPECT_FALSE(loader->isShown());
    const int paused = loader->frame;
    Frames(5);
    EXPECT_EQ(loader->frame, paused);
    EXPECT_EQ(Draws().size(), drawn) << "nothing drawn while paused";

    director->Play();
    Frame();
    EXPECT_TRUE(loader->isShown());
    EXPECT_EQ(loader->frame, static_cast<int>((director->time - 0.5) * 30.0));

    // The director has advanced 26 steps, so 60 more bring it to about 2.87 s, still inside the 4
    // s timeline. The clip's end is exclusive: 2 s hold frames 0 to 59.
    Frames(60);  // past the clip's end at 2.5 s
    EXPECT_FALSE(loader->isShown());
    EXPECT_EQ(loader->frame, 59) << "hidden with its last frame";
    EXPECT_EQ(world.log().ErrorCount(), 0);
}

TEST_F(VatClipTest, ALoaderDestroyedUnderAPlayingClipEndsEachFrameWithAnError) {
    AddClip(0.0, 2.0);
    director->Play();
    Frames(3);
    world.Destroy(loader);
    Frames(3);
    EXPECT_GE(world.log().ErrorCount(), 3);
    EXPECT_TRUE(world.log().Contains("VATLoader"));
    // Only the three frames before Destroy can have drawn.
    EXPECT_TRUE(Draws().size() <= 3u);
}

}  // namespace

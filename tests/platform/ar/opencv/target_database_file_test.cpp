#include "platform/ar/opencv/target_database_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/tracker_error.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;
namespace fs = std::filesystem;

std::vector<TrackerTarget> Collages(int count, float width = 0.4f) {
    std::vector<TrackerTarget> targets;
    for (int i = 0; i < count; ++i) {
        TrackerTarget t;
        t.name = "collage" + std::to_string(i);
        t.physicalWidth = width;
        t.image = vztest::ToImage(vztest::CollagePicture(uint64_t(40 + i), 320 + 32 * i));
        targets.push_back(std::move(t));
    }
    return targets;
}

TargetDatabase Compiled(const std::vector<TrackerTarget>& targets) {
    TargetDatabase db;
    for (const TrackerTarget& t : targets) {
        cv::Mat rgba(t.image.height, t.image.width, CV_8UC4,
                     const_cast<uint8_t*>(t.image.rgba.data())),
            gray;
        cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
        db.Add(t.name, gray, t.physicalWidth);
    }
    return db;
}

struct Fixture {
    std::vector<TrackerTarget> targets = Collages(2);
    TargetDatabase database = Compiled(targets);
    std::vector<TargetKey> keys = TargetKeys(targets);
    std::string bytes = EncodeTargetDatabase(database, keys);
};

const Fixture& Shared() {
    static const Fixture f;
    return f;
}

// The bytes with a field changed and the checksum made good again, as a file
// written by another version or by hand would be.
std::string Resealed(std::string bytes, size_t at, const void* value, size_t n) {
    std::memcpy(bytes.data() + at, value, n);
    const uint64_t sum = ContentHash(std::string_view(bytes).substr(0, bytes.size() - 8));
    std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
    return bytes;
}

TEST(TargetDatabaseFile, RoundTripKeepsEveryFeatureAndPicture) {
    const Fixture& f = Shared();
    TargetDatabase read;
    std::string error;
    ASSERT_TRUE(DecodeTargetDatabase(f.bytes, f.keys, read, error)) << error;
    ASSERT_EQ(read.size(), f.database.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const TargetPicture &a = f.database[i], &b = read[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.pixels, b.pixels);
        EXPECT_EQ(a.widthMetres, b.widthMetres);
        EXPECT_EQ(a.heightMetres, b.heightMetres);
        EXPECT_EQ(a.features.points, b.features.points);
        EXPECT_EQ(a.features.angles, b.features.angles);
        EXPECT_EQ(cv::norm(a.features.descriptors, b.features.descriptors, cv::NORM_HAMMING), 0);
        EXPECT_EQ(cv::norm(a.reduced, b.reduced, cv::NORM_INF), 0);
    }
    // The same database written twice is the same bytes.
    EXPECT_EQ(EncodeTargetDatabase(read, f.keys), f.bytes);
}

// Every damaged or foreign file is refused with the place and the reason.
// A built database keeps its index in the file: read back it needs no build,
// and matches a frame as the built one does.
TEST(TargetDatabaseFile, KeepsTheBuiltIndex) {
    const Fixture& f = Shared();
    TargetDatabase built = Compiled(f.targets);
    built.Build();
    TargetDatabase read;
    std::string error;
    ASSERT_TRUE(DecodeTargetDatabase(EncodeTargetDatabase(built, f.keys), f.keys, read, error))
        << error;
    EXPECT_TRUE(read.built());
    const cv::Mat frame = f.database[1].features.descriptors.rowRange(0, 300);
    const auto a = built.Match(frame), b = read.Match(frame);
    ASSERT_EQ(a.size(), b.size());
    for (size_t t = 0; t < a.size(); ++t) {
        ASSERT_EQ(a[t].size(), b[t].size());
        for (size_t m = 0; m < a[t].size(); ++m) EXPECT_EQ(a[t][m].target, b[t][m].target);
    }
    EXPECT_GT(a[1].size(), 100u);
}

TEST(TargetDatabaseFile, RefusesWhatItCannotTrust) {
    const Fixture& f = Shared();
    const uint32_t huge = 0x7fffffff, zero = 0, otherVersion = TARGET_DATABASE_VERSION + 1;
    const uint64_t otherSettings = BuildSettingsHash() ^ 1;
    // After the header (magic 8, version 4, settings 8, count 4): the first
    // target's name length, its name ("collage0", 8), its key, then its size.
    const size_t name = 24, features = name + 4 + 8 + 8 + 8 + 8;
    std::string flipped = f.bytes;
    flipped[features + 100] ^= 0x10;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a target database file"},
        {"another format", "\x89PNG\r\n\x1a\n0123456789abcdef", "not a target database file"},
        {"cut short", f.bytes.substr(0, f.bytes.size() / 2), "checksum"},
        {"a changed byte", flipped, "checksum"},
        {"another version", Resealed(f.bytes, 8, &otherVersion, 4), "version"},
        {"other settings", Resealed(f.bytes, 12, &otherSettings, 8), "other feature settings"},
        {"a huge target count", Resealed(f.bytes, 20, &huge, 4), "more than the limit"},
        {"an empty name", Resealed(f.bytes, name, &zero, 4), "a name of 0 bytes"},
        {"a huge name", Resealed(f.bytes, name, &huge, 4), "a name of"},
        {"a zero picture size", Resealed(f.bytes, name + 4 + 8 + 8, &zero, 4), "a picture of 0"},
        {"a huge feature count", Resealed(f.bytes, features, &huge, 4), "features, more than"},
        {"bytes after the end",
         [&] {
             std::string b = f.bytes;
             b.insert(b.size() - 8, "xx");
             return Resealed(b, 0, b.data(), 0);
         }(),
         "bytes after the last target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargetDatabase read;
        std::string error;
        EXPECT_FALSE(DecodeTargetDatabase(c.bytes, f.keys, read, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("at byte"), std::string::npos) << error;
        EXPECT_EQ(read.size(), 0u);
        // The keys alone are refused alike: a load that skips the pictures'
        // rating on their word never takes them from a file it cannot trust.
        std::vector<TargetKey> keys;
        error.clear();
        EXPECT_FALSE(DecodeTargetKeys(c.bytes, keys, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(keys.empty());
    }
}

// The keys a file holds vouch for the targets they were made from, and for
// no target whose name, printed width or picture has changed since, nor for
// one whose picture's path is refused.
TEST(TargetDatabaseFile, KeysVouchOnlyForTheSameTargets) {
    const Fixture& f = Shared();
    std::vector<TargetKey> keys;
    std::string error;
    ASSERT_TRUE(DecodeTargetKeys(f.bytes, keys, error)) << error;
    ASSERT_EQ(keys.size(), f.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].name, f.keys[i].name);
        EXPECT_EQ(keys[i].picture, f.keys[i].picture);
        EXPECT_EQ(keys[i].widthMetres, f.keys[i].widthMetres);
        EXPECT_TRUE(Vouches(keys, f.targets[i]));
    }
    const TrackerTarget& same = f.targets[0];
    TrackerTarget renamed = same, wider = same, repainted = same, escaping = same;
    renamed.name = "another";
    wider.physicalWidth *= 2;
    repainted.image.rgba[100] ^= 0x40;
    escaping.pictureFault = "leaves the content root";
    for (const TrackerTarget* t : {&renamed, &wider, &repainted, &escaping})
        EXPECT_FALSE(Vouches(keys, *t)) << t->name;
}

// A file made for other pictures is stale: each change that matters is named.
TEST(TargetDatabaseFile, RefusesAFileMadeForOtherTargets) {
    const Fixture& f = Shared();
    const std::vector<TrackerTarget> changed = [&] {
        std::vector<TrackerTarget> t = f.targets;
        t[1].image.rgba[1000] ^= 1;  // one pixel's red
        return t;
    }();
    struct Case {
        const char* what;
        std::function<void(std::vector<TargetKey>&)> change;
        const char* reason;
    } cases[] = {
        {"a changed picture", [&](auto& k) { k = TargetKeys(changed); }, "its picture has changed"},
        {"a renamed target", [](auto& k) { k[0].name = "other"; }, "where the scene has 'other'"},
        {"another printed width", [](auto& k) { k[1].widthMetres = 0.5f; }, "printed width"},
        {"a target more", [](auto& k) { k.push_back(k[0]); }, "the scene has 3"},
        {"a target fewer", [](auto& k) { k.pop_back(); }, "the scene has 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TargetKey> keys = f.keys;
        c.change(keys);
        TargetDatabase read;
        std::string error;
        EXPECT_FALSE(DecodeTargetDatabase(f.bytes, keys, read, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

class CompiledTrackerTest : public ::testing::Test {
  protected:
    fs::path dir =
        fs::path(testing::TempDir()) / ("compiled_targets_" + std::to_string(::getpid()));
    fs::path file = dir / "scene.targets";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// The tracker built from a compiled file finds what the one built from the
// pictures finds, in the same place; a stale file is refused naming the
// file, or compiled again when asked.
TEST_F(CompiledTrackerTest, LoadsRefusesOrRebuilds) {
    const std::vector<TrackerTarget> targets = Collages(2);
    {
        const ImageTracker made(targets, CameraIntrinsics{}, {file, true});
        EXPECT_NE(made.databaseNote().find("compiled from the pictures"), std::string::npos);
    }
    ASSERT_TRUE(fs::exists(file));
    const cv::Mat picture = vztest::CollagePicture(41, 352);
    const cv::Mat frame = vztest::Warped(
        picture,
        vztest::OntoQuad(picture.size(), {{120, 300}, {420, 310}, {410, 620}, {115, 600}}));
    ImageTracker fromPictures(targets, CameraIntrinsics{});
    ImageTracker fromFile(targets, CameraIntrinsics{}, {file, false});
    EXPECT_NE(fromFile.databaseNote().find("read"), std::string::npos);
    const auto a = fromPictures.Process(vztest::ToImage(frame), 0, false);
    const auto b = fromFile.Process(vztest::ToImage(frame), 0, false);
    ASSERT_EQ(a[1].status, TrackingStatus::Detected);
    ASSERT_EQ(b[1].status, TrackingStatus::Detected);
    EXPECT_EQ(b[0].status, TrackingStatus::NoPose);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_LT(glm::distance(a[1].corners[k], b[1].corners[k]), 0.01f);

    std::vector<TrackerTarget> changed = targets;
    changed[0].physicalWidth = 0.8f;
    try {
        const ImageTracker refused(changed, CameraIntrinsics{}, {file, false});
        ADD_FAILURE() << "a stale database was trusted";
    } catch (const TrackerError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("printed width"), std::string::npos) << e.what();
    }
    const ImageTracker rebuilt(changed, CameraIntrinsics{}, {file, true});
    EXPECT_NE(rebuilt.databaseNote().find("compiled again"), std::string::npos)
        << rebuilt.databaseNote();
    const ImageTracker reread(changed, CameraIntrinsics{}, {file, false});
    EXPECT_NE(reread.databaseNote().find("read"), std::string::npos);
    // No file at all is refused too, unless it is to be made.
    EXPECT_THROW(ImageTracker(changed, CameraIntrinsics{}, {dir / "missing.targets", false}),
                 TrackerError);
}

}  // namespace

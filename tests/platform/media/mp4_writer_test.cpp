/*
 * Writes short videos with Mp4Writer and reads them back through the probe and the decoders, to
 * see that pictures and sound survive in step. Most pictures are numbered frames whose number can
 * be read again after decoding, so a lost or swapped one shows; the sound is silence, a single
 * sample or a tone whose loudness is measured at chosen moments. A writer is fed frame by frame
 * and must be closed before its file is read. A bad picture is reported by a later call, while bad
 * options make Create itself throw.
 */
#include "platform/media/mp4_writer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "media_files.h"
#include "platform/media/media_error.h"
#include "platform/media/media_probe.h"
#include "platform/media/numbered_clip.h"
#include "platform/media/sound_conversion.h"
#include "platform/media/video_decoder.h"

namespace vztest {
namespace {

using ::testing::HasSubstr;

constexpr int RATE = engine::Mp4Writer::SAMPLE_RATE;

// Two seconds of numbered frames over silence with a 440 Hz tone from 0.5 to
// 0.7 s and from 1.2 to 1.5 s, given frame by frame as the player does.
std::string WriteTwoSeconds(const std::string& name, bool sound) {
    const std::string file = (MediaFiles::Dir() / name).string();
    engine::Mp4Options o;
    o.width = 64;
    o.height = 80;
    o.sound = sound;
    auto writer = engine::Mp4Writer::Create(file, o);
    for (int f = 0; f < 60; ++f) {
        std::vector<float> block;
        // Each picture goes with 1600 sample frames, so 60 pictures carry 96,000, two seconds at
        // 48,000 a second. Taking t from the running index i keeps the tone's phase unbroken from
        // block to block.
        for (int i = f * 1600; i < (f + 1) * 1600; ++i) {
            const double t = double(i) / RATE;
            const bool on = (t >= 0.5 && t < 0.7) || (t >= 1.2 && t < 1.5);
            const float v = on ? float(0.5 * std::sin(6.283185307 * 440 * t)) : 0.0f;
            // The same value goes to left and right, as the blocks are interleaved stereo.
            block.push_back(v), block.push_back(v);
        }
        writer->WriteFrame(engine::NumberedFrame(f, 64, 80));
        writer->WriteSound(block);
    }
    writer->Close();
    return file;
}

// Root mean square of the left channel over [t, t + 20 ms).
double Loudness(const engine::DecodedSound& s, double t) {
    // At 48,000 samples a second the window is 960 sample frames, almost nine periods of the 440
    // Hz tone, enough for a steady value. The window must end within the sound, since the loop
    // does not check the length.
    const size_t from = size_t(t * s.sampleRate), to = size_t((t + 0.02) * s.sampleRate);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s.samples[i * 2]) * s.samples[i * 2];
    return std::sqrt(sum / double(to - from));
}

TEST(Mp4Writer, WritesH264AndAnAacTrackInStep) {
    const std::string file = WriteTwoSeconds("tone.mp4", true);
    const engine::MediaFileInfo info = engine::ProbeMediaFile(file);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_EQ(info.streams[0].kind, "video");
    EXPECT_EQ(info.streams[0].codec, "h264");
    EXPECT_EQ(info.streams[1].kind, "audio");
    EXPECT_EQ(info.streams[1].codec, "aac");
    EXPECT_NEAR(info.streams[0].seconds, 2.0, 1e-6);
    // AAC is coded in frames of 1024 samples, about 21 ms at this rate, so the track need not end
    // exactly with the pictures. The tolerance leaves room for one such frame.
    EXPECT_NEAR(info.streams[1].seconds, 2.0, 0.03);

    auto video = engine::VideoDecoder::Open(file);
    engine::Image picture;
    // `frames` is both the count so far and the number the next picture must carry.
    int64_t number = -1, frames = 0;
    while (video->Next(&picture, number)) EXPECT_EQ(engine::ReadFrameNumber(picture), frames++);
    EXPECT_EQ(frames, 60);

    const engine::DecodedSound sound = engine::DecodeSoundFile(file);
    EXPECT_EQ(sound.sampleRate, RATE);
    EXPECT_EQ(sound.channels, 2);
    struct Moment {
        double t;
        bool loud;
    };
    // The moments lie close to the tone's edges: the window at 0.46 s ends 20 ms before the tone
    // starts and the one at 0.51 s begins 10 ms after. A track shifted well beyond that would fail
    // here.
    for (const Moment m :
         {Moment{0.10, false}, Moment{0.46, false}, Moment{0.51, true}, Moment{0.67, true},
          Moment{0.75, false}, Moment{1.0, false}, Moment{1.21, true}, Moment{1.47, true},
          Moment{1.55, false}, Moment{1.9, false}}) {
        // A sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354. Lossy
        // coding may leave faint noise in the silence, so that is held under a limit and not
        // compared with zero.
        const double rms = Loudness(sound, m.t);
        if (m.loud)
            EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.05) << "at " << m.t << " s";
        else
            EXPECT_LT(rms, 0.02) << "at " << m.t << " s";
    }
}

TEST(Mp4Writer, WithoutSoundTheFileHasOnlyItsVideo) {
    // The helper calls WriteSound here too, so a writer made without sound must accept the blocks
    // and write no stream for them.
    const std::string file = WriteTwoSeconds("mute.mp4", false);
    const engine::MediaFileInfo info = engine::ProbeMediaFile(file);
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codec, "h264");
    // Caught by hand because both the file and the reason of the error are checked; getting past
    // the call without an exception is a failure.
    try {
        engine::DecodeSoundFile(file);
        ADD_FAILURE() << "a sound track was found";
    } catch (const engine::MediaError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_EQ(e.reason(), "the file has no sound stream");
    }
}

// A run that plays nothing writes only silence: with dropSilentSound the file
// keeps its pictures and loses the track; one sample of sound keeps it.
struct SilentTrackCase {
    const char* name;
    bool drop;
    bool fastStart;
    int soundFrame;  // the frame whose block has one sample of sound, or -1
    size_t streams;
};
// googletest finds this overload through the argument's namespace and prints the case by its name.
void PrintTo(const SilentTrackCase& c, std::ostream* os) {
    *os << c.name;
}
class SilentTrack : public ::testing::TestWithParam<SilentTrackCase> {};

TEST_P(SilentTrack, IsLeftOutOnlyWhenAskedAndSilent) {
    const SilentTrackCase& c = GetParam();
    const std::string file = (MediaFiles::Dir() / (std::string(c.name) + ".mp4")).string();
    engine::Mp4Options o;
    o.width = 64;
    o.height = 80;
    o.dropSilentSound = c.drop;
    o.fastStart = c.fastStart;
    auto writer = engine::Mp4Writer::Create(file, o);
    for (int f = 0; f < 60; ++f) {
        std::vector<float> block(1600 * 2, 0.0f);
        // Index 700 is the left value of sample frame 350. With soundFrame 59 it comes in the last
        // block, so whether the track is silent is not known until all the sound has been given. A
        // soundFrame of -1 matches no frame.
        if (f == c.soundFrame) block[700] = 0.25f;
        writer->WriteFrame(engine::NumberedFrame(f, 64, 80));
        writer->WriteSound(block);
    }
    writer->Close();
    const engine::MediaFileInfo info = engine::ProbeMediaFile(file);
    ASSERT_EQ(info.streams.size(), c.streams);
    EXPECT_EQ(info.streams[0].codec, "h264");
    EXPECT_NEAR(info.seconds, 2.0, 0.05);
    auto video = engine::VideoDecoder::Open(file);
    engine::Image picture;
    int64_t number = 0;
    int frames = 0;
    while (video->Next(&picture, number)) ++frames;
    EXPECT_EQ(frames, 60) << "every picture is still there";
    // Once Close has returned, no partial file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentTrack,
    ::testing::Values(SilentTrackCase{"SilentDropped", true, false, -1, 1},
                      SilentTrackCase{"SilentDroppedFastStart", true, true, -1, 1},
                      SilentTrackCase{"OneSampleKeepsIt", true, false, 59, 2},
                      SilentTrackCase{"SilentKeptWhenNotAsked", false, false, -1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// NV12 planes given as a read-back lies (rows with gaps between them) go in
// as they are: the decoded video has the same samples, within the encoder's
// loss on smooth content.
TEST(Mp4Writer, NV12PlanesGoInUnconverted) {
    // Rows are 80 bytes apart but hold only 64 samples, so a writer that ignored the stride would
    // shear the picture.
    constexpr int W = 64, H = 48, STRIDE = 80;
    const std::string file = (MediaFiles::Dir() / "planes.mp4").string();
    engine::Mp4Options o;
    // With crf 0 x264 codes 8-bit video without loss, which is what allows the tolerance of 1 at
    // the end.
    o.width = W, o.height = H, o.sound = false, o.nv12Input = true, o.crf = 0;
    auto writer = engine::Mp4Writer::Create(file, o);
    std::vector<uint8_t> luma(size_t(STRIDE) * H), chroma(size_t(STRIDE) * H / 2);
    // The largest value is 16 + 3 * 63 + 47 = 252, so nothing wraps around in a byte and the ramp
    // stays smooth.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) luma[size_t(y) * STRIDE + x] = uint8_t(16 + 3 * x + y);
    // Chroma has half the rows and half the columns, but each column is a U and V pair, so a row
    // again fills 64 bytes.
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x) {
            chroma[size_t(y) * STRIDE + 2 * x] = uint8_t(60 + 4 * y);       // U
            chroma[size_t(y) * STRIDE + 2 * x + 1] = uint8_t(200 - 2 * x);  // V
        }
    for (int f = 0; f < 3; ++f)
        writer->WritePlanes({W, H, luma.data(), STRIDE, chroma.data(), STRIDE});
    writer->Close();

    auto video = engine::VideoDecoder::Open(file);
    engine::PlanarImage decoded;
    int64_t number = -1;
    ASSERT_TRUE(video->NextPlanes(&decoded, number));
    ASSERT_EQ(decoded.width, W);
    ASSERT_EQ(decoded.height, H);
    int most = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            most = std::max(
                most, std::abs(int(decoded.luma.at(x, y)[0]) - int(luma[size_t(y) * STRIDE + x])));
    const engine::Plane& u = decoded.chroma1;
    const bool nv12 = decoded.layout == engine::PlaneLayout::Nv12;
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W / 2; ++x) {
            const int gotU = u.at(x, y)[0];
            // The decoder may return U and V as pairs in one plane or as two planes; V is taken
            // from wherever the layout puts it.
            const int gotV = nv12 ? u.at(x, y)[1] : decoded.chroma2.at(x, y)[0];
            most = std::max(most, std::abs(gotU - chroma[size_t(y) * STRIDE + 2 * x]));
            most = std::max(most, std::abs(gotV - chroma[size_t(y) * STRIDE + 2 * x + 1]));
        }
    EXPECT_LE(most, 1) << "lossless encoding keeps every sample";
}

TEST(Mp4Writer, RefusesWhatItCannotWriteNamingTheFile) {
    const std::string file = (MediaFiles::Dir() / "sized.mp4").string();
    engine::Mp4Options o;
    o.width = 64;
    o.height = 80;
    auto writer = engine::Mp4Writer::Create(file, o);
    writer->WriteFrame(engine::NumberedFrame(0, 64, 80));
    writer->WriteFrame(engine::Image(32, 32));  // refused on the encoder's thread ...
    EXPECT_THAT([&] { writer->Close(); },       // ... and reported by the next call
                testing::ThrowsMessage<engine::MediaError>(
                    HasSubstr(file + ": a picture of 32x32 does not fit the video's 64x80")));

    // Planes go only to a file made for them.
    writer = engine::Mp4Writer::Create(file, o);
    // One buffer serves as both planes: luma needs all 64 * 80 bytes, chroma only the first half.
    const std::vector<uint8_t> samples(64 * 80, 128);
    writer->WritePlanes({64, 80, samples.data(), 64, samples.data(), 64});
    EXPECT_THAT([&] { writer->Close(); }, testing::ThrowsMessage<engine::MediaError>(HasSubstr(
                                              "the video takes RGBA pictures, not NV12 planes")));

    o.preset = "warp";
    EXPECT_THAT([&] { engine::Mp4Writer::Create(file, o); },
                testing::ThrowsMessage<engine::MediaError>(HasSubstr("x264 has no preset 'warp'")));
    // The preset is made valid again so that the odd width is the only thing left to refuse.
    // Chroma at half size needs even dimensions.
    o.preset = "veryfast";
    o.width = 63;
    EXPECT_THAT([&] { engine::Mp4Writer::Create(file, o); },
                testing::ThrowsMessage<engine::MediaError>(HasSubstr("is not even")));
}

}  // namespace
}  // namespace vztest

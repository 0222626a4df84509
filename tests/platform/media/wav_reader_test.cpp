/*
 * Checks the WAV reader against files built in memory byte by byte, then clips loaded from files
 * on disk. The Put helpers append little-endian fields to a byte vector; FmtBody and PutChunk turn
 * those into chunks, and Riff or Wav wraps the chunks in the outer header. The in-memory tests
 * hand the bytes to ReadWav and compare samples or the exact error text, so the byte offsets in
 * the messages depend on the layout these helpers produce. The WavFiles fixture writes the same
 * kind of bytes to a directory of its own and goes through AudioClip::FromWavFile.
 */
#include "platform/media/wav_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/world.h"
#include "platform/media/audio_clip.h"

namespace vztest {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF stores numbers. Bits above the sixteenth are dropped: 0x12345 goes out
// as 45 23.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}
// The size field holds the body's length without the pad byte: a 3-byte body declares 3 but takes
// 12 bytes with its header and padding. The id must have at least four characters.
void PutChunk(Bytes& b, const char* id, const Bytes& body) {
    PutId(b, id);
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// The cases fill this by position (tag, channels, rate, bits, blockAlign, extensible), so a field
// added or moved changes what their braces mean.
struct Fmt {
    int tag = 1, channels = 1, rate = 8000, bits = 16;
    int blockAlign = -1;  // -1: the right one
    bool extensible = false;
};

Bytes FmtBody(const Fmt& f) {
    Bytes b;
    // 16-bit stereo gives 2 * 16 / 8 = 4. The division rounds down, so 12-bit mono would give 1;
    // the 12-bit cases pass 2 themselves.
    const int align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
    Put16(b, f.extensible ? 0xFFFE : uint32_t(f.tag));
    Put16(b, uint32_t(f.channels));
    Put32(b, uint32_t(f.rate));
    Put32(b, uint32_t(f.rate * align));
    Put16(b, uint32_t(align));
    Put16(b, uint32_t(f.bits));
    // The plain body is 16 bytes; this tail adds 24 and makes the 40 that the reader asks of an
    // extensible chunk. The real tag moves into the tail, because the first field now holds
    // 0xFFFE.
    if (f.extensible) {
        Put16(b, 22);                // extension size
        Put16(b, uint32_t(f.bits));  // valid bits
        Put32(b, 0);                 // channel mask
        Put16(b, uint32_t(f.tag));   // sub-format GUID, first two bytes
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    return b;
}

Bytes Riff(const Bytes& chunks) {
    Bytes b;
    PutId(b, "RIFF");
    // The 4 is for the "WAVE" id, which the RIFF size counts; the "RIFF" id and the size field
    // itself are left out.
    Put32(b, uint32_t(chunks.size() + 4));
    PutId(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes Wav(const Fmt& f, const Bytes& data) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", FmtBody(f));
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}

Bytes Floats32(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        uint32_t u;
        // Copying the bits keeps the float's exact pattern without breaking aliasing rules; a cast
        // to uint32_t would convert the value instead.
        std::memcpy(&u, &v, 4);
        Put32(b, u);
    }
    return b;
}

Bytes Floats64(std::initializer_list<double> values) {
    Bytes b;
    for (double v : values) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        // Low half first, so the eight bytes end up little-endian as a whole.
        Put32(b, uint32_t(u));
        Put32(b, uint32_t(u >> 32));
    }
    return b;
}

TEST(WavReader, DecodesEveryFormatToFloats) {
    struct Case {
        const char* what;
        Fmt fmt;
        Bytes data;
        std::vector<float> samples;
    };
    // Integer samples are divided by half their range: the 16-bit bytes FF 7F are 32767, giving
    // 32767 / 32768, and 8-bit samples are first shifted by 128, so 0 becomes -1 and 255 becomes
    // 127 / 128. In the last case 5 bytes hold one 4-byte frame, and the fifth byte yields no
    // sample.
    const Case cases[] = {
        {"8-bit unsigned mono", {1, 1, 8000, 8}, {0, 128, 255}, {-1.0f, 0.0f, 127.0f / 128}},
        {"16-bit stereo",
         {1, 2, 44100, 16},
         {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0xFF, 0xFF},
         {-1.0f, 32767.0f / 32768, 0.5f, -1.0f / 32768}},
        {"24-bit mono",
         {1, 1, 48000, 24},
         {0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF},
         {-1.0f, 0.5f, -1.0f / 8388608}},
        {"32-bit integer mono",
         {1, 1, 8000, 32},
         {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xC0},
         {-1.0f, -0.5f}},
        {"32-bit float stereo", {3, 2, 8000, 32}, Floats32({0.25f, -0.75f}), {0.25f, -0.75f}},
        {"64-bit float mono", {3, 1, 8000, 64}, Floats64({0.125, -1.0}), {0.125f, -1.0f}},
        // No float holds them: the nearest one, and silence for what is no number.
        {"64-bit float past a float's range",
         {3, 1, 8000, 64},
         Floats64({1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}),
         {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0.0f, 0.0f}},
        {"extensible 24-bit", {1, 1, 8000, 24, -1, true}, {0x00, 0x00, 0x40}, {0.5f}},
        {"extensible float", {3, 1, 8000, 32, -1, true}, Floats32({0.5f}), {0.5f}},
        {"a partial last frame is dropped",
         {1, 2, 8000, 16},
         {0x00, 0x40, 0x00, 0x40, 0x00},
         {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::WavData w = engine::ReadWav(Wav(c.fmt, c.data), "t.wav");
        EXPECT_EQ(w.channels, c.fmt.channels);
        EXPECT_EQ(w.sampleRate, c.fmt.rate);
        // For the extensible cases this is the tag from the sub-format, not 0xFFFE.
        EXPECT_EQ(w.format, c.fmt.tag);
        // Exact equality works because the finite expected values are all floats that need no
        // rounding.
        EXPECT_EQ(w.samples, c.samples);
    }
}

TEST(WavReader, SkipsOtherChunksWithTheirPadding) {
    Bytes chunks;
    // The fmt chunk therefore starts at 12 + 8 + 3 + 1 = 24; a reader that forgot the pad byte
    // would look for its id at 23.
    PutChunk(chunks, "LIST", {'a', 'b', 'c'});  // odd size: one pad byte follows
    PutChunk(chunks, "fmt ", FmtBody({1, 1, 8000, 16}));
    PutChunk(chunks, "fact", {1, 0, 0, 0});
    PutChunk(chunks, "data", {0x00, 0x40});
    chunks.push_back(0);  // stray byte after the samples
    const engine::WavData w = engine::ReadWav(Riff(chunks), "t.wav");
    EXPECT_EQ(w.samples, std::vector<float>{0.5f});
}

TEST(WavReader, BrokenFilesNameTheFileThePlaceAndTheReason) {
    const Bytes good = Wav({1, 1, 8000, 16}, {0, 0, 0, 0});
    // Overwrites bytes in place, so the length and the other offsets stay those of the good file;
    // the patch must fit inside it.
    auto patched = [&](size_t at, Bytes with) {
        Bytes b = good;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    // Keeps the first bytes only. The size fields still declare the full file, which is what makes
    // it truncated.
    auto cut = [&](size_t keep) { return Bytes(good.begin(), good.begin() + long(keep)); };
    Bytes onlyFmt, onlyData, shortFmt, list;
    PutChunk(onlyFmt, "fmt ", FmtBody({1, 1, 8000, 16}));
    PutChunk(onlyData, "data", {0, 0});
    PutChunk(shortFmt, "fmt ", Bytes(12, 0));
    PutChunk(shortFmt, "data", {0, 0});
    // Written by hand because PutChunk would declare the true size; here 100 bytes are declared
    // and 10 follow.
    PutId(list, "LIST");
    Put32(list, 100);
    list.insert(list.end(), 10, 0);
    Bytes shortExt = FmtBody({1, 1, 8000, 16});
    Put16(shortExt, 0);
    // Stored little-endian, this is tag 0xFFFE on a body of 16 + 2 = 18 bytes.
    shortExt[0] = 0xFE, shortExt[1] = 0xFF;
    Bytes ext;
    PutChunk(ext, "fmt ", shortExt);
    PutChunk(ext, "data", {0, 0});

    struct Case {
        const char* what;
        Bytes bytes;
        std::string message;
    };
    // Offsets follow from the layout: the RIFF header takes 12 bytes, so the first chunk starts at
    // 12, and a 16-byte fmt chunk with its 8-byte header puts the next at 36. A missing chunk is
    // reported at the end of the file: 12 + 8 + 2 = 22 when there is only a 2-byte data chunk.
    const Case cases[] = {
        {"empty", {}, "t.wav: byte 0: not a RIFF/WAVE file"},
        {"not RIFF", patched(0, {'R', 'I', 'F', 'X'}), "t.wav: byte 0: not a RIFF/WAVE file"},
        {"not WAVE", patched(8, {'A', 'V', 'I', ' '}), "t.wav: byte 0: not a RIFF/WAVE file"},
        {"float with 12 bits", Wav({3, 1, 8000, 12, 2}, {0, 0}),
         "t.wav: byte 12: unsupported format 3 with 12 bits"},
        {"PCM with 12 bits", Wav({1, 1, 8000, 12, 2}, {0, 0}),
         "t.wav: byte 12: unsupported format 1 with 12 bits"},
        {"ADPCM", Wav({2, 1, 8000, 4, 1}, {0}), "t.wav: byte 12: unsupported format 2 with 4 bits"},
        {"no channels", Wav({1, 0, 8000, 16, 0}, {0, 0}),
         "t.wav: byte 12: the format has no channels"},
        {"sample rate 0", Wav({1, 1, 0, 16}, {0, 0}),
         "t.wav: byte 12: the sample rate 0 is out of range"},
        {"block align", Wav({1, 2, 8000, 16, 2}, {0, 0}),
         "t.wav: byte 12: block align 2 does not match 2 channels of 16 bits"},
        {"fmt too short", Riff(shortFmt),
         "t.wav: byte 12: fmt chunk of 12 bytes is too short (16 needed)"},
        {"extensible too short", Riff(ext),
         "t.wav: byte 12: extensible fmt chunk of 18 bytes is too short (40 needed)"},
        {"truncated data", cut(good.size() - 1),
         "t.wav: byte 36: truncated data chunk (declares 4 bytes, 3 present)"},
        {"truncated chunk header", cut(40), "t.wav: byte 36: truncated chunk header"},
        {"truncated other chunk", Riff(list),
         "t.wav: byte 12: truncated 'LIST' chunk (declares 100 bytes, 10 present)"},
        {"no data", Riff(onlyFmt), "t.wav: byte 36: no data chunk"},
        {"no fmt", Riff(onlyData), "t.wav: byte 22: no fmt chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            engine::ReadWav(c.bytes, "t.wav");
            // Reached only when nothing was thrown. It is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::EngineError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Gives a test a directory named after itself, so the tests of this fixture don't meet each
// other's files. SetUp creates it before the body runs and TearDown removes it with its contents,
// the pipe included; a pipe left behind would make the next mkfifo fail.
class WavFiles : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("vuz_wav_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const auto p = dir / name;
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before the path is handed out.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return p.string();
    }
};

TEST_F(WavFiles, AClipFromAFileIsNamedAfterItAndKnowsItsLength) {
    engine::World world;
    Bytes data(2 * 2 * 4000, 0);  // half a second of 16-bit stereo at 8 kHz
    const std::string path = Write("chime.wav", Wav({1, 2, 8000, 16}, data));
    engine::AudioClip* clip = engine::AudioClip::FromWavFile(path);
    EXPECT_EQ(clip->name, "chime");
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 8000);
    // Counts frames, not single values: 16000 bytes / (2 channels * 2 bytes) = 4000, and 4000 /
    // 8000 Hz is the half second above.
    EXPECT_EQ(clip->samples(), 4000);
}

TEST_F(WavFiles, FileErrorsNameThePath) {
    engine::World world;
    // Twenty bytes are more than the 12-byte header, so it is the wrong id that is refused here,
    // not a short file.
    const std::string bad = Write("bad.wav", Bytes(20, 'x'));
    EXPECT_THAT([&] { engine::AudioClip::FromWavFile(bad); },
                ::testing::ThrowsMessage<engine::EngineError>(
                    ::testing::StartsWith(bad + ": byte 0: not a RIFF")));
    const std::string none = (dir / "none.wav").string();
    EXPECT_THAT([&] { engine::AudioClip::FromWavFile(none); },
                ::testing::ThrowsMessage<engine::EngineError>(
                    ::testing::StartsWith(none + ": cannot open")));
    // A pipe in a sound's place is refused, never read until it ends.
    const std::string pipe = (dir / "pipe.wav").string();
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THAT([&] { engine::AudioClip::FromWavFile(pipe); },
                ::testing::ThrowsMessage<engine::EngineError>(
                    ::testing::StrEq(pipe + ": cannot open: is not a plain file")));
    EXPECT_EQ(world.ObjectCount(), 0u);  // a failed read makes no clip
}

}  // namespace
}  // namespace vztest

// Media files that cannot be played, as the content loader meets them: each
// is refused with its file and the reason, and nothing is made of it.
#include <gmock/gmock.h>

#include <cstring>

#include "media_files.h"
#include "platform/content/content_loader.h"
#include "platform/media/audio_clip.h"
#include "platform/media/video_clip.h"
#include "support/core_world_fixture.h"

namespace vztest {
namespace {

using ::testing::HasSubstr;
namespace content = engine::content;

// A WAV header and `frames` 16-bit mono samples; `blockAlign` as given.
std::string Wav(int blockAlign, int frames) {
    // WAV numbers are little-endian, low byte first: 8000 is 0x1F40 and u32 writes it as 40 1F 00
    // 00.
    auto u16 = [](int v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    auto u32 = [&](int v) { return u16(v & 0xffff) + u16((v >> 16) & 0xffff); };
    const std::string data(size_t(frames) * 2, '\0');
    // PCM, one channel, 8000 samples and 16000 bytes a second, the block align, 16 bits. The align
    // that fits is 2 bytes, so passing 3 contradicts the other fields.
    const std::string fmt = u16(1) + u16(1) + u32(8000) + u32(16000) + u16(blockAlign) + u16(16);
    // The RIFF size counts all that follows it: "WAVE", two chunk headers of 8 bytes and both
    // bodies. For 100 frames that is 4 + 8 + 16 + 8 + 200 = 236.
    return "RIFF" + u32(int(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " +
           u32(int(fmt.size())) + fmt + "data" + u32(int(data.size())) + data;
}

// The first `from` after `after` replaced by `to`.
std::string Replaced(std::string bytes, const std::string& after, const std::string& from,
                     const std::string& to) {
    // Starting at `after` skips any earlier match. If `after` is absent, the search starts at
    // npos, finds nothing, and the bytes come back unchanged.
    const size_t at = bytes.find(from, bytes.find(after));
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
}

class MediaInput : public CoreWorldTest {
  protected:
    std::filesystem::path root = MediaFiles::Dir() / "content";
    void SetUp() override { std::filesystem::create_directories(root); }
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
};

TEST_F(MediaInput, AFileThatCannotPlayIsRefusedWithItsNameAndTheReason) {
    const std::string clip = MediaFiles::Read(MediaFiles::Gop30());
    // Steps over the four letters of the box type to the first byte of the coded media.
    const size_t data = clip.find("mdat") + 4;
    std::string scrambled = clip;
    // Only media bytes are overwritten, so the file still opens as a video and fails when its
    // first frame is decoded.
    for (size_t i = data; i < data + 2000 && i < clip.size(); ++i) scrambled[i] = char(i * 7919);
    struct Case {
        const char* name;
        std::string bytes;  // not written when empty and the name starts with "missing"
        std::string reason;
    };
    // The extension decides how a file is loaded: sound.mp4 holds a WAV and silent.ogg a video, so
    // each opens but lacks the stream its name calls for. "zzzz" is as long as "avc1", which keeps
    // the sizes stored in the file right.
    const Case cases[] = {
        {"missing.mp4", "", "missing asset 'missing.mp4': no such file"},
        {"empty.mp4", "", "the file is empty"},
        {"truncated.mp4", clip.substr(0, clip.size() / 2), "not a video file that can be read"},
        {"noise.mp4", std::string(4096, '\x5a'), "not a video file that can be read"},
        {"scrambled.mp4", scrambled, "the video breaks before its first frame"},
        {"codec.mp4", Replaced(clip, "stsd", "avc1", "zzzz"), "unsupported video codec 'zzzz'"},
        {"sound.mp4", Wav(2, 8000), "the file has no video stream"},
        {"odd.wav", Wav(3, 100), "block align 3 does not match 1 channels of 16 bits"},
        {"noise.ogg", std::string(4096, '\x5a'), "not a sound file that can be read"},
        {"silent.ogg", clip, "the file has no sound stream"},
    };
    content::ContentLoader loader(world, root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::strncmp(c.name, "missing", 7) != 0) Put(c.name, c.bytes);
        std::vector<content::Problem> problems;
        // The loader passes only the reason; the callback builds the problem and says which file
        // referred to the asset.
        engine::Object* o = loader.assets().Load(c.name, problems, [](const std::string& why) {
            content::Problem p;
            p.file = "scene.json";
            p.reason = why;
            return p;
        });
        EXPECT_EQ(o, nullptr);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0].reason, HasSubstr(c.reason));
        // The problem was made for scene.json, yet its text must also name the asset. The missing
        // file is left out because its expected reason already holds the name.
        if (std::strncmp(c.name, "missing", 7) != 0) {
            EXPECT_THAT(problems[0].ToString(), HasSubstr(c.name + std::string(": ")));
        }
    }
    EXPECT_TRUE(world.FindObjectsOfType<engine::Behaviour>().empty());
}

TEST_F(MediaInput, PlayableFilesBecomeClips) {
    // The folder is shared by the tests of the program, and without this option copy_file fails
    // when the target exists.
    std::filesystem::copy_file(MediaFiles::Gop30(), root / "clip.mp4",
                               std::filesystem::copy_options::overwrite_existing);
    content::ContentLoader loader(world, root);
    std::vector<content::Problem> problems;
    auto refuse = [](const std::string& why) {
        content::Problem p;
        p.reason = why;
        return p;
    };
    auto* video =
        dynamic_cast<engine::VideoClip*>(loader.assets().Load("clip.mp4", problems, refuse));
    ASSERT_NE(video, nullptr);
    // The clip is named after its file, without the extension.
    EXPECT_EQ(video->name, "clip");
    EXPECT_EQ(video->frameCount, 150);
    EXPECT_DOUBLE_EQ(video->frameRate, 30.0);
    EXPECT_EQ(video->width, 64);
    EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace vztest

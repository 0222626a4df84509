// Picture files whose header asks for more than a picture may be, or that
// are not what their name says: refused with the file and the limit before
// the decoder allocates anything.
#include <gmock/gmock.h>

#include <array>
#include <opencv2/imgcodecs.hpp>

#include "content_fixture.h"
#include "platform/content/image_file.h"
#include "platform/render/texture.h"

using namespace engine;
using contenttest::ContentTest;
using ::testing::HasSubstr;

namespace {

std::string BigEndian(uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// A PNG signature and IHDR chunk, and no picture data.
std::string PngHeader(uint32_t width, uint32_t height) {
    return std::string("\x89PNG\r\n\x1A\n", 8) + BigEndian(13, 4) + "IHDR" + BigEndian(width, 4) +
           BigEndian(height, 4) + std::string("\x08\x06\0\0\0", 5) + BigEndian(0, 4);
}

// SOI, an APP0 segment to skip, then a baseline frame header.
std::string JpegHeader(uint32_t width, uint32_t height) {
    return std::string("\xFF\xD8\xFF\xE0", 4) + BigEndian(16, 2) + std::string("JFIF\0", 5) +
           std::string(9, '\0') + std::string("\xFF\xC0", 2) + BigEndian(11, 2) + "\x08" +
           BigEndian(height, 2) + BigEndian(width, 2) + std::string("\x01\x01\x11\x00", 4);
}

std::string Encoded(const char* extension) {
    cv::Mat picture(3, 5, CV_8UC3, cv::Scalar(10, 20, 30));
    std::vector<uchar> bytes;
    cv::imencode(extension, picture, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// A progressive JPEG whose last scan is sent again `repeats` more times, as a
// hostile file does to make each one a pass over the picture.
std::string RepeatedScans(int repeats) {
    cv::Mat picture(16, 16, CV_8UC3, cv::Scalar(10, 20, 30));
    std::vector<uchar> bytes;
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    const std::string jpeg(bytes.begin(), bytes.end());
    const size_t last = jpeg.rfind("\xFF\xDA"), end = jpeg.rfind("\xFF\xD9");
    std::string scans;
    for (int i = 0; i < repeats; ++i) scans += jpeg.substr(last, end - last);
    return jpeg.substr(0, end) + scans + jpeg.substr(end);
}

TEST_F(ContentTest, APictureIsCheckedByItsHeaderBeforeItIsDecoded) {
    struct Case {
        const char* path;
        std::string bytes;
        std::string expected;  // "" when it loads
    };
    const Case cases[] = {
        {"real.png", Encoded(".png"), ""},
        {"real.jpg", Encoded(".jpg"), ""},
        {"wide.png", PngHeader(100000, 100000),
         "a picture of 100000 × 100000 pixels: a picture is at most 8192 pixels a side and "
         "16777216 pixels in all"},
        {"wide.jpg", JpegHeader(60000, 60000), "a picture of 60000 × 60000 pixels"},
        {"many.png", PngHeader(8192, 4097), "a picture of 8192 × 4097 pixels"},
        {"empty.png", PngHeader(0, 16), "the picture's header gives a size of 0 × 16 pixels"},
        {"cut.png", std::string("\x89PNG\r\n\x1A\n", 8), "damaged PNG file: no IHDR chunk"},
        {"noframe.jpg", std::string("\xFF\xD8\xFF\xD9", 4),
         "damaged JPEG file: no frame header before its image data"},
        {"lying.png", Encoded(".bmp"), "not a PNG or JPEG file"},
        // Cut inside the picture data: the libraries' own words, in our error.
        {"cut.jpg", Encoded(".jpg").substr(0, 200),
         "damaged JPEG file: Premature end of JPEG file"},
        {"cutdata.png", Encoded(".png").substr(0, 50), "damaged PNG file: "},
        {"rescanned.jpg", RepeatedScans(300), "damaged JPEG file: more than 256 scans"},
        {"fewscans.jpg", RepeatedScans(20), ""},
        // A DICOM file named as a PNG: no other decoder is ever asked.
        {"dicom.png", std::string(128, '\0') + "DICM", "not a PNG or JPEG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Write(c.path, c.bytes);
        const std::string problems = AssetProblemsOf(c.path);
        if (c.expected.empty())
            EXPECT_EQ(problems, "");
        else
            EXPECT_THAT(problems, HasSubstr(Shown(c.path) + ": " + c.expected));
    }
}

}  // namespace

// Every kind of PNG and JPEG the content uses reads back as the RGBA it
// holds: grey, colour, with alpha, 16 bits a channel; baseline and
// progressive JPEG.
TEST(PictureReader, EveryKindReadsBackAsItsColours) {
    const cv::Scalar bgr(30, 120, 210);  // RGB 210, 120, 30
    struct Case {
        const char* name;
        cv::Mat picture;
        std::vector<int> parameters;
        std::array<int, 4> rgba;
        int tolerance;  // JPEG is lossy
    };
    cv::Mat deep(6, 10, CV_16UC3, cv::Scalar(30 * 257, 120 * 257, 210 * 257));
    const std::vector<Case> cases{
        {".png", cv::Mat(6, 10, CV_8UC3, bgr), {}, {210, 120, 30, 255}, 0},
        {".png", cv::Mat(6, 10, CV_8UC1, cv::Scalar(77)), {}, {77, 77, 77, 255}, 0},
        {".png",
         cv::Mat(6, 10, CV_8UC4, cv::Scalar(30, 120, 210, 100)),
         {},
         {210, 120, 30, 100},
         0},
        {".png", deep, {}, {210, 120, 30, 255}, 0},
        {".jpg",
         cv::Mat(16, 16, CV_8UC3, bgr),
         {cv::IMWRITE_JPEG_QUALITY, 95},
         {210, 120, 30, 255},
         4},
        {".jpg", cv::Mat(16, 16, CV_8UC1, cv::Scalar(77)), {}, {77, 77, 77, 255}, 2},
        {".jpg",
         cv::Mat(16, 16, CV_8UC3, bgr),
         {cv::IMWRITE_JPEG_PROGRESSIVE, 1},
         {210, 120, 30, 255},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.picture.channels()) +
                     " channels, depth " + std::to_string(c.picture.depth()));
        std::vector<uchar> bytes;
        ASSERT_TRUE(cv::imencode(c.name, c.picture, bytes, c.parameters));
        Image image;
        std::string error;
        ASSERT_TRUE(content::DecodeImage(bytes, image, error)) << error;
        ASSERT_EQ(image.width, c.picture.cols);
        ASSERT_EQ(image.height, c.picture.rows);
        const uint8_t* p = image.at(c.picture.cols / 2, c.picture.rows / 2);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.rgba[size_t(k)], c.tolerance) << k;
    }
}

#include "platform/content/image_file.h"

#include <csetjmp>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared first, and jerror.h (the message
// codes, to tell a picture cut short) comes after it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
// clang-format on

#include "platform/content/picture_header.h"
#include "platform/core/content_limits.h"
#include "platform/core/whole_file.h"

namespace engine::content {

namespace {

// The header's size against the limits, before the decoder allocates for it.
bool SizeAllowed(const PictureHeader& h, std::string& error) {
    // Widened before multiplying: 70000 × 70000 is 4,900,000,000, more than 32 bits hold.
    const uint64_t pixels = uint64_t(h.width) * h.height;
    if (h.width == 0 || h.height == 0)
        return error = "the picture's header gives a size of " + std::to_string(h.width) + " × " +
                       std::to_string(h.height) + " pixels",
               false;
    if (h.width > limits::MAX_PICTURE_SIDE || h.height > limits::MAX_PICTURE_SIDE ||
        pixels > limits::MAX_PICTURE_PIXELS)
        return error = "a picture of " + std::to_string(h.width) + " × " +
                       std::to_string(h.height) + " pixels: a picture is at most " +
                       std::to_string(limits::MAX_PICTURE_SIDE) + " pixels a side and " +
                       std::to_string(limits::MAX_PICTURE_PIXELS) + " pixels in all",
               false;
    return true;
}

// The libraries report faults through callbacks that must not return: both
// jump back to the read with the library's message kept here, so that nothing
// of theirs is printed and the message becomes the reason of our error.
struct Failure {
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 200] = "";
};

// ----- PNG (libpng)

struct PngInput {
    const uint8_t* at;
    size_t left;
};

void PngFail(png_structp png, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    std::longjmp(f->jump, 1);
}

// Warnings (a damaged ancillary chunk, an odd colour profile) leave the picture
// readable: they are not printed.
void PngWarn(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > in->left) png_error(png, "the file ends inside its picture data");
    std::memcpy(out, in->at, length);
    in->at += length;
    in->left -= length;
}

// Decodes into `rows` (the header's size, checked, each row width x 4 bytes);
// false with the library's message in `f`. Everything is allocated before the
// jump point and no object with a destructor lives in this frame, so the
// library's jump out of it skips and forgets nothing.
bool DecodePng(std::span<const uint8_t> bytes, const PictureHeader& header, uint8_t** rows,
               Failure& f) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &f, PngFail, PngWarn);
    if (!png) return std::snprintf(f.message, sizeof f.message, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    if (setjmp(f.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (!info) png_error(png, "out of memory");
    PngInput input{bytes.data(), bytes.size()};
    png_set_read_fn(png, &input, PngRead);
    // The same limits again inside the library, for any picture it is led to.
    png_set_user_limits(png, limits::MAX_PICTURE_SIDE, limits::MAX_PICTURE_SIDE);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != header.width ||
        png_get_image_height(png, info) != header.height)
        png_error(png, "its size differs from its header's");
    // Every kind of PNG as 8-bit RGBA.
    const int type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(header.width) * 4)
        png_error(png, "unsupported pixel layout");
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ----- JPEG (libjpeg)

struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    Failure* failure;
};

void JpegFail(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    std::snprintf(e->failure->message, sizeof e->failure->message, "%s", text);
    std::longjmp(e->failure->jump, 1);
}

// libjpeg reads past a file's end as if the picture went on in grey, with a
// warning only: a picture cut short is refused; other warnings (stray bytes
// between segments) leave it readable and are not printed.
void JpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegFail(cinfo);
}

// As DecodePng; `scratch` holds a row of CMYK.
// A progressive JPEG sends its picture in about ten scans, each refining the
// last; a file of thousands (the same scan repeated, which libjpeg only warns
// of) makes every one a pass over the whole picture and holds the reader for
// minutes. Past this many the file is refused.
constexpr int MAX_JPEG_SCANS = 256;

void JpegProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= MAX_JPEG_SCANS) return;
    Failure& f = *reinterpret_cast<JpegErrors*>(cinfo->err)->failure;
    std::snprintf(f.message, sizeof f.message, "more than %d scans", MAX_JPEG_SCANS);
    std::longjmp(f.jump, 1);
}

bool DecodeJpeg(std::span<const uint8_t> bytes, const PictureHeader& header, uint8_t** rows,
                uint8_t* scratch, Failure& f) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegMessage;
    errors.failure = &f;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = JpegProgress;
    if (setjmp(f.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width != header.width || cinfo.image_height != header.height) {
        std::snprintf(f.message, sizeof f.message, "its size differs from its header's");
        std::longjmp(f.jump, 1);
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const uint32_t y = cinfo.output_scanline;
        uint8_t* target = cmyk ? scratch : rows[y];
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (!cmyk) continue;
        // Adobe's CMYK JPEGs, the ones in use, store the inks inverted.
        uint8_t* p = rows[y];
        for (uint32_t x = 0; x < header.width; ++x, p += 4) {
            const uint8_t* c = scratch + x * 4;
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(c[k] * c[3] / 255);
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool ReadImageFile(const std::filesystem::path& path, Image& out, std::string& error) {
    std::string bytes;
    if (!ReadTextFile(path, bytes, error)) return false;
    return DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), out,
                       error);
}

bool DecodeImage(std::span<const uint8_t> bytes, Image& out, std::string& error) {
    PictureHeader header;
    if (!ReadPictureHeader(bytes, header, error) || !SizeAllowed(header, error)) return false;
    Failure failure;
    Image picture(int(header.width), int(header.height));
    std::vector<uint8_t*> rows(header.height);
    for (uint32_t y = 0; y < header.height; ++y) rows[y] = picture.at(0, int(y));
    std::vector<uint8_t> scratch;
    const bool png = header.kind == PictureHeader::Kind::Png;
    if (!png) scratch.resize(size_t(header.width) * 4);
    if (!(png ? DecodePng(bytes, header, rows.data(), failure)
              : DecodeJpeg(bytes, header, rows.data(), scratch.data(), failure)))
        return error = std::string(png ? "damaged PNG file: " : "damaged JPEG file: ") +
                       failure.message,
               false;
    out = std::move(picture);
    return true;
}

}  // namespace engine::content

/*
 * Turns decoded frames into RGBA pictures or 4:2:0 planes. Every RGBA request goes through Scale,
 * while ToPlanes calls it only for frames that are neither NV12 nor planar 4:2:0. Scale keeps a
 * context and a destination frame in the Scaler it is given, so a run of like frames pays for the
 * setup once. The results are then copied row by row into the caller's picture, whose storage is
 * reused while its shape fits. Each Scaler holds one result at a time: the next conversion through
 * it overwrites the last.
 */
#include "platform/media/ffmpeg/frame_conversion.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/media/ffmpeg/ffmpeg_support.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace engine::ffmpeg {

namespace {

// Anything not marked BT.709, an unspecified matrix included, is treated as BT.601.
ColourMatrix MatrixOf(const AVFrame& frame) {
    return frame.colorspace == AVCOL_SPC_BT709 ? ColourMatrix::Bt709 : ColourMatrix::Bt601;
}

// The YUVJ formats mean full range by themselves, even when color_range is left unset. A frame
// with neither mark counts as limited range.
bool FullRangeOf(const AVFrame& frame) {
    return frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P ||
           frame.format == AV_PIX_FMT_YUVJ422P || frame.format == AV_PIX_FMT_YUVJ444P;
}

// Rows `stride` bytes apart into a packed plane.
void CopyPlane(const uint8_t* rows, int stride, int width, int height, int channels, Plane& plane) {
    if (plane.width != width || plane.height != height || plane.channels != channels)
        plane = Plane(width, height, channels);
    // The bytes that carry pixels; the stride may be larger. With width 3, 2 channels and a stride
    // of 32, each row copies 6 bytes and row 2 is read from byte 64.
    const size_t row = size_t(width) * size_t(channels);
    for (int y = 0; y < height; ++y) std::memcpy(plane.at(0, y), rows + ptrdiff_t(y) * stride, row);
}

}  // namespace

FrameConversion::~FrameConversion() {
    Release();
}

void FrameConversion::Release() {
    Free(_rgba);
    Free(_planar);
}

void FrameConversion::Free(Scaler& s) {
    sws_freeContext(s.sws);
    // sws_freeContext leaves the pointer as it was, unlike av_frame_free, so it is cleared by
    // hand; a second Free then does nothing harmful.
    s.sws = nullptr;
    av_frame_free(&s.into);
    std::fill(std::begin(s.kind), std::end(s.kind), 0);
    // No real pixel format is -1, so the cleared key matches no frame.
    s.kind[2] = -1;
}

std::string FrameConversion::Scale(const AVFrame& frame, int format, Scaler& s) {
    const ColourMatrix matrix = MatrixOf(frame);
    const bool full = FullRangeOf(frame);
    // The key that decides whether the context can be reused. The target format is not part of it,
    // so a Scaler must keep to one: _rgba to RGBA, _planar to YUV420P.
    const int wanted[5] = {frame.width, frame.height, frame.format, int(matrix), int(full)};
    if (!s.sws || !std::equal(std::begin(wanted), std::end(wanted), std::begin(s.kind))) {
        sws_freeContext(s.sws);
        // Sliced over threads of its own: converting is a third of the work.
        s.sws = sws_alloc_context();
        if (s.sws) {
            av_opt_set_int(s.sws, "srcw", frame.width, 0);
            av_opt_set_int(s.sws, "srch", frame.height, 0);
            av_opt_set_int(s.sws, "src_format", frame.format, 0);
            // The target has the source's size: only the pixel format changes, with chroma
            // resampled where its layout differs.
            av_opt_set_int(s.sws, "dstw", frame.width, 0);
            av_opt_set_int(s.sws, "dsth", frame.height, 0);
            av_opt_set_int(s.sws, "dst_format", format, 0);
            av_opt_set_int(s.sws, "sws_flags", SWS_BILINEAR, 0);
            av_opt_set_int(s.sws, "threads", 0, 0);  // as many as the machine has
            if (sws_init_context(s.sws, nullptr, nullptr) < 0) {
                sws_freeContext(s.sws);
                // With the pointer null, the next call tries again whatever key is still stored.
                s.sws = nullptr;
            }
        }
        if (!s.sws) {
            const char* name = av_get_pix_fmt_name(AVPixelFormat(frame.format));
            return std::string("cannot convert pictures of the pixel format ") +
                   (name ? name : "unknown");
        }
        // The matrix and range the stream reports, as the planes carry them
        // (planes to planes keep the range; the call says so by returning -1).
        const int* table =
            sws_getCoefficients(matrix == ColourMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
        const bool toRgb = format == AV_PIX_FMT_RGBA;
        // Source and target share one coefficient table. RGBA is written full range, planes in the
        // source's range. Brightness 0 and contrast and saturation of 1 << 16 (1.0 in 16.16 fixed
        // point) leave the picture unadjusted.
        sws_setColorspaceDetails(s.sws, table, full, table, toRgb ? 1 : full, 0, 1 << 16, 1 << 16);
        std::copy(std::begin(wanted), std::end(wanted), std::begin(s.kind));
    }
    // Into a frame of FFmpeg's own, padded as its vector code needs (it writes
    // past the end of a row).
    if (!s.into && !(s.into = av_frame_alloc())) return "out of memory";
    if (s.into->width != frame.width || s.into->height != frame.height ||
        s.into->format != format) {
        // Unreferencing also resets the frame's fields, so format and size are set after it, and
        // before av_frame_get_buffer, which works out the allocation from them.
        av_frame_unref(s.into);
        s.into->format = format;
        s.into->width = frame.width;
        s.into->height = frame.height;
        const int r = av_frame_get_buffer(s.into, 0);
        if (r < 0) return "out of memory (" + ErrorText(r) + ")";
    }
    const int r = sws_scale_frame(s.sws, s.into, &frame);
    if (r < 0) return "cannot convert a picture (" + ErrorText(r) + ")";
    return "";
}

std::string FrameConversion::ToRgba(const AVFrame& frame, Image& picture) {
    // On an error the caller's picture has not been touched yet.
    if (std::string error = Scale(frame, AV_PIX_FMT_RGBA, _rgba); !error.empty()) return error;
    if (picture.width != frame.width || picture.height != frame.height)
        picture = Image(frame.width, frame.height);
    // Four bytes a pixel, packed. The converted frame's rows may be padded, so they are copied one
    // at a time and not as a block.
    const size_t row = size_t(frame.width) * 4;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(picture.at(0, y), _rgba.into->data[0] + ptrdiff_t(y) * _rgba.into->linesize[0],
                    row);
    return "";
}

std::string FrameConversion::ToPlanes(const AVFrame& frame, PlanarImage& picture) {
    const bool nv12 = frame.format == AV_PIX_FMT_NV12;
    const AVFrame* from = &frame;
    // These three formats are 8-bit 4:2:0 already and need no resampling; YUVJ420P differs from
    // YUV420P only in its range, which fullRange carries.
    if (!nv12 && frame.format != AV_PIX_FMT_YUV420P && frame.format != AV_PIX_FMT_YUVJ420P) {
        if (std::string error = Scale(frame, AV_PIX_FMT_YUV420P, _planar); !error.empty())
            return error;
        from = _planar.into;
    }
    picture.width = frame.width;
    picture.height = frame.height;
    picture.layout = nv12 ? PlaneLayout::Nv12 : PlaneLayout::I420;
    // Matrix and range are read from the source frame even after a conversion, since Scale keeps
    // both.
    picture.matrix = MatrixOf(frame);
    picture.fullRange = FullRangeOf(frame);
    const int cw = PlanarImage::ChromaSize(frame.width), ch = PlanarImage::ChromaSize(frame.height);
    CopyPlane(from->data[0], from->linesize[0], frame.width, frame.height, 1, picture.luma);
    if (nv12) {
        CopyPlane(from->data[1], from->linesize[1], cw, ch, 2, picture.chroma1);
        // NV12 interleaves both chroma channels in one plane, so the second is emptied; otherwise
        // a reused picture could keep one from an earlier I420 frame.
        picture.chroma2 = Plane();
    } else {
        CopyPlane(from->data[1], from->linesize[1], cw, ch, 1, picture.chroma1);
        CopyPlane(from->data[2], from->linesize[2], cw, ch, 1, picture.chroma2);
    }
    return "";
}

}  // namespace engine::ffmpeg

#pragma once
// Pictures from PNG and JPEG files (through OpenCV's image codecs), as the
// engine's RGBA images. The size in the file's header is checked against
// limits::MAX_PICTURE_SIDE and MAX_PICTURE_PIXELS before anything is decoded;
// files of any other format are refused, whatever their name.
#include <filesystem>
#include <string>

#include "platform/render/image.h"

namespace engine::content {

// False with `error` set when the file cannot be read or decoded.
bool ReadImageFile(const std::filesystem::path& path, Image& out, std::string& error);

}  // namespace engine::content

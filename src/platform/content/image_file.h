#pragma once
// Pictures from PNG and JPEG files (through libpng and libjpeg), as the
// engine's RGBA images: the one reader of pictures for textures, the image
// tracker's targets and photos, camera stills and the content tools. The size
// in the file's header is checked against limits::MAX_PICTURE_SIDE and
// MAX_PICTURE_PIXELS before anything is decoded; files of any other format are
// refused, whatever their name. The libraries' own messages become the reason
// of the error (nothing of theirs is printed).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/render/image.h"

namespace engine::content {

// False with `error` set (the reason, without the file's name) when the file
// cannot be read or decoded.
bool ReadImageFile(const std::filesystem::path& path, Image& out, std::string& error);
// The same for a file's bytes already in memory.
bool DecodeImage(std::span<const uint8_t> bytes, Image& out, std::string& error);

}  // namespace engine::content

// Writing camera files (the layout is described in camera/CameraFile.h).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "camera/CameraFile.h"

namespace fx::tools {

// The file's bytes: five zero header words, the frame count, the frames.
std::vector<unsigned char> EncodeCameraFile(std::span<const CameraFrame> frames);

// Writes the file whole or not at all (WriteWholeFile); false when it cannot
// be written completely.
bool WriteCameraFile(const std::string& fileName, std::span<const CameraFrame> frames);

}  // namespace fx::tools

#include "PngFile.h"

#include <libdeflate.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// The zlib step of the PNG writer, through libdeflate, at level 1, and every
// row filtered as "Up" (the difference to the row above). Measured on a demo
// frame (CPU time): about 4 ms and 107 kB, where stb's own zlib at level 2
// with its per-row filter choice took about 24 ms; libdeflate with the filter
// choice about 10 ms (110 kB), level 2 about 5 ms (99 kB).
constexpr int kDeflateLevel = 1;
constexpr int kUpFilter = 2;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// stb_image_write's hook: returns a malloc'ed zlib stream of `data` (stb frees
// it), or null when memory runs out. One compressor per writing thread.
unsigned char* DeflateForPng(const unsigned char* data, int length, int* outLength, int /*quality*/) {
    thread_local const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kDeflateLevel));
    if (compressor == nullptr) return nullptr;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), static_cast<std::size_t>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (out == nullptr) return nullptr;
    const std::size_t written =
        libdeflate_zlib_compress(compressor.get(), data, static_cast<std::size_t>(length), out, bound);
    *outLength = static_cast<int>(written);
    return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS DeflateForPng
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "common/OutputFile.h"

namespace {

// Set once, before any writer thread starts.
[[maybe_unused]] const bool kFilterChosen = [] {
    stbi_write_force_png_filter = kUpFilter;
    return true;
}();

}  // namespace

namespace fxhost {

void WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    // The picture's alpha is always opaque; RGB files are a quarter smaller.
    thread_local std::vector<std::uint8_t> rgb;
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    WholeFileTarget target{path};
    if (stbi_write_png_to_func(&WholeFileTarget::Write, &target, width, height, 3, rgb.data(), width * 3) == 0 ||
        !target.written)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace fxhost

// Camera files of any content through CamReader: loaded at Init, then sampled
// at a few times (before the start, on and between frames, far past the end).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "camera/CamReader.h"
#include "support/RecordingHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input lives in a file only while Init reads it; made afresh each time
    // (rewriting a file in place makes some file systems flush it to disk).
    static const std::string scratch = "/tmp/fuzz_camfile_" + std::to_string(getpid());
    std::FILE* file = std::fopen(scratch.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    fx::test::RecordingHost host;
    host.recording = false;
    fx::CamReader reader;
    reader.SetParameter("SystemHandler", {"", &host});
    reader.SetParameter("File", {scratch, nullptr});
    reader.Init(&host);
    unlink(scratch.c_str());
    for (float time : {-1.3f, 0.0f, 0.02f, 0.37f, 1e3f, 3e9f}) reader.Render(&host, time, 0);
    reader.Close(&host);
    return 0;
}

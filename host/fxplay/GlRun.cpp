/*
 * Runs a timeline on the GL back-end. The outputs are made and their notes printed before any GL
 * setup, so a bad output path fails before anything is drawn. Then a GL context, the back-end and
 * the player are built in that order and the frames are played. The exit code is decided from the
 * back-end's GL errors and message counts.
 */
#include "GlRun.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "host/gl/GlBackend.h"
#include "host/gl/GlContext.h"
#include "host/run/Player.h"

namespace fxhost {

int RunGl(const Timeline& timeline, const EffectCatalog& catalog, const PlayOptions& options) {
    // Where the files go is checked before anything is drawn.
    const std::vector<std::unique_ptr<FrameOutput>> outputs = MakeOutputs(timeline, options);
    for (const std::string& note : OutputNotes(timeline, options)) std::fprintf(stderr, "fxplay: %s\n", note.c_str());
    // Declared before the back-end and the player, so it is destroyed after both.
    GlContext context;
    GlBackend backend(timeline.width, timeline.height, options.fontPath);
    Player player(timeline, catalog, backend);
    for (const auto& output : outputs) player.AddOutput(*output);
    player.Play(options.first, options.end, options.FirstDrawn(timeline));
    // Flushed before RunStatus, so the messages come out before the strict summary.
    backend.Messages().Flush();
    return RunStatus(options.warnings, backend, backend.GlErrors(), options.strict);
}

}  // namespace fxhost

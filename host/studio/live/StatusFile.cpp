/*
 * Builds the studio's status as indented JSON from the session's state, its back-end and the
 * caller's frame figures, and writes it to a file whole. Fields that need a back-end keep the
 * empty defaults set first until an accepted read creates one.
 */
#include "StatusFile.h"

#include <array>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/OutputFile.h"
#include "host/model/SyncRows.h"

namespace fxhost::studio {

std::string StatusJson(const Session& session, const FrameFigures& figures, bool running) {
    const StudioState& state = session.state;
    nlohmann::json json;
    json["running"] = running;
    json["playing"] = figures.playing;
    json["frames"] = state.framesShown;
    json["frame"] = state.frame;
    json["time"] = state.time;
    json["faces"] = nlohmann::json::array();
    json["messages"] = nlohmann::json::array();
    json["camera"] = nullptr;
    json["textures"] = 0;
    json["shapes"] = 0;
    if (const StudioBackend* backend = session.Backend()) {
        const std::vector<std::uint32_t> faces = backend->ShapeFaceCounts();
        json["faces"] = faces;
        json["shapes"] = backend->LiveShapes();
        json["textures"] = backend->LiveTextures();
        for (const ReportedMessage& message : backend->Reported()) json["messages"].push_back(message.Line());
        fx::CameraRecord camera{};
        if (backend->LastDrawnCamera(camera)) {
            // The camera record's bytes are copied into an array of floats of the same size, so it
            // appears as one JSON number per float.
            std::array<float, sizeof camera / sizeof(float)> values{};
            std::memcpy(values.data(), &camera, sizeof camera);
            json["camera"] = values;
        }
    }
    json["errors"] = state.errors;
    json["warnings"] = state.warnings;
    json["dropped"] = state.dropped;
    json["recordings"] = state.recordings;
    json["keyFiles"] = state.keyFiles;
    json["screenshots"] = state.screenshots;
    json["late"] = figures.late;
    json["passed"] = state.passed;
    json["exact"] = state.exact;
    json["picture"] = state.picture;
    json["clock"] = state.clock;
    // musicTime appears only while the music is the clock.
    if (state.hasMusic) json["musicTime"] = state.musicTime;
    json["audio"] = state.audio;
    json["reloads"] = state.reloads;
    json["moduleMs"] = state.moduleMs;
    json["frameMs"] = figures.frameMs;
    json["frameMsMean"] = figures.frameMsMean;
    // Counts of the document's unsaved value edits and track edits.
    json["edits"] = session.Document().Edits().size();
    json["trackEdits"] = session.Document().TrackEdits().size();
    json["notice"] = state.notice;
    json["watched"] = session.WatchedFiles();
    json["sync"] = state.sync;
    json["syncKeys"] = state.syncKeys;
    json["syncLog"] = state.syncLog;
    // What the live instances report for each parameter the editor may drive.
    json["syncValues"] = nlohmann::json::object();
    // Sync track names that SplitSyncTrackName cannot split into an id and a key are left out.
    for (const std::string& name : state.syncTracks)
        if (const std::optional<ParameterName> parameter = SplitSyncTrackName(name))
            json["syncValues"][name] = session.Value(parameter->id, parameter->key);
    // Invalid UTF-8 from a message becomes U+FFFD rather than an exception.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// True when WriteWholeFile succeeds.
bool WriteStatus(const std::string& path, const std::string& json) {
    return WriteWholeFile(path, json.data(), json.size());
}

}  // namespace fxhost::studio

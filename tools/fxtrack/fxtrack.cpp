// fxtrack: a timeline's tracks to and from the file a sync editor saves.
//
//   fxtrack export TIMELINE.toml OUT.rocket [--round]   the tracks as the editor's keys
//   fxtrack import IN.rocket TIMELINE.toml              the editor's keys as the [[track]]s
//
// Rows are beats × rows_per_beat at the timeline's bpm (host/model/SyncRows.h).
// Exit status: 0 done, 1 a file that cannot be read or used, 2 a bad command line.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "common/CommandLine.h"
#include "common/OutputFile.h"
#include "host/model/RocketFile.h"
#include "host/model/SyncRows.h"
#include "host/model/Timeline.h"
#include "host/model/TimelineEdits.h"
#include "plugin/EffectDescriptor.h"

namespace {

using namespace fxhost;

constexpr int kFailed = 1;

// Built on first use and shared by every parse in this run.
const EffectCatalog& ModuleCatalog() {
    static const EffectCatalog catalog(&GetNumberOfEffects, &GetEffect);
    return catalog;
}

// The timeline of `text` (the file `path`), with a bpm: the editor's rows are beats.
Timeline TimelineWithBeats(const std::string& text, const std::string& path) {
    Timeline timeline = ParseTimeline(text, path, ModuleCatalog());
    // Written as !(bpm > 0) so that a NaN bpm is refused as well as zero or a negative one.
    if (!(timeline.bpm > 0))
        throw TimelineError(path + ": no bpm in [timeline]: a sync editor's rows are beats (rows_per_beat of them)");
    return timeline;
}

int Export(const std::string& timelinePath, const std::string& outPath, bool round) {
    const Timeline timeline = TimelineWithBeats(ReadTimelineText(timelinePath), timelinePath);
    RocketDocument document;
    // Rows cover the timeline's end row at least; the loop below raises this when a track's last
    // key lies further.
    document.rows = static_cast<std::uint32_t>(RowAt(timeline, timeline.end)) + 1;
    std::size_t keys = 0;
    for (const Track& track : timeline.tracks) {
        const TrackRows rows = RowsOfTrack(track, timeline, round);
        const std::string where = timelinePath + ":" + std::to_string(rows.refusal ? rows.refusal->line : track.line);
        // A track whose refusal can never fit (for example a text track) is only warned about and
        // left out; any other refusal throws, ending the whole export with status 1 through main's
        // catch, before anything is written.
        if (rows.refusal && rows.neverFits) {
            std::fprintf(stderr, "fxtrack: %s: warning: %s: left out\n", where.c_str(), rows.refusal->text.c_str());
            continue;
        }
        if (rows.refusal) throw TimelineError(where + ": " + rows.refusal->text);
        // Notes about keys moved to the nearest row, printed one per key with its timeline line.
        for (const RowNote& note : rows.rounded)
            std::fprintf(stderr, "fxtrack: %s:%d: %s\n", timelinePath.c_str(), note.line, note.text.c_str());
        RocketTrack written;
        written.name = SyncTrackName(track.id, track.key);
        written.keys = rows.keys;
        keys += rows.keys.size();
        // Raised so the row of the track's last key lies inside the document.
        if (!rows.keys.empty()) document.rows = std::max(document.rows, rows.keys.back().row + 1);
        document.tracks.push_back(std::move(written));
    }
    const std::string text = RocketFileText(document);
    if (!WriteWholeFile(outPath, text.data(), text.size())) {
        std::fprintf(stderr, "fxtrack: can't write %s\n", outPath.c_str());
        return kFailed;
    }
    std::printf("%s: %zu tracks, %zu keys; %d rows a beat at %g beats a minute\n", outPath.c_str(),
                document.tracks.size(), keys, timeline.rowsPerBeat, timeline.bpm);
    return 0;
}

int Import(const std::string& inPath, const std::string& timelinePath) {
    // Read once: the edits apply to the very text the tracks were checked against.
    const std::string original = ReadTimelineText(timelinePath);
    const Timeline timeline = TimelineWithBeats(original, timelinePath);
    const std::vector<Track> tracks = RocketTracks(ReadRocketFile(inPath), inPath, timeline, ModuleCatalog());
    // Pointers into `tracks`, which is not changed after this, so they stay valid through
    // ApplyEdits.
    std::vector<const Track*> written;
    std::size_t keys = 0;
    for (const Track& track : tracks) {
        written.push_back(&track);
        keys += track.keys.size();
    }
    // The edited text is built from the same `original` the tracks were checked against; the empty
    // argument passes no other edits.
    const std::string text = ApplyEdits(original, timelinePath, {}, written);
    // The timeline written must read back, or the file stays as it was.
    ParseTimeline(text, timelinePath, ModuleCatalog());
    if (!WriteWholeFile(timelinePath, text.data(), text.size())) {
        std::fprintf(stderr, "fxtrack: can't write %s\n", timelinePath.c_str());
        return kFailed;
    }
    std::printf("%s: %zu tracks, %zu keys written in beats\n", timelinePath.c_str(), tracks.size(), keys);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Converts a timeline's tracks to and from a sync editor's file (.rocket, XML)."};
    app.require_subcommand(1);

    CLI::App* exporter = app.add_subcommand(
        "export", "Write the timeline's tracks as a sync editor's file: numbers and true / false on rows (beats "
                  "× rows_per_beat); text tracks and bezier keys are left out, and said");
    std::string timelinePath, rocketPath;
    bool round = false;
    exporter->add_option("TIMELINE", timelinePath, "Timeline file (.toml), with a bpm")->required();
    exporter->add_option("OUT", rocketPath, "Sync editor's file to write (.rocket)")->required();
    exporter->add_flag("--round", round, "Move keys that lie between rows to the nearest row (said, each) "
                                         "instead of refusing them");

    CLI::App* importer = app.add_subcommand(
        "import", "Write a sync editor's tracks into the timeline's [[track]]s, in beats; the rest of the file "
                  "stays as it is");
    importer->add_option("IN", rocketPath, "Sync editor's file (.rocket)")->required();
    importer->add_option("TIMELINE", timelinePath, "Timeline file (.toml) to write into, with a bpm")->required();

    // A status here means parsing already ended the run, so neither command runs.
    if (const std::optional<int> status = fxhost::ParseCommandLine(app, argc, argv)) return *status;
    try {
        // Since exactly one subcommand is required, not export means import; both store into the
        // same path variables.
        return exporter->parsed() ? Export(timelinePath, rocketPath, round) : Import(rocketPath, timelinePath);
    } catch (const std::exception& error) {
        // Timeline, rocket and parse errors all end here with status 1.
        std::fprintf(stderr, "fxtrack: %s\n", error.what());
        return kFailed;
    }
}

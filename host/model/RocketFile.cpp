/*
 * Reads, writes and applies a sync editor's XML track file. ReadRocketFile checks the path and
 * size before handing the whole text to ParseRocketFile, and RocketFileText writes a document back
 * in the editor's layout. RocketTracks matches each keyed track by name against the timeline's
 * sync targets and converts its rows to a Track. AddTrackFileTracks does this for the file a
 * timeline names and appends only tracks of parameters the timeline does not already drive.
 */
#include "RocketFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ParameterRules.h"
#include "Text.h"
#include "ValueChecks.h"
#include "common/ShortestNumber.h"

namespace fxhost {
namespace {

// `text` as an XML attribute value, in double quotes.
std::string Attribute(const std::string& text) {
    // Newline and tab become character references so that XML attribute normalisation does not
    // turn them into spaces; '\'' needs none inside double quotes.
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '&': quoted += "&amp;"; break;
        case '<': quoted += "&lt;"; break;
        case '>': quoted += "&gt;"; break;
        case '"': quoted += "&quot;"; break;
        case '\n': quoted += "&#10;"; break;
        case '\t': quoted += "&#9;"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

std::string Where(const std::string& source, int line) { return source + ":" + std::to_string(line) + ": "; }

}  // namespace

RocketDocument ReadRocketFile(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    // A failed file_size, a path that is not a regular file and a stream that did not open all
    // give the same refusal.
    if (error || !std::filesystem::is_regular_file(path, error) || !file)
        throw TimelineError(path + ": cannot open the sync editor's file");
    // The size is checked before the content is read, so an oversized file is refused without
    // being loaded.
    if (size > kMaxRocketFileSize)
        throw TimelineError(path + Printf(": %llu bytes is too large for a sync editor's file (at most %llu)",
                                          static_cast<unsigned long long>(size),
                                          static_cast<unsigned long long>(kMaxRocketFileSize)));
    std::ostringstream text;
    // Copies the whole file unchanged, in binary mode, into one string.
    text << file.rdbuf();
    return ParseRocketFile(text.str(), path);
}

std::string RocketFileText(const RocketDocument& document) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<sync rows=\"" + std::to_string(document.rows) + "\">\n\t<tracks>\n";
    for (const RocketTrack& track : document.tracks) {
        text += "\t\t<track name=" + Attribute(track.name);
        // A track without keys is still written, self-closed, so every name the document holds
        // survives a save.
        if (track.keys.empty()) {
            text += "/>\n";
            continue;
        }
        text += ">\n";
        for (const RowKey& key : track.keys)
            text += "\t\t\t<key row=\"" + std::to_string(key.row) + "\" value=\"" + fxcommon::ShortestText(key.value) +
                    "\" interpolation=\"" + std::to_string(key.code) + "\"/>\n";
        text += "\t\t</track>\n";
    }
    // Bookmarks are written empty, as the document does not carry them.
    return text + "\t</tracks>\n\t<bookmarks/>\n</sync>\n";
}

std::vector<Track> RocketTracks(const RocketDocument& document, const std::string& source, const Timeline& timeline,
                                const EffectCatalog& catalog) {
    const std::vector<SyncTarget> targets = SyncTargets(timeline, catalog);
    std::vector<std::string> names;
    // The target names feed DidYouMean for a track name that matches none.
    for (const SyncTarget& target : targets) names.push_back(target.name);
    std::vector<Track> tracks;
    for (const RocketTrack& track : document.tracks) {
        if (track.keys.empty()) continue;
        const SyncTarget* target = nullptr;
        for (const SyncTarget& candidate : targets)
            if (candidate.name == track.name) target = &candidate;
        // Only when the name splits as ID:KEY, the id is an instance and its effect lists the key
        // does the refusal give WhyNotAnimatable's reason; otherwise a generic refusal with a
        // suggestion follows.
        if (target == nullptr) {
            // A parameter that exists but that no track may drive says why.
            if (const std::optional<ParameterName> name = SplitSyncTrackName(track.name))
                if (const InstanceSpec* instance = timeline.Find(name->id))
                    if (const EffectInfo* info = catalog.Find(Utf8ToCp1252(instance->effect));
                        info != nullptr && info->HasParameter(Utf8ToCp1252(name->key)))
                        throw TimelineError(Where(source, track.line) + WhyNotAnimatable(*info, name->key));
            throw TimelineError(Where(source, track.line) + "track '" + track.name +
                                "' names no parameter of the timeline that a track may drive (ID:KEY)" +
                                DidYouMean(track.name, names));
        }
        std::vector<RowKey> notStepped;
        // TrackOfRows reports keys that do not step on a text or true / false target, and the
        // first of them gives the refusal its line.
        tracks.push_back(TrackOfRows(*target, track.keys, timeline, &notStepped));
        if (!notStepped.empty())
            throw TimelineError(Where(source, notStepped.front().line) + track.name + " holds " +
                                (target->kind == TrackKind::Text ? "texts" : "true / false") +
                                ", which only step: interpolation must be 0");
    }
    return tracks;
}

void AddTrackFileTracks(Timeline& timeline, const EffectCatalog& catalog) {
    // An empty trackFile means the timeline names no file.
    if (timeline.trackFile.empty()) return;
    std::error_code error;
    // Checked before ReadRocketFile so that the refusal names the timeline's line of the tracks
    // key.
    if (!std::filesystem::is_regular_file(timeline.trackFile, error))
        throw TimelineError(Where(timeline.source, timeline.trackFileLine) + "tracks file '" + timeline.trackFile +
                            "' cannot be read");
    const RocketDocument document = ReadRocketFile(timeline.trackFile);
    for (Track& track : RocketTracks(document, timeline.trackFile, timeline, catalog)) {
        bool driven = false;
        // A parameter already driven by a [[track]] keeps that track, and the file's track of it
        // is dropped.
        for (const Track& other : timeline.tracks) driven = driven || (other.id == track.id && other.key == track.key);
        if (driven) continue;  // the timeline's own [[track]] (a studio's save) comes first
        // Warnings about the timeline's tracks name the timeline's lines: the key that names the file.
        track.line = timeline.trackFileLine;
        // Key lines counted lines of the XML file, not of the timeline, so they are cleared.
        for (TrackKey& key : track.keys) key.line = 0;
        timeline.tracks.push_back(std::move(track));
    }
}

}  // namespace fxhost

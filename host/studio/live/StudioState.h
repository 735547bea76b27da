// Everything the studio's window and panel show and change, in one place:
// playback, what is on screen, the files written and the reload refusals. (The
// edits not yet saved are the document's.)
#pragma once

#include <cstddef>
#include <string>
#include <vector>


namespace fxhost::studio {

struct StudioState {
    // Playback.
    bool playing = true;
    bool loop = false;
    bool quit = false;
    // The window.
    bool showPanel = true;
    bool showOverlay = true;
    // The frame on screen: -1 before the first.
    int frame = -1;
    float time = 0;         // seconds
    int framesShown = 0;    // since the studio started
    int passed = 0;         // frames passed (run, not drawn) since the studio started
    int jumps = 0;          // seeks, restarts and reloads so far: the music follows each
    double moduleMs = 0;    // inside the effects' Render for the last frame
    // Whether the frame on screen is byte for byte the frame of a run that
    // drew every frame; `picture` says so ("exact") or why not ("warm-up 2 s").
    bool exact = true;
    std::string picture = "exact";
    // The clock that playback follows: "music" (the position the listener
    // has reached) or "real time" (no music, or it cannot be played).
    std::string clock = "real time";
    std::string audio = "none";   // the audio driver playing the music
    bool hasMusic = false;        // music is loaded and plays as the clock
    double musicTime = 0;         // the play head by the music's clock, timeline seconds (with hasMusic)
    // Files.
    std::string refusal;              // "file:line: reason" while the file on disk is refused
    std::vector<std::string> errors;  // every refusal shown, in order
    std::vector<std::string> recordings;
    std::vector<std::string> keyFiles;  // keyframes made from each recording (fxcam make reads them)
    std::vector<std::string> screenshots;
    std::vector<std::string> warnings;  // "where: warning: text": the timeline's, then edits'
    std::vector<std::string> dropped;   // unsaved edits the last reload could not keep, and why
    std::string notice;               // what the last action did, for the panel
    int reloads = 0;                  // runs restarted from a changed file
    // A sync editor followed (SyncClient): "connected", "waiting" or "off";
    // the keys it holds; the tracks asked of it ("ID:KEY"); the latest
    // kMaxSyncLog lines said about it (connections, messages ignored).
    std::string sync = "off";
    std::size_t syncKeys = 0;
    std::vector<std::string> syncTracks;
    std::vector<std::string> syncLog;
    static constexpr std::size_t kMaxSyncLog = 50;
};

}  // namespace fxhost::studio

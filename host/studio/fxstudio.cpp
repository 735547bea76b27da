// fxstudio: the live studio. Plays a timeline in a window in real time, passes
// the keyboard to the effects, lets values be edited while they play, reloads
// the timeline when it changes on disk, records camera flights and writes
// edited values back into the file.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/CommandLine.h"
#include "host/font/FontAtlas.h"
#include "host/model/Override.h"
#include "host/model/Timeline.h"
#include "host/model/SyncRows.h"
#include "host/model/Text.h"
#include "host/run/ModuleLoader.h"
#include "host/run/WarmUp.h"
#include "host/studio/live/PlaybackClock.h"
#include "host/studio/live/Session.h"
#include "host/studio/live/Soundtrack.h"
#include "host/studio/live/StatusFile.h"
#include "host/studio/live/SyncClient.h"
#include "host/studio/ui/Panel.h"
#include "host/studio/ui/StudioKeys.h"
#include "host/studio/ui/StudioWindow.h"
#include "plugin/Engine.h"

namespace {

using namespace fxhost::studio;

constexpr int kExitError = 1;
constexpr double kFileCheckSeconds = 0.25;    // how often files on disk are looked at
constexpr double kStatusSeconds = 0.1;        // shortest gap between two status writes
constexpr double kIdleWaitSeconds = 0.05;     // event wait while nothing plays
constexpr double kRefreshSeconds = 0.5;       // the window is drawn at least this often

struct Options {
    std::string timelinePath;
    std::string modulePath = fxhost::DefaultModulePath();
    std::string fontPath = fxhost::DefaultFontPath();
    std::string outDir = ".";
    std::string statusPath;
    std::string windowShot;  // the whole window at the last frame, PNG
    std::vector<std::string> edits;  // ID.KEY=VALUE, made as the panel makes them
    double seek = 0;
    bool seekInBeats = false;  // `seek` counts beats at the timeline's bpm, not seconds
    double quitAfter = -1;
    fxhost::WarmUp warmup;
    bool paused = false;
    bool noPanel = false;
    bool noOverlay = false;
    std::string sync;  // [HOST:]PORT of a sync editor to follow; empty: the timeline's, if any
};

// Playback's two clocks: the music when it plays, else real time.
struct Clocks {
    PlaybackClock& realTime;
    Soundtrack& music;

    // The play head at `now`, timeline seconds.
    double PlayHead(double now) const { return music.IsClock() ? music.Time() : realTime.TimeAt(now); }
    // Playing from `time` (a start, a resume, a jump).
    void PlayFrom(double time, double now) {
        realTime.Play(time, now);
        music.Play(time);
    }
};

// A track editor's edit of keys, through the session (one undo step each).
void RunKeyEdit(const PanelAction& action, Session& session) {
    switch (action.kind) {
    case PanelAction::Kind::MoveKeys:
        session.MoveTrackKeys(action.id, action.key, action.indices, action.seconds, action.value);
        break;
    case PanelAction::Kind::DeleteKeys: session.DeleteTrackKeys(action.id, action.key, action.indices); break;
    case PanelAction::Kind::PasteKeys: session.PasteTrackKeys(action.id, action.key, action.keys, action.seconds); break;
    case PanelAction::Kind::ShapeKey:
        if (!action.indices.empty())
            session.ShapeTrackKey(action.id, action.key, action.indices.front(), action.mode, action.outSlope,
                                  action.inSlope);
        break;
    default: break;
    }
}

// The track editor's keys: the edit it asks for, or why there is none.
void RunEditorCommand(Command command, Session& session, Panel& panel) {
    std::vector<PanelAction> edits;
    std::string said;
    switch (command) {
    case Command::DeleteKeys: said = panel.Tracks().DeleteSelected(session, edits); break;
    case Command::CopyKeys: said = panel.Tracks().Copy(session); break;
    case Command::PasteKeys:
    case Command::PasteKeysFree: said = panel.Tracks().Paste(session, command == Command::PasteKeysFree, edits); break;
    default: break;
    }
    if (!said.empty()) session.state.notice = said;
    for (const PanelAction& edit : edits) RunKeyEdit(edit, session);
}

// What a key of the studio does.
void RunCommand(Command command, Session& session, Clocks& clocks, double now, Panel& panel) {
    StudioState& state = session.state;
    switch (command) {
    case Command::PlayPause:
        state.playing = !state.playing;
        if (state.playing) clocks.PlayFrom(state.time, now);
        else clocks.music.Pause();
        break;
    case Command::Step:
        if (!state.playing) session.Advance();
        break;
    case Command::Home: session.Restart(0); break;
    case Command::Restart: session.Restart(state.frame); break;
    case Command::ExactRestart: session.Restart(state.frame, true); break;
    case Command::Loop: state.loop = !state.loop; break;
    case Command::Overlay: state.showOverlay = !state.showOverlay; break;
    case Command::Panel: state.showPanel = !state.showPanel; break;
    case Command::Record: session.ToggleRecording(); break;
    case Command::Screenshot: session.Screenshot(); break;
    case Command::Save: session.Save(); break;
    case Command::Quit: state.quit = true; break;
    case Command::TrackKey:
    case Command::DeleteTrackKey: {
        const Panel::KeyTarget target = panel.TargetOfKeys(session);
        if (target.id.empty()) state.notice = "no value to key: edit or click one first";
        else if (command == Command::TrackKey) session.SetTrackKey(target.id, target.key, target.text);
        else session.RemoveTrackKey(target.id, target.key);
        break;
    }
    case Command::DeleteKeys:
    case Command::CopyKeys:
    case Command::PasteKeys:
    case Command::PasteKeysFree: RunEditorCommand(command, session, panel); break;
    case Command::Undo: session.Undo(); break;
    case Command::Redo: session.Redo(); break;
    }
}

// Keys that a text field being typed in takes for itself (delete, copy,
// paste, undo): the studio leaves them to it.
bool TextFieldKey(Command command) {
    switch (command) {
    case Command::DeleteKeys:
    case Command::CopyKeys:
    case Command::PasteKeys:
    case Command::PasteKeysFree:
    case Command::Undo:
    case Command::Redo: return true;
    default: return false;
    }
}

// While playing, the frame at the play head is shown: the frames before it
// that were not shown are passed. At the end, playback loops or stops. True
// when a frame was drawn; `passed` gets the frames passed to keep up.
bool FollowPlayHead(Session& session, const Clocks& clocks, double now, int& passed) {
    passed = 0;
    const fxhost::Timeline* timeline = session.CurrentTimeline();
    StudioState& state = session.state;
    if (!state.playing || timeline == nullptr || !session.Running()) return false;
    const double playHead = clocks.PlayHead(now);
    if (state.hasMusic) state.musicTime = playHead;
    // Past the last frame's time by a whole frame: the end is reached.
    const int wanted = playHead >= timeline->FrameTime(timeline->FrameCount()) ? timeline->FrameCount()
                                                                                 : session.FrameAt(playHead);
    if (wanted <= state.frame) return false;
    const int before = state.frame, jumps = state.jumps;
    const bool drawn = session.AdvanceTo(wanted);
    if (drawn && state.jumps == jumps) passed = std::max(0, state.frame - before - 1);
    return drawn;
}

// Seconds until the frame after the one on screen is due.
double UntilNextFrame(const Session& session, const Clocks& clocks, double now) {
    const fxhost::Timeline* timeline = session.CurrentTimeline();
    if (timeline == nullptr) return kIdleWaitSeconds;
    return timeline->FrameTime(session.state.frame + 1) - clocks.PlayHead(now);
}

// What the panel asked for, carried out as the keys' commands are.
void RunPanelActions(const std::vector<PanelAction>& actions, Session& session, Clocks& clocks, Panel& panel) {
    for (const PanelAction& action : actions) {
        switch (action.kind) {
        case PanelAction::Kind::Command: RunCommand(action.command, session, clocks, StudioWindow::Now(), panel); break;
        case PanelAction::Kind::Seek: session.Seek(action.frame); break;
        case PanelAction::Kind::Edit: session.Edit(action.id, action.key, action.text); break;
        default: RunKeyEdit(action, session); break;
        }
    }
}

// The picture letterboxed beside the panel, the overlay over it; then what
// the panel asked for.
// Returns whether the panel asked for anything.
bool DrawWindow(StudioWindow& window, Panel& panel, Session& session, Clocks& clocks, double frameMs) {
    window.BeginUi();
    std::vector<PanelAction> actions;
    if (session.state.showPanel) panel.Draw(session, clocks.realTime, clocks.music, actions);
    if (session.state.showOverlay) panel.DrawOverlay(session, clocks.realTime, frameMs);
    const StudioBackend* backend = session.Running() ? session.Backend() : nullptr;
    window.Present(backend != nullptr ? backend->PictureFramebuffer() : 0,
                   backend != nullptr ? static_cast<int>(backend->Width()) : 0,
                   backend != nullptr ? static_cast<int>(backend->Height()) : 0,
                   session.state.showPanel ? kPanelWidth : 0);
    RunPanelActions(actions, session, clocks, panel);
    return !actions.empty();
}

// "ID.KEY=VALUE" through the same call as an edit in the panel.
void ApplyEdit(Session& session, const std::string& assignment) {
    const std::optional<fxhost::Assignment> parsed = fxhost::ParseAssignment(assignment);
    if (!parsed) {
        session.state.notice = "--edit " + assignment + ": expected ID.KEY=VALUE";
        return;
    }
    // Refusals and warnings are said on standard error as fxplay says its own.
    const std::size_t warnings = session.state.warnings.size();
    if (!session.Edit(parsed->name.id, parsed->name.key, parsed->value))
        std::fprintf(stderr, "fxstudio: --edit %s: %s\n", assignment.c_str(), session.state.notice.c_str());
    for (std::size_t i = warnings; i < session.state.warnings.size(); ++i)
        std::fprintf(stderr, "fxstudio: --edit %s: %s\n", assignment.c_str(), session.state.warnings[i].c_str());
}

// The first frame at or after `row`: the first in which a key on that row is in force.
int FrameOfRow(const fxhost::Timeline& timeline, std::uint32_t row) {
    const double time = fxhost::RowSeconds(timeline, row);
    int frame = timeline.FrameAt(time);
    if (static_cast<float>(timeline.FrameTime(frame)) < static_cast<float>(time) && frame + 1 < timeline.FrameCount())
        ++frame;
    return frame;
}

// A sync editor's keys, seeks, pauses and saves, carried out as the studio's
// own edits and commands are; the row played is reported back while playing.
// Returns whether anything happened.
bool FollowEditor(SyncClient& sync, const std::string& address, Session& session, Clocks& clocks, Panel& panel,
                  double now) {
    StudioState& state = session.state;
    const fxhost::Timeline* timeline = session.CurrentTimeline();
    if (timeline == nullptr) return false;
    sync.Follow(address.empty() ? timeline->sync : address, *timeline, session.Catalog());
    SyncUpdate update = sync.Poll(now);
    if (!update.tracks.empty()) {
        std::size_t keys = 0;
        for (const fxhost::Track& track : update.tracks) {
            keys += track.keys.size();
            // The editor has no bezier keys: a track of them is replaced whole, and said.
            const fxhost::Track* replaced = session.FindTrack(track.id, track.key);
            if (replaced == nullptr || track.keys.empty()) continue;
            for (const fxhost::TrackKey& key : replaced->keys)
                if (!fxhost::RowCodeOf(key.interpolation)) {
                    update.said.push_back("sync: the editor's keys of " + fxhost::SyncTrackName(track.id, track.key) +
                                          " replace a track with " + fxhost::InterpolationName(key.interpolation) +
                                          " keys, which the editor cannot hold");
                    break;
                }
        }
        if (!session.ReplaceTracks(update.tracks, fxhost::Printf("sync: the editor's %zu key%s on %zu track%s", keys,
                                                                 keys == 1 ? "" : "s", update.tracks.size(),
                                                                 update.tracks.size() == 1 ? "" : "s")))
            update.said.push_back("sync: the editor's keys not taken: " + state.notice);
    }
    if (update.row) session.Seek(FrameOfRow(*timeline, *update.row));
    if (update.paused && *update.paused == state.playing) RunCommand(Command::PlayPause, session, clocks, now, panel);
    if (update.save) session.Save();
    for (std::string& line : update.said) {
        std::fprintf(stderr, "fxstudio: %s\n", line.c_str());
        state.notice = line;
        if (state.syncLog.size() == StudioState::kMaxSyncLog) state.syncLog.erase(state.syncLog.begin());
        state.syncLog.push_back(std::move(line));
    }
    if (state.playing && state.frame >= 0) {
        const double row = std::floor(fxhost::RowAt(*timeline, timeline->FrameTime(state.frame)) + 1e-6);
        if (row >= 0 && row <= UINT32_MAX) sync.ReportRow(static_cast<std::uint32_t>(row));
    }
    const bool changed = !update.said.empty() || update.row || update.paused || update.save ||
                         !update.tracks.empty() || state.sync != sync.State() || state.syncKeys != sync.KeyCount() ||
                         state.syncTracks.size() != sync.Names().size();
    state.sync = sync.State();
    state.syncKeys = sync.KeyCount();
    if (state.syncTracks.size() != sync.Names().size()) state.syncTracks = sync.Names();
    return changed;
}

int Run(const Options& options) {
    fxhost::ModuleLoader module(options.modulePath);
    // A missing file ends here, as with fxplay; a refused one opens the window.
    if (!std::filesystem::exists(options.timelinePath)) {
        std::fprintf(stderr, "fxstudio: %s: cannot open the timeline file\n", options.timelinePath.c_str());
        return kExitError;
    }
    // A seek in beats needs the timeline's bpm before anything opens, and so
    // does following a sync editor, whose rows are beats (a refused timeline
    // fails the seek but still opens the window for a sync, which says why).
    std::optional<fxhost::Timeline> first;
    if (options.seekInBeats || !options.sync.empty()) {
        try {
            first = fxhost::ReadTimeline(options.timelinePath, module.Catalog());
        } catch (const fxhost::TimelineError&) {
            if (options.seekInBeats) throw;
        }
    }
    double seek = options.seek;
    if (options.seekInBeats) {
        if (!(first->bpm > 0)) {
            std::fprintf(stderr, "fxstudio: --seek %gb: beats need bpm in [timeline] of %s\n", options.seek,
                         options.timelinePath.c_str());
            return fxhost::kBadCommandLine;
        }
        seek = first->BeatTime(options.seek);
    }
    if (!options.sync.empty() && first && !(first->bpm > 0)) {
        std::fprintf(stderr, "fxstudio: --sync: a sync editor's rows are beats: give bpm in [timeline] of %s\n",
                     options.timelinePath.c_str());
        return fxhost::kBadCommandLine;
    }
    StudioWindow window("fxstudio - " + options.timelinePath, 640 + static_cast<int>(kPanelWidth), 560);
    Session session(options.timelinePath, module.Catalog(), options.fontPath, options.outDir);
    session.SetWarmUp(options.warmup);
    StudioState& state = session.state;
    state.showPanel = !options.noPanel;
    state.showOverlay = !options.noOverlay;
    state.playing = !options.paused;
    session.Load(seek);
    for (const std::string& warning : state.warnings) std::fprintf(stderr, "fxstudio: %s\n", warning.c_str());
    for (const std::string& edit : options.edits) ApplyEdit(session, edit);
    if (!state.refusal.empty()) std::fprintf(stderr, "fxstudio: %s\n", state.refusal.c_str());

    Panel panel;
    Soundtrack music;
    if (const std::string said = music.Follow(session.CurrentTimeline(), state); !said.empty())
        std::fprintf(stderr, "fxstudio: %s\n", said.c_str());
    const double fps = session.CurrentTimeline() != nullptr ? session.CurrentTimeline()->fps : 25;
    PlaybackClock realTime(fps);
    Clocks clocks{realTime, music};
    const double started = StudioWindow::Now();
    if (state.playing) clocks.PlayFrom(state.time, started);
    else music.Seek(state.time);
    SyncClient sync;
    int jumps = state.jumps;
    double lastFileCheck = started, lastStatus = -1, frameMs = 0;
    bool changed = true, statusNow = true, shotTaken = false;
    int uiPasses = 2;
    double frameMsTotal = 0;  // over the frames drawn while playing
    int framesTimed = 0;
    double lastPresent = 0;
    const auto writeStatus = [&](bool running) {
        if (options.statusPath.empty()) return;
        FrameFigures figures{realTime.LateFrames(), frameMs, framesTimed > 0 ? frameMsTotal / framesTimed : 0,
                             state.playing};
        WriteStatus(options.statusPath, StatusJson(session, figures, running));
    };
    // After a seek, restart or reload the clocks go on from the frame shown.
    const auto followJumps = [&] {
        if (state.jumps == jumps) return;
        jumps = state.jumps;
        statusNow = true;
        if (state.playing) clocks.PlayFrom(state.time, StudioWindow::Now());
        else music.Seek(state.time);
    };

    while (!state.quit && !window.CloseRequested()) {
        const double wait = state.playing ? UntilNextFrame(session, clocks, StudioWindow::Now()) : kIdleWaitSeconds;
        window.Wait(wait > 0 ? std::min(wait, kIdleWaitSeconds) : 0);
        for (const KeyEvent& key : window.TakeKeys()) {
            changed = true;
            if (IsStudioKey(key.glfwKey, key.mods)) {
                if (key.down)
                    if (const KeyBinding* binding = FindBinding(key.glfwKey, key.mods);
                        binding != nullptr && !(TextFieldKey(binding->command) && window.PanelTakesKeys())) {
                        RunCommand(binding->command, session, clocks, StudioWindow::Now(), panel);
                        statusNow = true;
                    }
                continue;
            }
            const int virtualKey = VirtualKeyOfGlfwKey(key.glfwKey);
            // Releases always pass, so that no key stays down for the effects.
            if (virtualKey != 0 && (!key.down || !window.PanelTakesKeys())) session.HoldKey(virtualKey, key.down);
        }
        followJumps();
        // The effects read keys only while the window has the keyboard and no
        // text is being typed into the panel.
        VorlamSetInputEnabled(window.Focused() && !window.PanelTakesKeys() ? 1 : 0);
        // Releases that happen elsewhere never reach the window.
        if (!window.Focused()) session.ReleaseKeys();

        if (StudioWindow::Now() - lastFileCheck >= kFileCheckSeconds) {
            lastFileCheck = StudioWindow::Now();
            const int reloads = state.reloads;
            const std::size_t errors = state.errors.size();
            session.CheckFiles();
            changed = changed || reloads != state.reloads || errors != state.errors.size();
            if (const fxhost::Timeline* timeline = session.CurrentTimeline()) realTime.SetFps(timeline->fps);
            if (reloads != state.reloads)
                if (const std::string said = music.Follow(session.CurrentTimeline(), state); !said.empty())
                    std::fprintf(stderr, "fxstudio: %s\n", said.c_str());
            followJumps();
        }

        if (FollowEditor(sync, options.sync, session, clocks, panel, StudioWindow::Now())) statusNow = true;
        followJumps();

        const double frameStart = StudioWindow::Now();
        int passed = 0;
        const bool drawn = FollowPlayHead(session, clocks, frameStart, passed);
        followJumps();  // a loop back to the start
        if (!state.playing && music.Playing()) music.Pause();  // the end reached

        // The window is drawn for a new frame, after input (twice: the UI
        // answers a click in the frame after it), and now and then.
        if (window.TakeActivity()) uiPasses = 2;
        if (drawn || uiPasses > 0 || StudioWindow::Now() - lastPresent >= kRefreshSeconds) {
            uiPasses = std::max(0, uiPasses - 1);
            if (DrawWindow(window, panel, session, clocks, frameMs)) statusNow = true;
            lastPresent = StudioWindow::Now();
            followJumps();
        }
        if (drawn) {
            frameMs = (lastPresent - frameStart) * 1e3;
            frameMsTotal += frameMs;
            ++framesTimed;
            realTime.Shown(lastPresent, passed);
            changed = true;
        }

        if (options.quitAfter >= 0 && StudioWindow::Now() - started >= options.quitAfter) {
            if (!options.windowShot.empty() && !shotTaken) {
                window.RequestWindowShot(options.windowShot);  // taken by the next pass, then quit
                shotTaken = true;
                uiPasses = 1;
            } else {
                state.quit = true;
            }
        }
        // Seeks, edits, reloads and steps are written at once; playback at
        // most every kStatusSeconds.
        if (statusNow || (changed && StudioWindow::Now() - lastStatus >= kStatusSeconds)) {
            // While playing, musicTime stays the play head the frame shown was chosen by.
            if (state.hasMusic && !state.playing) state.musicTime = music.Time();
            writeStatus(true);
            lastStatus = StudioWindow::Now();
            changed = statusNow = false;
        }
    }
    writeStatus(false);  // with the shapes and textures the run holds at the end
    music.Pause();
    session.Finish();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"fxstudio: plays a timeline of effects live in a window; edit, fly, record, reload"};
    Options options;
    bool keys = false;
    app.add_option("timeline", options.timelinePath, "Timeline file (TOML)");
    app.add_flag("--keys", keys, "Print the studio's keys as a Markdown table and exit");
    app.add_option("--module", options.modulePath, "Path of the effects module")->capture_default_str();
    app.add_option("--font", options.fontPath, "TrueType font for text")->capture_default_str();
    std::string seek;
    app.add_option("--seek", seek,
                   "Start at this time: seconds, or beats at the timeline's bpm with a b (16b) (the frames before "
                   "the warm-up passed)")
        ->check(CLI::Validator(
            [](std::string& text) {
                std::string number = text;
                if (!number.empty() && number.back() == 'b') number.pop_back();
                return fxhost::NonNegative()(number);
            },
            "SECONDS|BEATSb"));
    std::string warmup;
    CLI::Option* warmupOption = app.add_option(
        "--warmup", warmup,
        "Seconds drawn before the frame that a seek, restart or reload reaches (default 2; all: every frame, "
        "exact); the frames before are passed: every effect call made, nothing drawn");
    app.add_flag("--paused", options.paused, "Start paused");
    CLI::Option* quitAfterOption = app.add_option("--quit-after", options.quitAfter, "Close after this many seconds")
                                       ->check(fxhost::NonNegative());
    app.add_option("--status", options.statusPath, "Write the studio's status as JSON to FILE (while running and at the end)");
    app.add_option("--out", options.outDir, "Folder of screenshots (F12) and recorded flights (F9)")->capture_default_str();
    app.add_option("--edit", options.edits, "Edit a value at the start, as the panel does: ID.KEY=VALUE (repeatable)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return fxhost::ParseAssignment(text) ? std::string() : text + ": expected ID.KEY=VALUE";
            },
            "ID.KEY=VALUE"));
    app.add_option("--window-shot", options.windowShot, "With --quit-after: save the whole window as PNG before closing")
        ->check(fxhost::PngName())
        ->needs(quitAfterOption);
    app.add_flag("--no-panel", options.noPanel, "Start with the panel hidden (F2 shows it)");
    app.add_flag("--no-overlay", options.noOverlay, "Start with the overlay hidden (F1 shows it)");
    app.add_option("--sync", options.sync,
                   "Follow the sync editor at [HOST:]PORT (host 127.0.0.1 when left out; the editor's port is "
                   "usually 1338); without it, the timeline's [timeline] sync")
        ->check(CLI::Validator(
            [](std::string& text) {
                return fxhost::ParseSyncAddress(text, true) ? std::string()
                                                            : text + ": expected [HOST:]PORT, a port from 1 to 65535";
            },
            "[HOST:]PORT"));
    app.footer("Keys:\n" + KeyTableMarkdown());
    if (const std::optional<int> status = fxhost::ParseCommandLine(app, argc, argv)) return *status;
    if (keys) {
        std::fputs(KeyTableMarkdown().c_str(), stdout);
        return 0;
    }
    if (warmupOption->count() > 0) {
        try {
            options.warmup = fxhost::WarmUp::Parse(warmup);
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "fxstudio: --warmup: %s\n", error.what());
            return fxhost::kBadCommandLine;
        }
    }
    if (!seek.empty()) {
        options.seekInBeats = seek.back() == 'b';
        options.seek = std::strtod(seek.c_str(), nullptr);  // checked above; strtod stops at the b
    }
    if (options.timelinePath.empty()) {
        std::fprintf(stderr, "fxstudio: no timeline given\n%s", app.help().c_str());
        return fxhost::kBadCommandLine;
    }
    try {
        return Run(options);
    } catch (const WindowError& error) {
        std::fprintf(stderr, "fxstudio: %s\n", error.what());
        return kExitError;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fxstudio: %s\n", error.what());
        return kExitError;
    }
}

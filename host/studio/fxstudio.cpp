// fxstudio: the live studio. Plays a timeline in a window in real time, passes
// the keyboard to the effects, lets values be edited while they play, reloads
// the timeline when it changes on disk, records camera flights and writes
// edited values back into the file.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/font/FontAtlas.h"
#include "host/model/Override.h"
#include "host/run/ModuleLoader.h"
#include "host/studio/live/MusicPlayer.h"
#include "host/studio/live/PlaybackClock.h"
#include "host/studio/live/Session.h"
#include "host/studio/live/StatusFile.h"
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
    double quitAfter = -1;
    bool paused = false;
    bool noPanel = false;
    bool noOverlay = false;
};

// What a key of the studio does.
void RunCommand(Command command, Session& session, PlaybackClock& clock, double now, const Panel& panel) {
    StudioState& state = session.state;
    switch (command) {
    case Command::PlayPause:
        state.playing = !state.playing;
        if (state.playing) clock.Play(now);
        break;
    case Command::Step:
        if (!state.playing) session.Advance();
        break;
    case Command::Home: session.Restart(0); break;
    case Command::Restart: session.Restart(state.frame); break;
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
    }
}

// The music plays while playback does, from the play head: started when
// playback starts or jumps (a seek, a restart, a loop), stopped when it pauses.
void FollowPlayback(MusicPlayer& music, const Session& session, int& lastFrame) {
    const fxhost::Timeline* timeline = session.CurrentTimeline();
    const bool wanted = session.state.playing && timeline != nullptr && !timeline->music.empty();
    const int frame = session.state.frame;
    if (!wanted) {
        music.Stop();
    } else if (!music.Playing() || (frame != lastFrame && frame != lastFrame + 1)) {
        music.Play(timeline->music, session.state.time - timeline->musicOffset);
    }
    lastFrame = frame;
}

// What the panel asked for, carried out as the keys' commands are.
void RunPanelActions(const std::vector<PanelAction>& actions, Session& session, PlaybackClock& clock,
                     const Panel& panel) {
    for (const PanelAction& action : actions) {
        switch (action.kind) {
        case PanelAction::Kind::Command: RunCommand(action.command, session, clock, StudioWindow::Now(), panel); break;
        case PanelAction::Kind::Seek: session.Seek(action.frame); break;
        case PanelAction::Kind::Edit: session.Edit(action.id, action.key, action.text); break;
        }
    }
}

// The picture letterboxed beside the panel, the overlay over it; then what
// the panel asked for.
void DrawWindow(StudioWindow& window, Panel& panel, Session& session, PlaybackClock& clock, double frameMs) {
    window.BeginUi();
    std::vector<PanelAction> actions;
    if (session.state.showPanel) panel.Draw(session, clock, actions);
    if (session.state.showOverlay) panel.DrawOverlay(session, clock, frameMs);
    const StudioBackend* backend = session.Running() ? session.Backend() : nullptr;
    window.Present(backend != nullptr ? backend->PictureFramebuffer() : 0,
                   backend != nullptr ? static_cast<int>(backend->Width()) : 0,
                   backend != nullptr ? static_cast<int>(backend->Height()) : 0,
                   session.state.showPanel ? kPanelWidth : 0);
    RunPanelActions(actions, session, clock, panel);
}

// "ID.KEY=VALUE" through the same call as an edit in the panel.
void ApplyEdit(Session& session, const std::string& assignment) {
    const std::optional<fxhost::Assignment> parsed = fxhost::ParseAssignment(assignment);
    if (!parsed) {
        session.state.notice = "--edit " + assignment + ": expected ID.KEY=VALUE";
        return;
    }
    session.Edit(parsed->name.id, parsed->name.key, parsed->value);
}

int Run(const Options& options) {
    fxhost::ModuleLoader module(options.modulePath);
    // A missing file ends here, as with fxplay; a refused one opens the window.
    if (!std::filesystem::exists(options.timelinePath)) {
        std::fprintf(stderr, "fxstudio: %s: cannot open the timeline file\n", options.timelinePath.c_str());
        return kExitError;
    }
    StudioWindow window("fxstudio - " + options.timelinePath, 640 + static_cast<int>(kPanelWidth), 560);
    Session session(options.timelinePath, module.Catalog(), options.fontPath, options.outDir);
    StudioState& state = session.state;
    state.showPanel = !options.noPanel;
    state.showOverlay = !options.noOverlay;
    state.playing = !options.paused;
    if (session.Load(0) && options.seek > 0) session.Seek(session.FrameAt(options.seek));
    for (const std::string& edit : options.edits) ApplyEdit(session, edit);
    if (!state.refusal.empty()) std::fprintf(stderr, "fxstudio: %s\n", state.refusal.c_str());

    Panel panel;
    MusicPlayer music;
    int musicFrame = -1;  // the frame the music was last in step with
    const double fps = session.CurrentTimeline() != nullptr ? session.CurrentTimeline()->fps : 25;
    PlaybackClock clock(fps);
    const double started = StudioWindow::Now();
    clock.Play(started);
    double lastFileCheck = started, lastStatus = -1, frameMs = 0;
    bool changed = true, shotTaken = false;
    int uiPasses = 2;
    double frameMsTotal = 0;  // over the frames drawn while playing
    int framesTimed = 0;
    double lastPresent = 0;
    const auto writeStatus = [&](bool running) {
        if (options.statusPath.empty()) return;
        FrameFigures figures{clock.LateFrames(), frameMs, framesTimed > 0 ? frameMsTotal / framesTimed : 0,
                             state.playing};
        WriteStatus(options.statusPath, StatusJson(session, figures, running));
    };

    while (!state.quit && !window.CloseRequested()) {
        const double now = StudioWindow::Now();
        const double wait = state.playing ? clock.Wait(now) : kIdleWaitSeconds;
        window.Wait(wait > 0 ? std::min(wait, kIdleWaitSeconds) : 0);
        for (const KeyEvent& key : window.TakeKeys()) {
            changed = true;
            if (IsStudioKey(key.glfwKey, key.mods)) {
                if (key.down)
                    if (const KeyBinding* binding = FindBinding(key.glfwKey, key.mods))
                        RunCommand(binding->command, session, clock, StudioWindow::Now(), panel);
                continue;
            }
            const int virtualKey = VirtualKeyOfGlfwKey(key.glfwKey);
            // Releases always pass, so that no key stays down for the effects.
            if (virtualKey != 0 && (!key.down || !window.PanelTakesKeys())) session.HoldKey(virtualKey, key.down);
        }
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
            if (const fxhost::Timeline* timeline = session.CurrentTimeline()) clock.SetFps(timeline->fps);
        }

        bool drawn = false;
        const double frameStart = StudioWindow::Now();
        if (state.playing && clock.Wait(frameStart) <= 0) drawn = session.Advance();
        FollowPlayback(music, session, musicFrame);

        // The window is drawn for a new frame, after input (twice: the UI
        // answers a click in the frame after it), and now and then.
        if (window.TakeActivity()) uiPasses = 2;
        if (drawn || uiPasses > 0 || StudioWindow::Now() - lastPresent >= kRefreshSeconds) {
            uiPasses = std::max(0, uiPasses - 1);
            DrawWindow(window, panel, session, clock, frameMs);
            lastPresent = StudioWindow::Now();
        }
        if (drawn) {
            frameMs = (lastPresent - frameStart) * 1e3;
            frameMsTotal += frameMs;
            ++framesTimed;
            clock.Shown(lastPresent);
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
        if (changed && StudioWindow::Now() - lastStatus >= kStatusSeconds) {
            writeStatus(true);
            lastStatus = StudioWindow::Now();
            changed = false;
        }
    }
    writeStatus(false);  // with the shapes and textures the run holds at the end
    music.Stop();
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
    app.add_option("--seek", options.seek, "Start at this time, in seconds (earlier frames drawn unseen)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--paused", options.paused, "Start paused");
    app.add_option("--quit-after", options.quitAfter, "Close after this many seconds")->check(CLI::NonNegativeNumber);
    app.add_option("--status", options.statusPath, "Write the studio's status as JSON to FILE (while running and at the end)");
    app.add_option("--out", options.outDir, "Folder of screenshots (F12) and recorded flights (F9)")->capture_default_str();
    app.add_option("--edit", options.edits, "Edit a value at the start, as the panel does: ID.KEY=VALUE (repeatable)");
    app.add_option("--window-shot", options.windowShot, "With --quit-after: save the whole window as PNG before closing");
    app.add_flag("--no-panel", options.noPanel, "Start with the panel hidden (F2 shows it)");
    app.add_flag("--no-overlay", options.noOverlay, "Start with the overlay hidden (F1 shows it)");
    app.footer("Keys:\n" + KeyTableMarkdown());
    CLI11_PARSE(app, argc, argv);
    if (keys) {
        std::fputs(KeyTableMarkdown().c_str(), stdout);
        return 0;
    }
    if (options.timelinePath.empty()) {
        std::fprintf(stderr, "fxstudio: no timeline given\n%s", app.help().c_str());
        return 2;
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

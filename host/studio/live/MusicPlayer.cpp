#include "MusicPlayer.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fxhost::studio {

void MusicPlayer::Play(const std::string& path, double seconds) {
    Stop();
    if (path.empty()) return;
    char from[32], delay[64];
    std::snprintf(from, sizeof from, "%.3f", seconds > 0 ? seconds : 0.0);
    std::snprintf(delay, sizeof delay, "adelay=delays=%.0f:all=1", seconds < 0 ? -seconds * 1000 : 0.0);
    std::vector<const char*> arguments = {"ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet",
                                          "-ss", from, "-af", delay, "-i", path.c_str(), nullptr};
    // Silent and detached from the studio's terminal: messages and keys go nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawnp(&child, "ffplay", &actions, nullptr, const_cast<char* const*>(arguments.data()), environ) == 0)
        child_ = child;
    posix_spawn_file_actions_destroy(&actions);
}

void MusicPlayer::Stop() {
    if (child_ <= 0) return;
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
    child_ = 0;
}

}  // namespace fxhost::studio

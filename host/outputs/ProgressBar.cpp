/*
 * Reports run progress on one stream, chosen once by isatty: a bar redrawn in place with a
 * carriage return on a terminal, a line per tenth of the run elsewhere. FrameOutput calls move the
 * done count through Update, and Finish prints the totals.
 */
#include "ProgressBar.h"

#if defined(_WIN32)
#  include <io.h>
#  define FX_ISATTY _isatty
#  define FX_FILENO _fileno
#else
#  include <unistd.h>
#  define FX_ISATTY isatty
#  define FX_FILENO fileno
#endif

namespace fxhost {
namespace {

constexpr int kBarWidth = 30;  // characters

}  // namespace

// A total of 0 or less becomes 1, so the divisions below never divide by zero.
ProgressBar::ProgressBar(int total, bool enabled, std::FILE* out)
    : total_(total > 0 ? total : 1),
      enabled_(enabled),
      terminal_(FX_ISATTY(FX_FILENO(out)) != 0),
      out_(out),
      start_(Clock::now()),
      lastDraw_(start_) {}

void ProgressBar::Update(int done) {
    done_ = done;
    if (!enabled_) return;
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Example: 30 frames in 2 s give 15 fps, and with 90 in all (90 - 30) / 15 = 4 s left.
    const double fps = seconds > 0 ? done / seconds : 0;
    const double left = fps > 0 ? (total_ - done) / fps : 0;
    if (terminal_) {
        // At most 20 redraws a second, and always the last one.
        if (done < total_ && now - lastDraw_ < std::chrono::milliseconds(50)) return;
        lastDraw_ = now;
        // 15 of 60 done fills 15 * 30 / 60 = 7 characters and shows 25%.
        const int filled = done * kBarWidth / total_;
        char bar[kBarWidth + 1];
        for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
        bar[kBarWidth] = '\0';
        std::fprintf(out_, "\r[%s] %3d%%  %d/%d frames  %6.1f fps  %5.1f s left ", bar,
                     done * 100 / total_, done, total_, fps, left);
        std::fflush(out_);
        return;
    }
    const int tenth = done * 10 / total_;
    // lastTenth_ starts at -1, so the first update prints; after that one line per change of
    // tenth, eleven at most.
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "%3d%%  %d/%d frames  %.1f fps  %.1f s left\n", done * 100 / total_, done,
                 total_, fps, left);
}

void ProgressBar::Finish() {
    // A frame that was begun but not yet counted is counted now.
    if (started_) Update(done_ + 1);
    started_ = false;
    if (!enabled_) return;
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // On a terminal the closing line starts below the bar.
    std::fprintf(out_, "%s%d frames drawn", terminal_ ? "\n" : "", done_);
    if (written_ != done_) std::fprintf(out_, " (%d written)", written_);
    std::fprintf(out_, " in %.2f s, %.1f fps\n", seconds, seconds > 0 ? done_ / seconds : 0.0);
}

}  // namespace fxhost

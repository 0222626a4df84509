/*
 * Redraws one terminal line in place. Update stores the count and draws only when the bar would
 * change; Print wipes the bar, writes its line and draws again; Finish ends drawing.
 */
#include "progress_bar.h"

#include <unistd.h>

namespace vuruz {

ProgressBar::ProgressBar(int total)
    : _total(total > 0 ? total : 1), _enabled(::isatty(STDERR_FILENO) == 1) {}

void ProgressBar::Clear() {
    if (_drawn) std::fputs("\r\033[K", stderr);
    _drawn = false;
}

void ProgressBar::Draw() {
    if (!_enabled) return;
    constexpr int WIDTH = 40;
    const int filled = _done * WIDTH / _total;
    std::string bar(size_t(filled), '#');
    bar.append(size_t(WIDTH - filled), '.');
    std::fprintf(stderr, "\r[%s] %d/%d frames", bar.c_str(), _done, _total);
    std::fflush(stderr);
    _drawn = true;
}

void ProgressBar::Update(int done) {
    // At 900 frames, 22 * 40 / 900 is 0 and 23 * 40 / 900 is 1, so frame 23 fills the first cell.
    const bool redraw =
        _enabled && (done * 40 / _total != _done * 40 / _total || done == _total || !_drawn);
    _done = done;
    if (redraw) Draw();
}

void ProgressBar::Print(const std::string& line) {
    Clear();
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    Draw();
}

void ProgressBar::Finish() {
    Clear();
    _enabled = false;
}

}  // namespace vuruz

#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal.
// Log lines are written through Print, which clears the bar first and draws
// it again after.
#include <cstdio>
#include <string>

namespace vuruz {

class ProgressBar {
  public:
    explicit ProgressBar(int total);
    // A run that ends early (on an error the program then prints) leaves the
    // line empty too.
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    void Update(int done);
    void Print(const std::string& line);
    // Leaves the bar's line empty.
    void Finish();

  private:
    void Clear();
    void Draw();
    int _total, _done = 0;
    bool _enabled, _drawn = false;
};

}  // namespace vuruz

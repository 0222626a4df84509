#pragma once
// Runs the built `vuruz` program as a user would: arguments in, exit code,
// standard output and standard error out, in a fresh temporary folder per test.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vztest {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out, err;
};

class PlayerTest : public ::testing::Test {
  protected:
    fs::path tmp;
    void SetUp() override {
        tmp = fs::temp_directory_path() /
              ("vuruz-player-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(tmp);
        fs::create_directories(tmp);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    // The program sits next to the test program in the build folder.
    static fs::path Player() { return fs::read_symlink("/proc/self/exe").parent_path() / "vuruz"; }
    static std::string Quote(const std::string& s) { return "'" + s + "'"; }
    // `wrapper` runs the program (such as "xvfb-run -a"). The code is the
    // program's own: xvfb-run now and then fails to remove its temporary
    // folder after the program has ended (exit 5), which says nothing of it.
    Outcome Vuruz(const std::string& args, const std::string& wrapper = "") {
        const std::string line = Quote(Player().string()) + " " + args;
        if (wrapper.empty()) return Run(line);
        const fs::path script = tmp / "wrapped.sh", status = tmp / "wrapped.status";
        fs::remove(status);
        Write(script, line + "\necho $? >" + Quote(status.string()) + "\n");
        Outcome r = Run(wrapper + " sh " + Quote(script.string()));
        if (fs::exists(status)) r.code = std::stoi(Slurp(status));
        return r;
    }
    // Any command line (a program and its arguments, quoted as needed).
    Outcome Run(const std::string& line) {
        const fs::path out = tmp / "stdout.txt", err = tmp / "stderr.txt";
        const std::string command =
            line + " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
        Outcome r;
        const int status = std::system(command.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Example() { return std::string(VUZ_SOURCE_DIR) + "/examples/hello"; }
    // A play that stopped because this machine has no GL device.
    static bool WithoutGl(const Outcome& r) {
        return r.code == 3 && r.err.find("no GL device") != std::string::npos;
    }
};

// "line:column" of the first `anchor` in `text`.
inline std::string PlaceOf(const std::string& text, const std::string& anchor) {
    const size_t at = text.find(anchor);
    int line = 1, column = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        text[i] == '\n' ? (++line, column = 1) : ++column;
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace vztest

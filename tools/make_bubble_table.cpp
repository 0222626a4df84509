// Writes the facade's baked bubble burst: 336 records of (timeline frame,
// position) as a C++ source file for Dudera2020Bubble::BubbleExplosionTable.
// The burst recedes along +z as the frames advance (the mean z of a frame
// grows from about 4 to close to 9) while its bubbles stay near 3 from the z
// axis; a few rows are fixed: the first two, the last, the lowest bubble and
// the four that reach the ends of the x and y ranges. Everything else comes
// from a seeded generator (the standard's mt19937 and our own distributions,
// so the file is the same wherever the tool is built).
//
//     make_bubble_table --out src/facade/bubble/bubble_explosion_table.cpp
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Records per frame, from frame 254 to 290; frame 258 has none.
const std::vector<std::pair<int, int>> COUNTS = {
    {254, 2},  {255, 1},  {256, 3},  {257, 4},  {259, 1},  {260, 5},  {261, 8},  {262, 6},
    {263, 3},  {264, 4},  {265, 9},  {266, 8},  {267, 12}, {268, 12}, {269, 11}, {270, 13},
    {271, 16}, {272, 16}, {273, 21}, {274, 21}, {275, 23}, {276, 17}, {277, 21}, {278, 17},
    {279, 19}, {280, 15}, {281, 17}, {282, 7},  {283, 5},  {284, 7},  {285, 2},  {286, 1},
    {287, 1},  {288, 4},  {289, 3},  {290, 1}};

constexpr int FIRST_FRAME = 254, LAST_FRAME = 290;
// The ranges the table spans; only the fixed rows reach their ends.
constexpr float X_MIN = -6.089104f, X_MAX = 5.094003f;
constexpr float Y_MIN = -4.610929f, Y_MAX = 6.907473f;
constexpr float Z_MIN = 1.99689f, Z_MAX = 8.972512f;

struct Row {
    int frame;
    float x, y, z;
    // As written in the file: printing and reading back gives these floats.
    std::string text[3];
};

// A fixed row, written as given.
struct Fixed {
    int frame;
    int slot;  // index among the frame's records
    const char* x;
    const char* y;
    const char* z;
};

const std::vector<Fixed> FIXED = {
    {290, 0, "2.911794", "2.152041", "8.972512"},   // the first record
    {289, 0, "3.199769", "1.907311", "8.844652"},   // the second
    {261, 3, "-0.8108916", "2.140301", "1.99689"},  // the lowest bubble
    {254, 1, "0.547707", "-2.640836", "4.402303"},  // the last record
};

class Generator {
  public:
    explicit Generator(uint32_t seed) : _engine(seed) {}
    // Uniform in (0, 1).
    double Uniform() { return (double(_engine()) + 0.5) / 4294967296.0; }
    double Uniform(double a, double b) { return a + (b - a) * Uniform(); }
    // Box-Muller, one value per call.
    double Normal(double mean, double sd) {
        const double r = std::sqrt(-2.0 * std::log(Uniform()));
        return mean + sd * r * std::cos(6.283185307179586 * Uniform());
    }

  private:
    std::mt19937 _engine;
};

std::string Print(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", double(v));
    std::string s = buffer;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

Row MakeRow(int frame, float x, float y, float z) {
    Row r{frame, 0, 0, 0, {Print(x), Print(y), Print(z)}};
    r.x = std::stof(r.text[0]);
    r.y = std::stof(r.text[1]);
    r.z = std::stof(r.text[2]);
    return r;
}

// The mean depth of a frame's bubbles: about 4 at the first frames, close to
// 9 at the last.
double MeanZ(int frame) {
    return 3.9 + 4.9 * double(frame - FIRST_FRAME) / double(LAST_FRAME - FIRST_FRAME);
}

// A depth strictly inside the table's range, so that only the fixed rows reach its ends.
float Depth(Generator& g, int frame) {
    for (;;) {
        const float z = float(g.Normal(MeanZ(frame), 0.3));
        if (z > Z_MIN + 0.05f && z < Z_MAX - 0.02f) return z;
    }
}

Row Bubble(Generator& g, int frame) {
    for (;;) {
        const double r = g.Normal(3.0, 0.5);
        if (r < 1.2 || r > 4.5) continue;
        const double a = g.Uniform(0.0, 6.283185307179586);
        return MakeRow(frame, float(r * std::cos(a)), float(r * std::sin(a)), Depth(g, frame));
    }
}

std::vector<Row> MakeTable(uint32_t seed) {
    Generator g(seed);
    // Frames with many records carry the four rows at the ends of the x and y
    // ranges, so that their frames' mean distances stay near 3.
    struct Edge {
        int frame;
        char axis;
        float value;
    };
    const Edge edges[] = {
        {273, 'x', X_MIN}, {270, 'x', X_MAX}, {267, 'y', Y_MIN}, {277, 'y', Y_MAX}};
    std::vector<Row> rows;
    for (auto it = COUNTS.rbegin(); it != COUNTS.rend(); ++it) {
        const auto [frame, count] = *it;
        for (int slot = 0; slot < count; ++slot) {
            Row row{};
            bool made = false;
            for (const Fixed& f : FIXED)
                if (f.frame == frame && f.slot == slot) {
                    row = MakeRow(frame, std::stof(f.x), std::stof(f.y), std::stof(f.z));
                    made = true;
                }
            for (const Edge& e : edges)
                if (!made && e.frame == frame && slot == count / 2) {
                    const float other = float(g.Uniform(-1.0, 1.0));
                    row = e.axis == 'x' ? MakeRow(frame, e.value, other, Depth(g, frame))
                                        : MakeRow(frame, other, e.value, Depth(g, frame));
                    made = true;
                }
            if (!made) row = Bubble(g, frame);
            rows.push_back(row);
        }
    }
    return rows;
}

bool AllDifferent(const std::vector<Row>& rows) {
    std::set<std::tuple<int, float, float, float>> seen;
    for (const Row& r : rows)
        if (!seen.insert({r.frame, r.x, r.y, r.z}).second) return false;
    return true;
}

std::string Source(const std::vector<Row>& rows, uint32_t seed) {
    std::string out =
        "// Generated by tools/make_bubble_table (seed " + std::to_string(seed) +
        "); do not edit. To make it again:\n"
        "//     build/tools/make_bubble_table --out src/facade/bubble/bubble_explosion_table.cpp\n"
        "#include \"facade/bubble/bubble_explosion_data.h\"\n"
        "\n"
        "namespace Dudera2020Bubble {\n"
        "\n"
        "namespace {\n"
        "\n"
        "// clang-format off\n"
        "const BubbleExplosionData TABLE[] = {\n";
    for (const Row& r : rows)
        out += "    {" + std::to_string(r.frame) + ", glm::vec3(" + r.text[0] + "f, " + r.text[1] +
               "f, " + r.text[2] + "f)},\n";
    out +=
        "};\n"
        "// clang-format on\n"
        "\n"
        "}  // namespace\n"
        "\n"
        "std::span<const BubbleExplosionData> BubbleExplosionTable() {\n"
        "    return TABLE;\n"
        "}\n"
        "\n"
        "}  // namespace Dudera2020Bubble\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the facade's bubble burst table as C++ source."};
    std::string out;
    uint32_t seed = 2020;
    app.add_option("--out", out, "the C++ file to write")->required();
    app.add_option("--seed", seed, "seed of the generator");
    CLI11_PARSE(app, argc, argv);
    const std::vector<Row> rows = MakeTable(seed);
    if (!AllDifferent(rows)) {
        std::cerr << "make_bubble_table: two records came out equal; try another seed\n";
        return 1;
    }
    std::ofstream file(out, std::ios::binary);
    file << Source(rows, seed);
    if (!file) {
        std::cerr << "make_bubble_table: cannot write " << out << "\n";
        return 1;
    }
    std::cout << "wrote " << rows.size() << " records to " << out << "\n";
    return 0;
}

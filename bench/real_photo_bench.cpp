// The finders on real photographs: pictures that Debian's packages ship,
// placed into other photos as a hand-held camera sees them (photoset, seeded,
// with the truth of every view), and target-absent frames of other pictures.
// `vuruz locate`'s finder runs next to OpenCV's plain ORB (2000 features),
// AKAZE and SIFT (brute-force matching, ratio test 0.75, RANSAC at 3 px), all
// in the same run on one core, each with its target's features made
// beforehand. It prints the tables overall and per bin (tilt, blur, noise,
// scale, occlusion, partly out of view) and per picture with its `vuruz
// rate` score and their rank correlation, then times each finder on a few
// frames through Google Benchmark.
//
//     taskset -c 3 build/real_photo_bench [--pairs N] [--seed S] [--finders N] [--far]
//
// --finders N keeps the first N finders (1: `locate`'s alone); --far lists
// each finder's wrong finds (pair, picture, error and view), to look into.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "common/real_photo_finders.h"
#include "common/real_photo_set.h"
#include "platform/ar/opencv/picture_rating.h"

namespace {

using namespace photoset;
using engine::ar::ViewParameters;

// One run's shared state, filled by main in a fixed order: the photo set is loaded, the pairs are
// made from it, then the finders are prepared on its targets. Pair::target indexes set.targets.
// The outcomes passed around beside it are indexed [finder][pair], in the order of these two
// vectors, so neither may be reordered once the finders have run.
struct Run {
    PhotoSet set;
    std::vector<Pair> pairs;
    std::vector<std::unique_ptr<Finder>> finders;
};

// Google Benchmark hands BM_Find nothing but its State, so the run lives in a function-local
// static that main fills and the timings read later.
Run& TheRun() {
    static Run run;
    return run;
}

// The digits argument feeds the precision of "%.*f". snprintf cuts the text at 31 characters
// rather than overrunning the buffer.
std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// Ranks with ties given their mean rank.
std::vector<double> Ranks(const std::vector<double>& v) {
    // Sorts indices instead of values, so that each rank can be written back at its value's own
    // place.
    std::vector<size_t> order(v.size());
    for (size_t i = 0; i < v.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> rank(v.size());
    // Each pass takes one group of equal values, i to j in sorted order, and gives all of them the
    // middle of their positions. For {5, 3, 5} the order is 1, 0, 2: the 3 gets rank 0 and both
    // fives get (1 + 2) / 2 = 1.5. Ranks start at 0, which a correlation does not notice.
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
        for (size_t k = i; k <= j; ++k) rank[order[k]] = (double(i) + double(j)) / 2;
        i = j + 1;
    }
    return rank;
}

// Pearson's correlation of the two lists' ranks.
double SpearmanRank(const std::vector<double>& a, const std::vector<double>& b) {
    // Correlating the ranks directly stays right when there are ties, which the shortcut formula
    // on squared rank differences does not. Both lists must have the same length, since the loops
    // index b's ranks by a's size.
    const std::vector<double> ra = Ranks(a), rb = Ranks(b);
    const double n = double(ra.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < ra.size(); ++i) ma += ra[i] / n, mb += rb[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        ab += (ra[i] - ma) * (rb[i] - mb);
        aa += (ra[i] - ma) * (ra[i] - ma);
        bb += (rb[i] - mb) * (rb[i] - mb);
    }
    // A list whose values are all equal has no spread in its ranks, and an empty one sums to
    // nothing; both give 0 here instead of a division by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// One row of the per-bin table: group and name make its label, and holds decides from a pair's
// view alone whether it belongs. Whether the target is present is checked by the caller.
struct Bin {
    std::string group, name;
    std::function<bool(const Pair&)> holds;
};

std::vector<Bin> Bins() {
    // Makes a bin over one field of the view, picked by a member pointer. The range is half open,
    // so a tilt of exactly 20 falls in "20-40°" and not also in "0-20°".
    auto range = [](std::string group, std::string name, double ViewParameters::*field, double low,
                    double high) {
        // The captures are copies because the predicate outlives this call and its arguments.
        return Bin{group, name, [=](const Pair& p) {
                       const double v = p.view.*field;
                       return v >= low && v < high;
                   }};
    };
    // The last bin of a group reaches past its label so that a value on the labelled end still
    // counts: a tilt of 60 passes v < 61. The 1e-9 splits an occlusion of exactly zero from any
    // real one. Each group slices the same pairs anew, so one pair shows up in several groups.
    return {
        range("tilt", "0-20°", &ViewParameters::tilt, 0, 20),
        range("tilt", "20-40°", &ViewParameters::tilt, 20, 40),
        range("tilt", "40-60°", &ViewParameters::tilt, 40, 61),
        range("blur", "σ 0-1", &ViewParameters::blur, 0, 1),
        range("blur", "σ 1-2", &ViewParameters::blur, 1, 2),
        range("blur", "σ 2-3", &ViewParameters::blur, 2, 4),
        range("noise", "σ 0-4", &ViewParameters::noise, 0, 4),
        range("noise", "σ 4-8", &ViewParameters::noise, 4, 8),
        range("noise", "σ 8-12", &ViewParameters::noise, 8, 13),
        range("scale", "0.3-0.6", &ViewParameters::scale, 0, 0.6),
        range("scale", "0.6-1.0", &ViewParameters::scale, 0.6, 1.0),
        range("scale", "1.0-1.5", &ViewParameters::scale, 1.0, 2),
        range("occlusion", "none", &ViewParameters::occlusion, 0, 1e-9),
        range("occlusion", "0-20 %", &ViewParameters::occlusion, 1e-9, 0.2),
        range("occlusion", "20-40 %", &ViewParameters::occlusion, 0.2, 1),
        Bin{"in view", "whole", [](const Pair& p) { return p.seen.inView > 0.999; }},
        Bin{"in view", "partly", [](const Pair& p) { return p.seen.inView <= 0.999; }},
    };
}

void PrintTables(const Run& run, const std::vector<std::vector<Outcome>>& outcomes) {
    // The first finder is the one the others are compared with, so its place at the front of
    // run.finders matters to the ratio rows and to the rank correlation.
    const size_t ours = 0;
    std::vector<Summary> all;
    for (const auto& o : outcomes) all.push_back(Summarise(run.pairs, o));
    // The counts of pairs are read from one summary because every finder saw the same pairs. This
    // needs at least one finder, which is why main never cuts the list to zero.
    const Summary& first = all.front();
    std::cout << "\n"
              << first.present << " pairs with the target, " << first.absent
              << " target-absent frames, 640x480, one core\n\n|";
    for (const auto& f : run.finders) std::cout << " | " << f->name();
    std::cout << " |\n|---";
    for (size_t i = 0; i < run.finders.size(); ++i) std::cout << "|---";
    std::cout << "|\n";
    // Prints one table row by applying cell to each finder's summary, in the column order of the
    // header.
    auto row = [&](const std::string& label, auto cell) {
        std::cout << "| " << label;
        for (size_t i = 0; i < all.size(); ++i) std::cout << " | " << cell(all[i]);
        std::cout << " |\n";
    };
    row("found", [](const Summary& s) { return Fixed(s.Share(s.found), 2); });
    row("within 5 px (mean corner)", [](const Summary& s) { return Fixed(s.Share(s.within), 2); });
    row("finds > 20 px off, of " + std::to_string(first.present),
        [](const Summary& s) { return std::to_string(s.far); });
    row("finds on " + std::to_string(first.absent) + " target-absent frames",
        [](const Summary& s) { return std::to_string(s.falseFinds); });
    row("median error of finds, px", [](const Summary& s) { return Fixed(s.medianError, 2); });
    row("median ms a frame", [](const Summary& s) { return Fixed(s.medianMs, 1); });
    // Above 1 means the first finder placed more pairs well: 300 against 240 prints 1.25. Its own
    // column prints 1.00, and a finder with none within the limit gets a dash instead of a
    // division by zero.
    row("within 5 px, " + run.finders[ours]->name() + " against it", [&](const Summary& s) {
        return s.within > 0 ? Fixed(double(all[ours].within) / s.within, 2) : std::string("-");
    });
    // Here below 1 is the better side for the first finder, as it compares times.
    row("ms, " + run.finders[ours]->name() + " against it", [&](const Summary& s) {
        return s.medianMs > 0 ? Fixed(all[ours].medianMs / s.medianMs, 2) : std::string("-");
    });

    std::cout << "\nWithin 5 px, by bin (pairs with the target):\n\n| bin | pairs";
    for (const auto& f : run.finders) std::cout << " | " << f->name();
    std::cout << " |\n|---|---";
    for (size_t i = 0; i < run.finders.size(); ++i) std::cout << "|---";
    std::cout << "|\n";
    for (const Bin& bin : Bins()) {
        // A mask parallel to run.pairs. Target-absent frames are left out, since a share within 5
        // px only makes sense where there is a target to find.
        std::vector<bool> chosen(run.pairs.size());
        for (size_t i = 0; i < run.pairs.size(); ++i)
            chosen[i] = run.pairs[i].present && bin.holds(run.pairs[i]);
        std::cout << "| " << bin.group << " " << bin.name << " | "
                  << Summarise(run.pairs, outcomes[0], chosen).present;
        for (const auto& o : outcomes) {
            const Summary s = Summarise(run.pairs, o, chosen);
            std::cout << " | " << Fixed(s.Share(s.within), 2);
        }
        std::cout << " |\n";
    }

    std::cout << "\nWithin 5 px, by picture (pairs with the target), and `vuruz rate`:\n\n"
                 "| picture | rate | pairs";
    for (const auto& f : run.finders) std::cout << " | " << f->name();
    std::cout << " |\n|---|---|---";
    for (size_t i = 0; i < run.finders.size(); ++i) std::cout << "|---";
    std::cout << "|\n";
    std::vector<double> rates, shares;
    for (size_t t = 0; t < run.set.targets.size(); ++t) {
        std::vector<bool> chosen(run.pairs.size());
        for (size_t i = 0; i < run.pairs.size(); ++i)
            chosen[i] = run.pairs[i].present && run.pairs[i].target == t;
        // The rating looks at the target picture only, not at any outcome, so correlating it with
        // the measured shares is a fair test of how well it predicts them.
        const int rate = engine::ar::RateBySimulation(run.set.targets[t].grey).score;
        const Summary mine = Summarise(run.pairs, outcomes[ours], chosen);
        // The two lists grow together, one entry a picture, because SpearmanRank pairs them by
        // index.
        rates.push_back(rate);
        shares.push_back(mine.Share(mine.within));
        std::cout << "| " << run.set.targets[t].name << " | " << rate << " | " << mine.present;
        for (const auto& o : outcomes) {
            const Summary s = Summarise(run.pairs, o, chosen);
            std::cout << " | " << Fixed(s.Share(s.within), 2);
        }
        std::cout << " |\n";
    }
    std::cout << "\nRank correlation (Spearman) of `vuruz rate` with " << run.finders[ours]->name()
              << "'s share within 5 px, over the " << rates.size()
              << " pictures: " << Fixed(SpearmanRank(rates, shares), 2) << "\n"
              << std::endl;
}

// Each finder's finds further off than FAR_PIXELS and its finds on target-absent frames.
void PrintFarFinds(const Run& run, const std::vector<std::vector<Outcome>>& outcomes) {
    for (size_t f = 0; f < run.finders.size(); ++f) {
        std::cout << "Wrong finds of " << run.finders[f]->name() << ":\n";
        for (size_t i = 0; i < run.pairs.size(); ++i) {
            const Pair& p = run.pairs[i];
            const Outcome& o = outcomes[f][i];
            // Skips misses and finds close enough to the truth. What is left is either a find on a
            // target-absent frame, whatever its error, or one beyond FAR_PIXELS.
            if (!o.found || (p.present && o.error <= FAR_PIXELS)) continue;
            std::cout << "  pair " << i << " " << run.set.targets[p.target].name;
            if (!p.present) {
                std::cout << " (target-absent frame)\n";
                continue;
            }
            std::cout << ": " << Fixed(o.error, 1) << " px; tilt " << Fixed(p.view.tilt, 0)
                      << "°, scale " << Fixed(p.view.scale, 2) << ", in view "
                      << Fixed(p.seen.inView, 2) << ", covered " << Fixed(p.view.occlusion, 2)
                      << ", blur " << Fixed(p.view.blur, 1) << "\n";
        }
    }
    std::cout << std::endl;
}

// The first few present pairs, each finder timed over them.
void BM_Find(benchmark::State& state) {
    // The argument is an index into run.finders, set where main registers the benchmark.
    Run& run = TheRun();
    Finder& finder = *run.finders[size_t(state.range(0))];
    state.SetLabel(finder.name());
    std::vector<const Pair*> some;
    for (const Pair& p : run.pairs)
        if (p.present && some.size() < 8) some.push_back(&p);
    // Iterations cycle through the chosen pairs, so the time is a mean over different views. The
    // found counter is a share of iterations: ten iterations over eight pairs count the first two
    // twice.
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Pair& p = *some[i++ % some.size()];
        found += finder.Find(p.target, p.seen.frame).has_value();
    }
    state.counters["found"] = double(found) / double(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 420;
    uint64_t seed = 1;
    size_t finders = 4;
    bool far = false;
    // Arguments not taken here are passed on to Google Benchmark, which expects the program's name
    // first, as in argv.
    std::vector<char*> rest{argv[0]};
    // An option that needs a value but comes last fails its i + 1 < argc test, lands in rest and
    // is then rejected as unrecognised.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc) {
            pairs = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--finders") && i + 1 < argc) {
            finders = size_t(std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--far")) {
            far = true;
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = uint64_t(std::atoll(argv[++i]));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = int(rest.size());
    // Initialize removes the flags it knows and lowers restCount, so whatever remains is a mistake
    // and ends the program before the long work starts.
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    // Keeps OpenCV to one thread, so that the finders' times compare as single-core work. It has
    // to come before any finder runs.
    cv::setNumThreads(1);

    Run& run = TheRun();
    std::string error;
    if (!LoadPhotoSet(run.set, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (int i = 0; i < pairs; ++i) run.pairs.push_back(MakePair(run.set, seed, i));
    run.finders = AllFinders();
    // Clamps the count to between one and all: with four finders, --finders 0 keeps one and
    // --finders 9 keeps four.
    run.finders.resize(std::min(run.finders.size(), std::max<size_t>(1, finders)));
    // Target features are made here, ahead of RunFinders and the timings, so the cost of a find
    // does not include them.
    for (const auto& f : run.finders) f->Prepare(run.set.targets);
    const std::vector<std::vector<Outcome>> outcomes = RunFinders(run.finders, run.set, run.pairs);
    PrintTables(run, outcomes);
    if (far) PrintFarFinds(run, outcomes);

    // The number of finders is known only at run time, so these are registered here and not by the
    // BENCHMARK macro. It must happen before RunSpecifiedBenchmarks.
    for (size_t i = 0; i < run.finders.size(); ++i)
        benchmark::RegisterBenchmark("BM_Find", BM_Find)
            ->Arg(int(i))
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Ranks known names by how few edits separate them from a written one, ignoring letter case, and
 * drops those too far off. NearestNames filters and sorts; NearestName takes its first result and
 * DidYouMean wraps that in message text, so an empty string means nothing was near.
 */
#include "platform/content/nearest_name.h"

#include <algorithm>
#include <cctype>

namespace engine::content {

namespace {

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// How far a suggestion may be from what was written: short names allow one
// edit, longer ones one in three letters.
int Reach(const std::string& name) {
    // Whole division: 5 letters allow 1 edit, 6 allow 2. The max keeps 1 for names under three
    // letters.
    return std::max(1, static_cast<int>(name.size()) / 3);
}

}  // namespace

int EditDistance(const std::string& left, const std::string& right) {
    const std::string a = Lower(left), b = Lower(right);
    const size_t n = a.size(), m = b.size();
    // Three rows of the optimal-string-alignment table: two back for swaps.
    std::vector<int> before(m + 1), previous(m + 1), current(m + 1);
    // Row 0: making the first j letters from nothing takes j inserts.
    for (size_t j = 0; j <= m; ++j) previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i) {
        current[0] = static_cast<int>(i);
        for (size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap costs 1 on top of the table two rows and columns back: "ab" to "ba" gives
            // before[0] + 1 = 1, where two replacements would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Afterwards `previous` is row i and `before` row i - 1; `current` holds an old row to
        // overwrite. With an empty `a` the loop never runs and `previous` is still row 0.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[m];
}

std::vector<std::string> NearestNames(const std::string& name,
                                      const std::vector<std::string>& known, size_t count) {
    struct Candidate {
        int distance;
        size_t order;
    };
    std::vector<Candidate> near;
    for (size_t i = 0; i < known.size(); ++i) {
        // Only the exact spelling is skipped; one that differs in case has distance 0 and sorts
        // first.
        if (known[i] == name) continue;
        const int d = EditDistance(name, known[i]);
        if (d <= Reach(name)) near.push_back({d, i});
    }
    std::stable_sort(near.begin(), near.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance;
    });
    std::vector<std::string> out;
    for (const Candidate& c : near) {
        if (out.size() == count) break;
        // Repeats in `known` are dropped here, so `count` limits distinct names.
        if (std::find(out.begin(), out.end(), known[c.order]) == out.end())
            out.push_back(known[c.order]);
    }
    return out;
}

std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
    const std::vector<std::string> near = NearestNames(name, known, 1);
    return near.empty() ? "" : near.front();
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& known) {
    const std::string near = NearestName(name, known);
    return near.empty() ? "" : " (did you mean '" + near + "'?)";
}

}  // namespace engine::content

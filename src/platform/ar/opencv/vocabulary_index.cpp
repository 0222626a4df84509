/*
 * Finds approximate nearest neighbours among 256-bit binary descriptors by descending several
 * randomly built trees. Build copies the descriptors, splits them into the trees and, given
 * owners, weighs each row by how few owners share its leaf. Encode saves the trees alone; Decode
 * restores them against the descriptors, which must come in the same row order as when the trees
 * were built, since leaves refer to them by row. Search then reads trees from either source alike
 * and changes no member.
 */
#include "platform/ar/opencv/vocabulary_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

namespace engine::ar {

namespace {

// The number of differing bits, 0 to 256. The searches below start from 257, which any real
// distance beats.
int Distance(const uint64_t* a, const uint64_t* b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

// A small generator of our own: the index is the same on every platform.
uint64_t Next(uint64_t& state) {
    // The low bits of such a generator repeat after short periods, so the shift drops 17 of them
    // before the caller takes a remainder.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 17;
}

struct Branch {
    int distance, tree, node;
    // Used through std::greater, which turns the standard heap's order round: the branch with the
    // smallest distance is at the front.
    bool operator>(const Branch& o) const { return distance > o.distance; }
};

}  // namespace

void VocabularyIndex::Build(const cv::Mat& descriptors, const std::vector<int>& owners) {
    _words.clear();
    _trees.clear();
    _weights.clear();
    if (descriptors.empty()) return;
    Take(descriptors);
    // The trees are built at once, one thread each: at load, this is most of
    // the time a thousand targets take.
    _trees.resize(TREES);
    // Each thread writes only its own element of _trees and reads _words. Both vectors have their
    // final size before the first thread starts, so nothing moves under a running thread.
    const auto build = [this](int t) {
        Tree& tree = _trees[size_t(t)];
        // The seed depends on the tree's number alone, so the trees differ from each other but not
        // from run to run, however the threads are scheduled.
        uint64_t seed = 0x9e3779b97f4a7c15ull * uint64_t(t + 1);
        tree.entries.reserve(_words.size());
        tree.rows.reserve(_words.size());
        // The root is node 0: Split needs it to exist, and Search starts there.
        tree.nodes.push_back({});
        std::vector<int> rows(_words.size());
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = int(i);
        Split(tree, 0, rows, seed);
    };
    std::vector<std::thread> others;
    for (int t = 1; t < TREES; ++t) others.emplace_back(build, t);
    build(0);
    // Every tree must be finished before Weigh, which reads the first one.
    for (std::thread& t : others) t.join();
    if (!owners.empty()) Weigh(owners);
}

void VocabularyIndex::Take(const cv::Mat& descriptors) {
    CV_Assert(descriptors.type() == CV_8U && descriptors.cols == 32);
    // The search budget grows with the square root of the row count: four times CHECKED_ROWS gives
    // twice CHECKS, and fewer rows than CHECKED_ROWS still give CHECKS.
    _checks = int(CHECKS * std::max(1.0, std::sqrt(double(descriptors.rows) / CHECKED_ROWS)));
    _words.resize(size_t(descriptors.rows));
    for (int r = 0; r < descriptors.rows; ++r)
        std::memcpy(_words[size_t(r)].bits, descriptors.ptr(r), 32);
}

namespace {

template <typename T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads fixed-size fields, each checked against the bytes that remain.
struct Fields {
    std::string_view bytes;
    size_t at = 0;
    template <typename T>
    bool Get(T& value) {
        // `at` never passes the end, so the subtraction cannot wrap; comparing what remains also
        // avoids an overflowing sum.
        if (bytes.size() - at < sizeof value) return false;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return true;
    }
};

// Centre, first, count and leaf flag, 41 bytes as Encode writes them. Decode relies on this size
// for its bounds, so a change to a node's fields must be made in all three places.
constexpr size_t NODE_BYTES = 32 + 4 + 4 + 1;

}  // namespace

// Words, entries and weights are left out, because Decode derives them again from the descriptors,
// the rows and the owners.
std::string VocabularyIndex::Encode() const {
    std::string out;
    Put(out, uint32_t(_trees.size()));
    for (const Tree& tree : _trees) {
        Put(out, uint32_t(tree.nodes.size()));
        for (const Node& n : tree.nodes) {
            out.append(reinterpret_cast<const char*>(n.centre.bits), 32);
            Put(out, int32_t(n.first));
            Put(out, int32_t(n.count));
            Put(out, uint8_t(n.leaf));
        }
        Put(out, uint32_t(tree.rows.size()));
        out.append(reinterpret_cast<const char*>(tree.rows.data()), tree.rows.size() * sizeof(int));
    }
    return out;
}

bool VocabularyIndex::Decode(const cv::Mat& descriptors, const std::vector<int>& owners,
                             std::string_view bytes, std::string& error) {
    _words.clear();
    _trees.clear();
    _weights.clear();
    Fields in{bytes};
    // Leaves the index empty after a refusal, so that a later Search finds no trees; the weights
    // are already clear, being set only at the very end.
    const auto fail = [&](const std::string& why) {
        error = "at byte " + std::to_string(in.at) + " of the index: " + why;
        _words.clear();
        _trees.clear();
        return false;
    };
    uint32_t trees = 0;
    if (!in.Get(trees)) return fail("it ends early");
    if (trees != uint32_t(TREES))
        return fail(std::to_string(trees) + " trees, this program builds " + std::to_string(TREES));
    if (descriptors.empty()) return fail("an index of no features");
    Take(descriptors);
    const size_t rows = _words.size();
    _trees.resize(TREES);
    for (Tree& tree : _trees) {
        uint32_t nodes = 0;
        if (!in.Get(nodes)) return fail("it ends early");
        // Bounds the count before the resize: with 410 bytes left, 10 nodes pass and 11 are
        // refused. It also covers every read in the loop below, which is why the results of Get
        // are not tested there.
        if (nodes == 0 || size_t(nodes) > (bytes.size() - in.at) / NODE_BYTES)
            return fail(std::to_string(nodes) + " nodes, more than the bytes hold");
        tree.nodes.resize(nodes);
        for (size_t i = 0; i < nodes; ++i) {
            Node& n = tree.nodes[i];
            int32_t first = 0, count = 0;
            uint8_t leaf = 0;
            std::memcpy(n.centre.bits, bytes.data() + in.at, 32);
            in.at += 32;
            in.Get(first);
            in.Get(count);
            in.Get(leaf);
            n.first = first, n.count = count, n.leaf = leaf != 0;
            if (leaf > 1 || count < 0 || first < 0) return fail("a node that is not one");
            // Children after their parent: a search's descent always ends.
            if (!n.leaf &&
                (count == 0 || size_t(first) <= i || size_t(first) + size_t(count) > size_t(nodes)))
                return fail("node " + std::to_string(i) + "'s children lie outside the tree");
        }
        uint32_t count = 0;
        if (!in.Get(count)) return fail("it ends early");
        // Each tree files every feature once, so its row count must equal the number of
        // descriptors.
        if (count != rows)
            return fail(std::to_string(count) + " rows, the features are " + std::to_string(rows));
        if ((bytes.size() - in.at) / sizeof(int) < count) return fail("it ends early");
        tree.rows.resize(count);
        std::memcpy(tree.rows.data(), bytes.data() + in.at, size_t(count) * sizeof(int));
        in.at += size_t(count) * sizeof(int);
        // The sum is taken in size_t, where two large int values cannot overflow.
        for (const Node& n : tree.nodes)
            if (n.leaf && size_t(n.first) + size_t(n.count) > size_t(count))
                return fail("a leaf's rows lie outside the tree");
        tree.entries.resize(count);
        for (size_t e = 0; e < count; ++e) {
            if (tree.rows[e] < 0 || size_t(tree.rows[e]) >= rows)
                return fail("a row outside the features");
            // Descriptors are repeated in leaf order, so that Search scans a leaf as one
            // contiguous run.
            tree.entries[e] = _words[size_t(tree.rows[e])];
        }
    }
    if (in.at != bytes.size()) return fail("bytes after the last tree");
    if (!owners.empty()) Weigh(owners);
    return true;
}

// Weights are ln(1 + total / holding), counting distinct owners overall and in the row's leaf.
// With 100 owners, a leaf holding rows of one gives ln 101, about 4.6, and a leaf shared by all
// gives ln 2, about 0.7. The leaves of the first tree alone decide.
void VocabularyIndex::Weigh(const std::vector<int>& owners) {
    CV_Assert(owners.size() == _words.size());
    std::vector<int> documents(owners);
    // std::unique drops only adjacent repeats, so the owners are sorted before they are counted.
    std::sort(documents.begin(), documents.end());
    const double total =
        double(std::unique(documents.begin(), documents.end()) - documents.begin());
    _weights.assign(_words.size(), 1.0f);
    const Tree& tree = _trees[0];
    std::vector<int> inLeaf;
    for (const Node& leaf : tree.nodes) {
        if (!leaf.leaf) continue;
        inLeaf.clear();
        for (int e = leaf.first; e < leaf.first + leaf.count; ++e)
            inLeaf.push_back(owners[size_t(tree.rows[size_t(e)])]);
        std::sort(inLeaf.begin(), inLeaf.end());
        const double holding = double(std::unique(inLeaf.begin(), inLeaf.end()) - inLeaf.begin());
        const float weight = float(std::log(1.0 + total / std::max(1.0, holding)));
        for (int e = leaf.first; e < leaf.first + leaf.count; ++e)
            _weights[size_t(tree.rows[size_t(e)])] = weight;
    }
}

// Fills `node`, which must already be in the tree, and consumes `rows`. In a leaf, first and count
// give a range of entries and rows; in an inner node, a range of child nodes. Nodes are reached by
// index throughout, because push_back may move them.
void VocabularyIndex::Split(Tree& tree, int node, std::vector<int>& rows, uint64_t& seed) const {
    const auto makeLeaf = [&] {
        tree.nodes[size_t(node)].leaf = true;
        tree.nodes[size_t(node)].first = int(tree.entries.size());
        tree.nodes[size_t(node)].count = int(rows.size());
        for (int r : rows) {
            tree.entries.push_back(_words[size_t(r)]);
            tree.rows.push_back(r);
        }
    };
    if (rows.size() <= size_t(LEAF)) return makeLeaf();
    // Words: BRANCHING rows drawn at random (a partial shuffle).
    for (int i = 0; i < BRANCHING; ++i)
        std::swap(rows[size_t(i)], rows[size_t(i) + Next(seed) % (rows.size() - size_t(i))]);
    // The swaps draw distinct rows: with 10 rows, step 2 picks among positions 2 to 9. There must
    // be at least BRANCHING rows here, or the remainder would be taken by zero.
    std::vector<Word> centres(BRANCHING);
    for (int i = 0; i < BRANCHING; ++i) centres[size_t(i)] = _words[size_t(rows[size_t(i)])];
    std::vector<std::vector<int>> clusters(BRANCHING);
    for (int r : rows) {
        int best = 0, bestDistance = 257;
        for (int c = 0; c < BRANCHING; ++c) {
            const int d = Distance(_words[size_t(r)].bits, centres[size_t(c)].bits);
            // A tie stays with the earlier centre, so a centre equal to an earlier one ends up
            // with an empty cluster, skipped below.
            if (d < bestDistance) best = c, bestDistance = d;
        }
        clusters[size_t(best)].push_back(r);
    }
    // All alike (the same descriptor many times): no split separates them.
    if (std::count_if(clusters.begin(), clusters.end(), [](auto& c) { return !c.empty(); }) < 2)
        return makeLeaf();
    // The clusters now hold these rows, so this level's copy is freed before the recursion. At
    // least two clusters are in use, so each is smaller than the input and the recursion ends.
    rows.clear();
    rows.shrink_to_fit();
    // All children are appended before any of them is split, which keeps them consecutive and
    // after their parent, as Decode demands.
    const int first = int(tree.nodes.size());
    int count = 0;
    for (int c = 0; c < BRANCHING; ++c) {
        if (clusters[size_t(c)].empty()) continue;
        Node child;
        child.centre = centres[size_t(c)];
        tree.nodes.push_back(child);
        ++count;
    }
    tree.nodes[size_t(node)].first = first;
    tree.nodes[size_t(node)].count = count;
    int child = first;
    // Takes the clusters in the order their nodes were added, skipping the same empty ones, so
    // each meets its own centre.
    for (std::vector<int>& cluster : clusters)
        if (!cluster.empty()) Split(tree, child++, cluster, seed);
}

std::vector<VocabularyIndex::Neighbours> VocabularyIndex::Search(const cv::Mat& queries) const {
    std::vector<Neighbours> out(size_t(queries.rows));
    if (_trees.empty() || queries.empty()) return out;
    CV_Assert(queries.type() == CV_8U && queries.cols == 32);
    std::vector<Branch> heap;
    for (int q = 0; q < queries.rows; ++q) {
        Word query;
        std::memcpy(query.bits, queries.ptr(q), 32);
        Neighbours& n = out[size_t(q)];
        int checks = 0;
        heap.clear();
        // The roots all have distance 0, so they form a valid heap as they are.
        for (int t = 0; t < int(_trees.size()); ++t) heap.push_back({0, t, 0});
        // One heap serves all trees, so the closest waiting branch is taken whichever tree it is
        // in. The budget is tested between leaves, and the last leaf may overrun it.
        while (!heap.empty() && checks < _checks) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            const Branch from = heap.back();
            heap.pop_back();
            const Tree& tree = _trees[size_t(from.tree)];
            int node = from.node;
            // Down to the nearest word at each level; the others wait their turn.
            while (!tree.nodes[size_t(node)].leaf) {
                const Node& parent = tree.nodes[size_t(node)];
                // An inner node has at least one child, since Split makes two or more and Decode
                // refuses none, so `nearest` is set by the loop's end.
                int nearest = -1, nearestDistance = 257;
                for (int c = parent.first; c < parent.first + parent.count; ++c) {
                    const int d = Distance(query.bits, tree.nodes[size_t(c)].centre.bits);
                    if (d < nearestDistance) {
                        // The child just beaten joins the heap. For children at 90, 70 and 80, 90
                        // is queued when 70 appears, then 80, and the descent goes on into 70.
                        if (nearest >= 0) {
                            heap.push_back({nearestDistance, from.tree, nearest});
                            std::push_heap(heap.begin(), heap.end(), std::greater<>());
                        }
                        nearest = c, nearestDistance = d;
                    } else {
                        heap.push_back({d, from.tree, c});
                        std::push_heap(heap.begin(), heap.end(), std::greater<>());
                    }
                }
                node = nearest;
            }
            const Node& leaf = tree.nodes[size_t(node)];
            for (int e = leaf.first; e < leaf.first + leaf.count; ++e) {
                const int d = Distance(query.bits, tree.entries[size_t(e)].bits);
                // Once the list is full, a row must be strictly nearer than the last one kept; a
                // tie leaves the earlier find.
                if (n.count == NEAREST && d >= n.distances[NEAREST - 1]) continue;
                const int row = tree.rows[size_t(e)];
                // Seen in the other tree already?
                if (std::find(n.rows.begin(), n.rows.begin() + n.count, row) !=
                    n.rows.begin() + n.count)
                    continue;
                // Into the kept rows, nearest first.
                int at = std::min(n.count, NEAREST - 1);
                // If a full list holds 10, 20 and 30, a row at 15 shifts 20 over 30 and takes the
                // middle slot.
                while (at > 0 && n.distances[size_t(at - 1)] > d) {
                    n.rows[size_t(at)] = n.rows[size_t(at - 1)];
                    n.distances[size_t(at)] = n.distances[size_t(at - 1)];
                    --at;
                }
                n.rows[size_t(at)] = row;
                n.distances[size_t(at)] = d;
                n.count = std::min(n.count + 1, NEAREST);
            }
            // Counts the whole leaf, including rows that were skipped.
            checks += leaf.count;
        }
        if (n.count > 0) n.best = n.rows[0], n.bestDistance = n.distances[0];
        if (n.count > 1) n.second = n.rows[1], n.secondDistance = n.distances[1];
        // A missing neighbour is given 257, which no real distance can equal.
        if (n.count < 2) n.secondDistance = 257;
        if (n.count < 1) n.bestDistance = 257;
    }
    return out;
}

}  // namespace engine::ar

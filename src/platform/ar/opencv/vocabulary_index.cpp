#include "platform/ar/opencv/vocabulary_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

namespace engine::ar {

namespace {

int Distance(const uint64_t* a, const uint64_t* b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

// A small generator of our own: the index is the same on every platform.
uint64_t Next(uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 17;
}

struct Branch {
    int distance, tree, node;
    bool operator>(const Branch& o) const { return distance > o.distance; }
};

}  // namespace

void VocabularyIndex::Build(const cv::Mat& descriptors) {
    _words.clear();
    _trees.clear();
    if (descriptors.empty()) return;
    CV_Assert(descriptors.type() == CV_8U && descriptors.cols == 32);
    _words.resize(size_t(descriptors.rows));
    for (int r = 0; r < descriptors.rows; ++r)
        std::memcpy(_words[size_t(r)].bits, descriptors.ptr(r), 32);
    // The trees are built at once, one thread each: at load, this is most of
    // the time a thousand targets take.
    _trees.resize(TREES);
    const auto build = [this](int t) {
        Tree& tree = _trees[size_t(t)];
        uint64_t seed = 0x9e3779b97f4a7c15ull * uint64_t(t + 1);
        tree.entries.reserve(_words.size());
        tree.rows.reserve(_words.size());
        tree.nodes.push_back({});
        std::vector<int> rows(_words.size());
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = int(i);
        Split(tree, 0, rows, seed);
    };
    std::vector<std::thread> others;
    for (int t = 1; t < TREES; ++t) others.emplace_back(build, t);
    build(0);
    for (std::thread& t : others) t.join();
}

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
    std::vector<Word> centres(BRANCHING);
    for (int i = 0; i < BRANCHING; ++i) centres[size_t(i)] = _words[size_t(rows[size_t(i)])];
    std::vector<std::vector<int>> clusters(BRANCHING);
    for (int r : rows) {
        int best = 0, bestDistance = 257;
        for (int c = 0; c < BRANCHING; ++c) {
            const int d = Distance(_words[size_t(r)].bits, centres[size_t(c)].bits);
            if (d < bestDistance) best = c, bestDistance = d;
        }
        clusters[size_t(best)].push_back(r);
    }
    // All alike (the same descriptor many times): no split separates them.
    if (std::count_if(clusters.begin(), clusters.end(), [](auto& c) { return !c.empty(); }) < 2)
        return makeLeaf();
    rows.clear();
    rows.shrink_to_fit();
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
        int bestDistance = 257, secondDistance = 257, checks = 0;
        heap.clear();
        for (int t = 0; t < int(_trees.size()); ++t) heap.push_back({0, t, 0});
        while (!heap.empty() && checks < CHECKS) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            const Branch from = heap.back();
            heap.pop_back();
            const Tree& tree = _trees[size_t(from.tree)];
            int node = from.node;
            // Down to the nearest word at each level; the others wait their turn.
            while (!tree.nodes[size_t(node)].leaf) {
                const Node& parent = tree.nodes[size_t(node)];
                int nearest = -1, nearestDistance = 257;
                for (int c = parent.first; c < parent.first + parent.count; ++c) {
                    const int d = Distance(query.bits, tree.nodes[size_t(c)].centre.bits);
                    if (d < nearestDistance) {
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
                const int row = tree.rows[size_t(e)];
                if (row == n.best || row == n.second) continue;  // seen in the other tree
                if (d < bestDistance) {
                    n.second = n.best, secondDistance = bestDistance;
                    n.best = row, bestDistance = d;
                } else if (d < secondDistance) {
                    n.second = row, secondDistance = d;
                }
            }
            checks += leaf.count;
        }
        n.bestDistance = bestDistance;
        n.secondDistance = secondDistance;
    }
    return out;
}

}  // namespace engine::ar

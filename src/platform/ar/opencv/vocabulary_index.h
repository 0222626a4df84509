#pragma once
// Nearest neighbours of 256-bit binary descriptors (ORB's) under the Hamming
// distance, through vocabulary trees: each node splits its descriptors among
// BRANCHING random ones of them (the words), down to leaves of at most LEAF;
// a query descends to the nearest words and scans leaves, best first, until
// it has compared CHECKS descriptors. This is the algorithm of FLANN's
// hierarchical clustering index, with one difference that decides its speed
// at scale: each leaf's descriptors lie side by side in memory, so a scan
// reads one block instead of a scattered row per descriptor (with a thousand
// pictures' features, 60 MB, those reads were most of a frame's time).
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace engine::ar {

class VocabularyIndex {
  public:
    static constexpr int BRANCHING = 32, TREES = 2, LEAF = 100, CHECKS = 32;

    // `descriptors`: one 32-byte row each (CV_8U, 32 columns). The trees'
    // words are drawn by a fixed seed: the same rows give the same index.
    void Build(const cv::Mat& descriptors);
    bool empty() const { return _trees.empty(); }

    struct Neighbours {
        int best = -1, second = -1;  // rows of the built descriptors, -1 for none
        int bestDistance = 0, secondDistance = 0;
    };
    // The two nearest rows found for each row of `queries`.
    std::vector<Neighbours> Search(const cv::Mat& queries) const;

  private:
    struct Word {
        uint64_t bits[4];
    };
    struct Node {
        Word centre;
        int first = 0, count = 0;  // children (nodes) or, for a leaf, its span of entries
        bool leaf = false;
    };
    struct Tree {
        std::vector<Node> nodes;    // nodes[0] the root
        std::vector<Word> entries;  // the leaves' descriptors, leaf by leaf
        std::vector<int> rows;      // each entry's row
    };
    void Split(Tree& tree, int node, std::vector<int>& rows, uint64_t& seed) const;

    std::vector<Word> _words;  // the built descriptors, by row
    std::vector<Tree> _trees;
};

}  // namespace engine::ar

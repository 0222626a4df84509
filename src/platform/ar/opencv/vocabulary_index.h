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
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ar {

class VocabularyIndex {
  public:
    static constexpr int BRANCHING = 32, TREES = 2, LEAF = 100, CHECKS = 32;
    // CHECKS is the budget up to this many rows; beyond, it grows with the
    // square root of the rows (at a thousand pictures' five million, four
    // and a half times): words drawn from more rows lie further from the
    // rows they hold, and a search that reads as few leaves finds the
    // nearest row less often.
    static constexpr int CHECKED_ROWS = 250000;

    // The nearest rows a search keeps for each query: enough that the
    // nearest two of one picture are among them when a rival picture's
    // features lie nearer still.
    static constexpr int NEAREST = 12;

    // `descriptors`: one 32-byte row each (CV_8U, 32 columns). The trees'
    // words are drawn by a fixed seed: the same rows give the same index.
    // `owners` (one per row, or none) names the document (a picture) each
    // row belongs to, for the rows' weights.
    void Build(const cv::Mat& descriptors, const std::vector<int>& owners = {});
    bool empty() const { return _trees.empty(); }

    struct Neighbours {
        int best = -1, second = -1;  // rows of the built descriptors, -1 for none
        int bestDistance = 0, secondDistance = 0;
        // The NEAREST rows found, nearest first (`count` of them; best and
        // second are the first two).
        std::array<int, NEAREST> rows{};
        std::array<int, NEAREST> distances{};
        int count = 0;
    };
    // The trees as bytes (nodes and leaf rows, little-endian), for a target
    // database file: building them for a thousand pictures' five million
    // rows takes seconds, reading them back a tenth of one.
    std::string Encode() const;
    // The index of `descriptors` and `owners` (as Build takes them) with the
    // trees Encode gave. The bytes are outside input: every node's children
    // lie after it and within the nodes, every leaf's span within the rows,
    // every row within `descriptors`; false with `error` (the place in
    // `bytes` and the reason) when they do not, the index left empty.
    bool Decode(const cv::Mat& descriptors, const std::vector<int>& owners, std::string_view bytes,
                std::string& error);

    // The nearest rows found for each row of `queries`.
    std::vector<Neighbours> Search(const cv::Mat& queries) const;

    // A row's inverse document frequency, as text retrieval weighs a word:
    // log(1 + documents / documents with a row in the row's word), the word
    // being its leaf of the first tree. A feature that many pictures share
    // (a corner of sky, an edge of text) says little about which picture a
    // frame shows; one that few hold says much. 1 for every row when no
    // owners were given.
    float Weight(int row) const { return _weights.empty() ? 1.0f : _weights[size_t(row)]; }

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

    void Weigh(const std::vector<int>& owners);
    void Take(const cv::Mat& descriptors);

    std::vector<Word> _words;  // the built descriptors, by row
    std::vector<Tree> _trees;
    std::vector<float> _weights;  // by row; empty without owners
    int _checks = CHECKS;
};

}  // namespace engine::ar

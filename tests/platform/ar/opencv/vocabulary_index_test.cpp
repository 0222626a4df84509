#include "platform/ar/opencv/vocabulary_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/flann.hpp>

namespace {

using engine::ar::VocabularyIndex;

cv::Mat RandomDescriptors(int rows, uint64_t seed) {
    cv::Mat m(rows, 32, CV_8U);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

int Hamming(const cv::Mat& a, int ra, const cv::Mat& b, int rb) {
    return int(cv::norm(a.row(ra), b.row(rb), cv::NORM_HAMMING));
}

// Queries a few bits away from rows of the index find those rows, and the
// distances it reports are the true ones, at sizes from one leaf to many
// levels of words.
TEST(VocabularyIndex, FindsTheRowAQueryWasMadeFrom) {
    for (int rows : {50, 5000, 60000}) {
        SCOPED_TRACE(rows);
        const cv::Mat data = RandomDescriptors(rows, uint64_t(rows));
        VocabularyIndex index;
        index.Build(data);
        cv::Mat queries = data.rowRange(0, std::min(rows, 200)).clone();
        cv::RNG rng(7);
        for (int q = 0; q < queries.rows; ++q)
            for (int flip = 0; flip < 12; ++flip)  // 12 of 256 bits
                queries.at<uint8_t>(q, rng.uniform(0, 32)) ^= uint8_t(1 << rng.uniform(0, 8));
        const auto found = index.Search(queries);
        ASSERT_EQ(found.size(), size_t(queries.rows));
        int right = 0;
        for (int q = 0; q < queries.rows; ++q) {
            const VocabularyIndex::Neighbours& n = found[size_t(q)];
            right += n.best == q;
            ASSERT_GE(n.best, 0);
            EXPECT_EQ(n.bestDistance, Hamming(queries, q, data, n.best));
            if (n.second >= 0) {
                EXPECT_NE(n.second, n.best);
                EXPECT_EQ(n.secondDistance, Hamming(queries, q, data, n.second));
                EXPECT_LE(n.bestDistance, n.secondDistance);
            }
        }
        // The search is approximate: as good as FLANN's hierarchical
        // clustering index with the same trees, words, leaves and checks.
        // (Random descriptors are the hardest case for words drawn from
        // them; ORB's cluster far better.)
        cv::flann::Index flann(data,
                               cv::flann::HierarchicalClusteringIndexParams(
                                   VocabularyIndex::BRANCHING, cvflann::FLANN_CENTERS_RANDOM,
                                   VocabularyIndex::TREES, VocabularyIndex::LEAF),
                               cvflann::FLANN_DIST_HAMMING);
        cv::Mat indices, distances;
        flann.knnSearch(queries, indices, distances, 2,
                        cv::flann::SearchParams(VocabularyIndex::CHECKS));
        int flannRight = 0;
        for (int q = 0; q < queries.rows; ++q) flannRight += indices.at<int>(q, 0) == q;
        EXPECT_GE(right, flannRight - queries.rows / 20) << "FLANN finds " << flannRight;
        if (rows <= VocabularyIndex::LEAF) {
            EXPECT_EQ(right, queries.rows);
        }
    }
}

// Many copies of one descriptor cannot be split: they make one leaf instead
// of recursing without end; and an empty index finds nothing.
TEST(VocabularyIndex, CopiesOfOneDescriptorAndNoDescriptors) {
    cv::Mat same(1000, 32, CV_8U, cv::Scalar(0x5a));
    VocabularyIndex index;
    index.Build(same);
    const auto found = index.Search(same.rowRange(0, 3));
    for (const auto& n : found) {
        EXPECT_GE(n.best, 0);
        EXPECT_EQ(n.bestDistance, 0);
        EXPECT_GE(n.second, 0);
    }
    VocabularyIndex none;
    none.Build(cv::Mat());
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.Search(same.rowRange(0, 2))[0].best, -1);
}

// The trees kept as bytes come back as the same index: every search finds
// what the built one finds, and the rows' weights are the same. Bytes that
// are not an index of these features are refused, the place named, and
// leave the index empty.
TEST(VocabularyIndex, TreesKeptAsBytesComeBackOrAreRefused) {
    const cv::Mat data = RandomDescriptors(20000, 3);
    std::vector<int> owners(size_t(data.rows));
    for (size_t i = 0; i < owners.size(); ++i) owners[i] = int(i % 37);
    VocabularyIndex built;
    built.Build(data, owners);
    const std::string bytes = built.Encode();
    VocabularyIndex read;
    std::string error;
    ASSERT_TRUE(read.Decode(data, owners, bytes, error)) << error;
    const cv::Mat queries = RandomDescriptors(300, 4);
    const auto a = built.Search(queries), b = read.Search(queries);
    for (size_t q = 0; q < a.size(); ++q) {
        EXPECT_EQ(a[q].best, b[q].best);
        EXPECT_EQ(a[q].second, b[q].second);
        EXPECT_EQ(a[q].rows, b[q].rows);
    }
    for (int r = 0; r < data.rows; r += 97) EXPECT_EQ(built.Weight(r), read.Weight(r));

    // The first tree's node count, then its root (centre 32, first 4, count 4, leaf 1).
    const size_t nodes = 4, root = nodes + 4, child = root + 41;
    const auto with = [&](size_t at, int32_t value) {
        std::string b = bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        cv::Mat descriptors;
        const char* reason;
    } cases[] = {
        {"nothing", "", data, "ends early"},
        {"other trees", with(0, 3), data, "3 trees"},
        {"too many nodes", with(nodes, 0x7fffffff), data, "more than the bytes hold"},
        {"children before the parent", with(root + 32, 0), data, "children lie outside"},
        {"children past the nodes", with(root + 32, 0x7ffffff0), data, "children lie outside"},
        {"a negative count", with(child + 36, -5), data, "not one"},
        {"other features", bytes, data.rowRange(0, 1000).clone(), "rows, the features are"},
        {"cut short", bytes.substr(0, bytes.size() - 3), data, "ends early"},
        {"bytes after", bytes + "x", data, "bytes after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VocabularyIndex index;
        std::string why;
        EXPECT_FALSE(index.Decode(c.descriptors, {}, c.bytes, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_NE(why.find("at byte"), std::string::npos) << why;
        EXPECT_TRUE(index.empty());
    }
}

}  // namespace

// Faces between touching pieces of a merged model: a face covered by another piece's faces facing
// the other way is hidden; faces apart, partly covered, covered by the same piece or facing the
// same way are not; the covering is found whichever diagonal each side's quad is split along.
#include "rt/render/HiddenFaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Pieces as triangles, built up box by box.
struct Pieces {
    std::vector<glm::vec3> positions;
    std::vector<uint32_t> indices, piece;
    std::vector<uint32_t> firstTriangle; // per box

    // An axis-aligned box from lo to hi, faces outward; `flip` splits every face along its other diagonal.
    void Box(const glm::vec3& lo, const glm::vec3& hi, bool flip = false) { BoxOf(static_cast<uint32_t>(firstTriangle.size()), lo, hi, flip); }
    void BoxOf(uint32_t owner, const glm::vec3& lo, const glm::vec3& hi, bool flip = false) {
        firstTriangle.push_back(static_cast<uint32_t>(piece.size()));
        const auto corner = [&](int x, int y, int z) {
            positions.push_back({x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z});
            return static_cast<uint32_t>(positions.size() - 1);
        };
        // Each face's corners counter-clockwise seen from outside.
        const int faces[6][4][3] = {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
                                    {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}};
        for (const auto& f : faces) {
            uint32_t q[4];
            for (int k = 0; k < 4; ++k) q[k] = corner(f[k][0], f[k][1], f[k][2]);
            const uint32_t tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
            const uint32_t flipped[2][3] = {{q[0], q[1], q[3]}, {q[1], q[2], q[3]}};
            for (const auto& t : flip ? flipped : tris) {
                indices.insert(indices.end(), {t[0], t[1], t[2]});
                piece.push_back(owner);
            }
        }
    }
    // Hidden triangles of each box.
    std::vector<int> HiddenPerBox(std::vector<bool>* involved = nullptr) const {
        const std::vector<bool> hidden = rt::render::FindHiddenFaces(positions, indices, piece, involved);
        std::vector<int> counts;
        for (size_t b = 0; b < firstTriangle.size(); ++b) {
            const size_t end = b + 1 < firstTriangle.size() ? firstTriangle[b + 1] : hidden.size();
            counts.push_back(static_cast<int>(std::count(hidden.begin() + firstTriangle[b], hidden.begin() + static_cast<std::ptrdiff_t>(end), true)));
        }
        return counts;
    }
};

TEST(HiddenFaces, OnlyFacesCoveredByAnotherPieceFacingThemAreHidden) {
    struct Case {
        const char* what;
        void (*build)(Pieces&);
        std::vector<int> hidden; // triangles per box
    };
    const Case cases[] = {
        {"two boxes side by side", [](Pieces& p) { p.Box({0, 0, 0}, {1, 1, 1}); p.Box({1, 0, 0}, {2, 1, 1}); }, {2, 2}},
        {"split along the other diagonal", [](Pieces& p) { p.Box({0, 0, 0}, {1, 1, 1}); p.Box({1, 0, 0}, {2, 1, 1}, true); }, {2, 2}},
        {"within the tolerance of touching", [](Pieces& p) { p.Box({0, 0, 0}, {1, 1, 1}); p.Box({1.0004f, 0, 0}, {2, 1, 1}); }, {2, 2}},
        {"a centimetre apart", [](Pieces& p) { p.Box({0, 0, 0}, {1, 1, 1}); p.Box({1.01f, 0, 0}, {2, 1, 1}); }, {0, 0}},
        {"half a face against half a face", [](Pieces& p) { p.Box({0, 0, 0}, {1, 1, 1}); p.Box({1, 0.5f, 0}, {2, 1.5f, 1}); }, {0, 0}},
        {"a small box against a big one's face",
         [](Pieces& p) {
             p.Box({0, 0, 0}, {2, 2, 2});
             p.Box({2, 0.5f, 0.5f}, {3, 1.5f, 1.5f});
         },
         {0, 2}},
        {"a row of three", [](Pieces& p) { for (int i = 0; i < 3; ++i) p.Box({float(i), 0, 0}, {float(i + 1), 1, 1}); }, {2, 4, 2}},
        {"one piece of two boxes hides nothing of itself",
         [](Pieces& p) {
             p.BoxOf(0, {0, 0, 0}, {1, 1, 1});
             p.BoxOf(0, {1, 0, 0}, {2, 1, 1});
         },
         {0, 0}},
        {"overlapping boxes: faces in one plane facing the same way",
         [](Pieces& p) {
             p.Box({0, 0, 0}, {1, 1, 1});
             p.Box({0, 0, 0}, {1, 1, 1});
         },
         {0, 0}},
    };
    for (const Case& c : cases) {
        Pieces p;
        c.build(p);
        EXPECT_EQ(p.HiddenPerBox(), c.hidden) << c.what;
    }
}

TEST(HiddenFaces, MarksThePiecesThatHideOrAreHidden) {
    Pieces p;
    p.Box({0, 0, 0}, {1, 1, 1});
    p.Box({1, 0, 0}, {2, 1, 1});
    p.Box({5, 0, 0}, {6, 1, 1}); // alone
    std::vector<bool> involved;
    p.HiddenPerBox(&involved);
    involved.resize(3, false);
    EXPECT_EQ(involved, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(rt::render::FindHiddenFaces({}, {}, {}).empty());
}

// A row of three and one apart: each piece is paired with the pieces against its hidden faces,
// each pair once, in order; the one apart with none.
TEST(HiddenFaces, PairsEachPieceWithThePiecesAgainstItsHiddenFaces) {
    Pieces p;
    for (int i = 0; i < 3; ++i) p.Box({float(i), 0, 0}, {float(i + 1), 1, 1});
    p.Box({5, 0, 0}, {6, 1, 1});
    std::vector<std::pair<uint32_t, uint32_t>> covers;
    rt::render::FindHiddenFaces(p.positions, p.indices, p.piece, nullptr, &covers);
    EXPECT_EQ(covers, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 0}, {1, 2}, {2, 1}}));
}

} // namespace

// What the ground holds up: the walk from the anchors over the bonds that count.
#include "kits/fracture/AnchorReach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace kits::fracture {
namespace {

struct ReachCase {
    const char* name;
    uint32_t pieces;
    std::vector<std::vector<uint32_t>> links; // by piece
    std::vector<uint32_t> anchors;
    std::vector<uint32_t> brokenAnchors; // anchors that no longer hold
    std::vector<uint8_t> reached;
};

TEST(AnchorReach, MarksWhatTheHoldingAnchorsReachThroughBonds) {
    const ReachCase cases[] = {
        {"a column on one anchor", 3, {{1}, {0, 2}, {1}}, {0}, {}, {1, 1, 1}},
        {"a piece apart from the rest", 4, {{1}, {0, 2}, {1}, {}}, {0}, {}, {1, 1, 1, 0}},
        {"two columns, one anchor each", 4, {{1}, {0}, {3}, {2}}, {0, 2}, {}, {1, 1, 1, 1}},
        {"no anchors", 2, {{1}, {0}}, {}, {}, {0, 0}},
        {"an anchor that broke holds nothing", 3, {{1}, {0, 2}, {1}}, {0}, {0}, {0, 0, 0}},
        {"a broken anchor is still reached from another", 3, {{1}, {0, 2}, {1}}, {0, 2}, {0}, {1, 1, 1}},
        {"links and anchors beyond the model are ignored", 2, {{1, 7}, {0}}, {0, 9}, {}, {1, 1}},
        {"a bond that leads down to the anchor", 3, {{}, {0}, {1}}, {0}, {}, {1, 0, 0}},
    };
    AnchorReach reach; // one walker for every case: nothing of a walk stays for the next
    for (const ReachCase& c : cases) {
        struct Lists {
            const ReachCase& c;
            bool Holds(uint32_t anchor) const { return std::find(c.brokenAnchors.begin(), c.brokenAnchors.end(), anchor) == c.brokenAnchors.end(); }
            std::span<const uint32_t> Links(uint32_t piece) const { return c.links[piece]; }
            uint32_t Piece(uint32_t other) const { return other; }
            bool Counts(uint32_t) const { return true; }
        };
        uint32_t expected = 0;
        for (uint8_t r : c.reached) expected += r;
        EXPECT_EQ(reach.Walk(c.pieces, c.anchors, Lists{c}), expected) << c.name;
        EXPECT_EQ(reach.Count(), expected) << c.name;
        uint32_t firstUnreached = c.pieces;
        for (uint32_t p = 0; p < c.pieces; ++p) {
            EXPECT_EQ(reach.Reached(p), c.reached[p] != 0) << c.name << ", piece " << p;
            if (!c.reached[p] && firstUnreached == c.pieces) firstUnreached = p;
        }
        EXPECT_FALSE(reach.Reached(c.pieces)) << c.name << ": no piece beyond the model";
        EXPECT_EQ(reach.FirstUnreached(), firstUnreached) << c.name;
    }
}

// What a walk that follows the events sees: each piece entered once, from the piece that reached it,
// every other link to a marked piece met, and a piece left only after all reached through it.
TEST(AnchorReach, TellsItsEventsInWalkOrder) {
    // A ring 0-1-2-0 on anchor 0, a tail 2-3-4 whose last link does not count.
    const std::vector<std::vector<uint32_t>> links = {{1, 2}, {0, 2}, {1, 0, 3}, {2, 4}, {3}};
    struct Lists {
        const std::vector<std::vector<uint32_t>>& links;
        bool Holds(uint32_t) const { return true; }
        std::span<const uint32_t> Links(uint32_t piece) const { return links[piece]; }
        uint32_t Piece(uint32_t other) const { return other; }
        bool Counts(uint32_t other) const { return other != 4; }
    };
    struct Recorder {
        std::vector<std::string>& events;
        void Enter(uint32_t piece, uint32_t from) { events.push_back("enter " + Name(piece) + " from " + Name(from)); }
        void Met(uint32_t piece, uint32_t other) { events.push_back("met " + Name(piece) + "-" + Name(other)); }
        void Leave(uint32_t piece, uint32_t from) { events.push_back("leave " + Name(piece) + " to " + Name(from)); }
        static std::string Name(uint32_t p) { return p == AnchorReach::kGround ? "ground" : std::to_string(p); }
    };
    std::vector<std::string> events;
    AnchorReach reach;
    const std::vector<uint32_t> anchors = {0};
    EXPECT_EQ(reach.Walk(5, anchors, Lists{links}, Recorder{events}), 4u);
    EXPECT_FALSE(reach.Reached(4));
    EXPECT_EQ(events, (std::vector<std::string>{"enter 0 from ground", "enter 1 from 0", "enter 2 from 1", "met 2-0", "enter 3 from 2",
                                                "leave 3 to 2", "leave 2 to 1", "leave 1 to 0", "met 0-2", "leave 0 to ground"}));
}

} // namespace
} // namespace kits::fracture

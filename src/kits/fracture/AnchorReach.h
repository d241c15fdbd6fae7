#pragma once
// Which pieces of a model the ground holds up: one depth-first walk from the anchors over the
// bonds, marking each piece it meets. The level tools and tests ask it of a model file (every bond
// counts); the support analysis (SupportAnalysis) asks it of a live model (only live bonds inside
// the main cluster count) and follows the walk through its events.
//
//   AnchorReach reach;
//   if (reach.Walk(asset) != asset.pieces.size()) ...   // some piece hangs in the air
//
// The walk starts at each anchor in the given order that holds and is not yet marked, and finishes
// everything reached from it before the next. From a piece it follows the piece's links in their
// order; a link back to the piece it was reached from is not followed. A caller that wants more
// than the marks passes an object with these three calls (NoEvents has them all empty):
//   Enter(piece, from)  piece is marked; from is the piece it was reached from, or kGround
//   Met(piece, other)   a link of piece leads to other, already marked (not the piece it came from)
//   Leave(piece, from)  everything reached through piece has been left
// The buffers are kept between walks: after the first walk of a model's size a walk allocates
// nothing. Any thread, one walk at a time per object.

#include <cstdint>
#include <span>
#include <vector>

namespace kits::fracture {

class FractureAsset;

class AnchorReach {
public:
    // The `from` of an anchor the walk starts at.
    static constexpr uint32_t kGround = 0xFFFFFFFFu;

    struct NoEvents {
        void Enter(uint32_t, uint32_t) {}
        void Met(uint32_t, uint32_t) {}
        void Leave(uint32_t, uint32_t) {}
    };

    // Walks a model of `pieceCount` pieces as `model` shows it:
    //   bool Holds(anchor)    whether the anchor still rests on the ground
    //   Links(piece)          the piece's links, as a span
    //   uint32_t Piece(link)  the piece a link joins it to
    //   bool Counts(link)     whether the walk may follow the link (asked only of links it might take)
    // from each of `anchors` that holds. Pieces and anchors beyond the model are ignored. Returns how
    // many pieces are marked.
    template <class Model, class Events = NoEvents>
    uint32_t Walk(uint32_t pieceCount, std::span<const uint32_t> anchors, const Model& model, Events&& events = {});
    // Walks a finalized model file over all its bonds from all its anchors.
    uint32_t Walk(const FractureAsset& asset);

    // Whether the last walk marked `piece` (false beyond its piece count).
    bool Reached(uint32_t piece) const { return piece < m_reached.size() && m_reached[piece] != 0; }
    // The first piece the last walk did not mark, or its piece count when it marked all.
    uint32_t FirstUnreached() const;
    uint32_t Count() const { return m_count; }

private:
    struct Frame {
        uint32_t piece;
        uint32_t from;
        uint32_t next; // the next of the piece's links to look at
    };

    void Start(uint32_t pieceCount);
    template <class Events>
    void Enter(uint32_t piece, uint32_t from, Events& events) {
        m_reached[piece] = 1;
        ++m_count;
        m_frames.push_back({piece, from, 0});
        events.Enter(piece, from);
    }

    std::vector<uint8_t> m_reached; // one entry per piece, 1 = held up
    std::vector<Frame> m_frames;
    uint32_t m_count = 0;
};

template <class Model, class Events>
uint32_t AnchorReach::Walk(uint32_t pieceCount, std::span<const uint32_t> anchors, const Model& model, Events&& events) {
    Start(pieceCount);
    for (uint32_t anchor : anchors) {
        if (anchor >= pieceCount || m_reached[anchor] || !model.Holds(anchor)) continue;
        Enter(anchor, kGround, events);
        while (!m_frames.empty()) {
            Frame& top = m_frames.back();
            const uint32_t piece = top.piece;
            const auto pieceLinks = model.Links(piece);
            bool descended = false;
            while (top.next < pieceLinks.size()) {
                const auto& link = pieceLinks[top.next++];
                const uint32_t other = model.Piece(link);
                if (other >= pieceCount || other == top.from || !model.Counts(link)) continue;
                if (!m_reached[other]) {
                    Enter(other, piece, events); // `top` is no longer valid
                    descended = true;
                    break;
                }
                events.Met(piece, other);
            }
            if (descended) continue;
            const Frame done = m_frames.back();
            m_frames.pop_back();
            events.Leave(done.piece, done.from);
        }
    }
    return m_count;
}

} // namespace kits::fracture

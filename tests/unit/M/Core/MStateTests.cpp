/*
 * Checks a small state holder that keeps an owner, the current and the previous state, and a list
 * of listeners called on each real change. Most tests attach recording listeners, change the state
 * through setState or the current setter, and compare what was recorded. The last one changes the
 * state and the listener list from inside a listener, which fixes the order of nested
 * notifications.
 */
#include "M/Core/MState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Phase : int { NONE = 0, A = 1, B = 2, C = 3 };

struct Owner {
    int id = 42;
};

using State = M::MState<Owner, Phase>;

// Records (prev, current) as each listener saw them.
struct Seen {
    std::vector<std::pair<Phase, Phase>> calls;
    State::Handler Listener() {
        // Captures this, so the Seen object must stay alive and in place for as long as the state
        // may call the listener. Both values are read from the state during the call, when they
        // already describe the new change.
        return [this](State& s) { calls.emplace_back(s.prev(), s.current()); };
    }
};

TEST(MStateTest, StartsInTheInitialStateWithItsOwner) {
    Owner owner;
    State state(&owner, Phase::A);
    EXPECT_EQ(state.target(), &owner);
    EXPECT_EQ(state.current(), Phase::A);
    // Before any change prev equals the initial state; there is no separate "no previous" value.
    EXPECT_EQ(state.prev(), Phase::A);
}

TEST(MStateTest, WritingThePresentValueCallsNoListener) {
    Owner owner;
    State state(&owner, Phase::A);
    Seen seen;
    state.addStateChangeHandler(seen.Listener());
    state.setState(Phase::B);
    // The state is already B from the line above, so neither this write nor the next counts as a
    // change. Just the step from A to B is recorded, and prev stays A instead of becoming B.
    state.current(Phase::B);
    state.setState(Phase::B);
    EXPECT_EQ(seen.calls.size(), 1u);
    EXPECT_EQ(state.prev(), Phase::A) << "prev is left as it was";
}

TEST(MStateTest, TwoChangesLeavePrevAndCurrentAndCallTwice) {
    Owner owner;
    State state(&owner, Phase::A);
    Seen first, second;
    state.addStateChangeHandler(first.Listener());
    state.addStateChangeHandler(second.Listener());
    state.current(Phase::B);
    state.setState(Phase::C);
    EXPECT_EQ(state.prev(), Phase::B);
    EXPECT_EQ(state.current(), Phase::C);
    // One pair per change, and each begins with the state the one before it ended in.
    const std::vector<std::pair<Phase, Phase>> expected{{Phase::A, Phase::B}, {Phase::B, Phase::C}};
    EXPECT_EQ(first.calls, expected);
    EXPECT_EQ(second.calls, expected);
}

TEST(MStateTest, RemovedAndClearedListenersAreNotCalled) {
    Owner owner;
    State state(&owner, Phase::NONE);
    Seen kept, removed;
    state.addStateChangeHandler(kept.Listener());
    const State::HandlerId id = state.addStateChangeHandler(removed.Listener());
    EXPECT_TRUE(state.removeStateChangeHandler(id));
    // An id works once; removing it again reports false and does no harm to the other listener.
    EXPECT_FALSE(state.removeStateChangeHandler(id));
    state.setState(Phase::A);
    EXPECT_EQ(kept.calls.size(), 1u);
    EXPECT_TRUE(removed.calls.empty());

    state.clearStateChangeHandler();
    state.setState(Phase::B);
    EXPECT_EQ(kept.calls.size(), 1u);
}

TEST(MStateTest, ListenerMayChangeStateAndListenersDuringAChange) {
    Owner owner;
    State state(&owner, Phase::A);
    std::vector<std::string> log;
    // Declared ahead of the registration because the listener captures it by reference, and the id
    // is only known once addStateChangeHandler returns.
    State::HandlerId selfId = 0;
    // First listener: on B, moves on to C (a nested change) and removes itself.
    selfId = state.addStateChangeHandler([&](State& s) {
        log.push_back("first " + std::to_string(static_cast<int>(s.current())));
        if (s.current() == Phase::B) {
            // Has to come before the nested setState. Otherwise this listener would still be
            // attached when the change to C starts and would log "first 3" as well.
            s.removeStateChangeHandler(selfId);
            s.setState(Phase::C);
        }
    });
    // Reads the state at the moment it is called. The nested change calls it with C, and when the
    // outer change gets to it the state is still C, so it logs 3 twice and never 2.
    state.addStateChangeHandler([&](State& s) { log.push_back("second " + std::to_string(static_cast<int>(s.current()))); });

    state.setState(Phase::B);
    // The nested change to C runs inside the outer one with the listeners attached at its start
    // (the first one had removed itself); the outer change then finishes its own snapshot.
    EXPECT_EQ(log, (std::vector<std::string>{"first 2", "second 3", "second 3"}));
    EXPECT_EQ(state.current(), Phase::C);
    // The nested step from B to C was the last real change, and finishing the outer one does not
    // set prev back to A.
    EXPECT_EQ(state.prev(), Phase::B);

    log.clear();
    state.setState(Phase::A);
    EXPECT_EQ(log, (std::vector<std::string>{"second 1"}));
}

} // namespace

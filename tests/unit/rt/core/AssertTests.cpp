/*
 * Checks that a false WRK_ASSERT ends the process and prints its condition, sentence and place,
 * and that dereferencing an empty Ref ends it too.
 */
#include "RuntimeFixture.h"

#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Object.h"

using namespace testing_rt;

namespace {

using AssertDeathTest = RuntimeTest;

// Checked in every build: the test run is a release build.
TEST_F(AssertDeathTest, AFalseConditionAbortsNamingTheSentenceAndThePlace) {
    // The threadsafe style starts the test program anew for the child instead of only forking, so
    // threads already running here cannot upset it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int positive = -1;
    EXPECT_DEATH(WRK_ASSERT(positive > 0, "The count must be positive."),
                 "AssertTests.cpp:[0-9]+: assertion failed: positive > 0: The count must be positive.");
    WRK_ASSERT(positive < 0, "A true condition goes on.");
}

TEST_F(AssertDeathTest, TheRuntimesOwnChecksAreOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rt::Ref<rt::GameObject> empty;
    EXPECT_DEATH(static_cast<void>(empty->name()), "Dereferenced an empty Ref");
}

} // namespace

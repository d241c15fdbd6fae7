/*
 * Checks that a message written under a hold reaches stderr only when the hold prints it or ends,
 * and not at all once dropped. The tests write inside Printed and compare the exact text, so an
 * early, doubled or lost line fails. A LogCapture stands apart from the printing and sees each
 * message as it is written.
 */
#include "rt/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the log prints while `write` runs.
template <class F>
std::string Printed(F&& write) {
    // googletest allows one stderr capture at a time, so calls of Printed must not be nested.
    testing::internal::CaptureStderr();
    write();
    return testing::internal::GetCapturedStderr();
}

// Warnings and errors printed, as in the game (the test runner may print less).
class LogHold : public testing::Test {
protected:
    void SetUp() override {
        m_level = rt::Log::PrintLevel();
        rt::Log::SetPrintLevel(rt::LogLevel::Warning);
    }
    void TearDown() override { rt::Log::SetPrintLevel(m_level); }
    rt::LogLevel m_level = rt::LogLevel::Warning;
};

TEST_F(LogHold, KeepsThePrintingBackUntilPrintedAndCapturesSeeEachMessageAtOnce) {
    rt::LogCapture capture;
    rt::LogHold hold;
    EXPECT_EQ(Printed([] { rt::Log::Error("[Test] held"); }), "");
    EXPECT_EQ(capture.Count(rt::LogLevel::Error, "held"), 1) << "the capture sees it as it is written";
    ASSERT_EQ(hold.Entries().size(), 1u);
    EXPECT_EQ(Printed([&] { hold.Print(); }), "error: [Test] held\n");
    EXPECT_EQ(Printed([] { rt::Log::Warning("[Test] after"); }), "warning: [Test] after\n") << "printed holds no more";
    EXPECT_EQ(capture.Count(rt::LogLevel::Error, "held"), 1) << "printing the held message gives the captures nothing new";
}

TEST_F(LogHold, ADroppedMessageIsNeverPrintedAndWhatIsStillHeldIsPrintedAtTheEnd) {
    EXPECT_EQ(Printed([] {
                  rt::LogHold held;
                  rt::Log::Error("[Test] folded");
                  // Drop empties the hold but does not end it: the next error is held as well and
                  // comes out when the hold leaves the lambda's scope, before the capture is read.
                  held.Drop();
                  rt::Log::Error("[Test] after the drop");
              }),
              "error: [Test] after the drop\n");
    EXPECT_EQ(Printed([] {
                  rt::LogHold held;
                  rt::Log::Warning("[Test] kept");
              }),
              "warning: [Test] kept\n");
}

TEST_F(LogHold, AnInnerHoldPrintsIntoTheOneAroundIt) {
    EXPECT_EQ(Printed([] {
                  rt::LogHold outer;
                  {
                      rt::LogHold inner;
                      rt::Log::Error("[Test] inner");
                      // Hands the message to the outer hold instead of stderr, so the outer Drop
                      // can still discard it.
                      inner.Print();
                  }
                  EXPECT_EQ(outer.Entries().size(), 1u);
                  outer.Drop();
              }),
              "");
}

} // namespace

/*
 * Checks the assertion helpers, which return whether the condition held and log one warning when
 * it did not. A log capture opened at the start of a test collects the entries, and the tests then
 * compare their number, level and text. The report begins with the caller's class and method, so a
 * probe in a nested namespace supplies a known caller, and the parser that splits compiler
 * signatures is also tested directly on fixed strings.
 */
#include "M/Core/MAssert.h"

#include "rt/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace M::AssertProbe {

// Stands in for the UI root asking for a template path it does not have.
struct MUIManager {
    // Line number that the report should carry, stored when GetUI runs so that the expected text
    // needs no fixed number.
    static int lastLine;
    static bool GetUI(const std::string& uiName) {
        const char* uiPath = nullptr;
        // The assertion has to stay on the line directly after this one. Anything inserted between
        // them, even a comment, makes the recorded number wrong and fails the report test.
        lastLine = __LINE__ + 1;
        return MAssert::AssertNotNull(uiPath, "uiPath is null with uiName : " + uiName);
    }
};
int MUIManager::lastLine = 0;

} // namespace M::AssertProbe

namespace {

// Neither a pointer nor a smart pointer, only explicitly convertible to bool; it shows that
// AssertNotNull accepts such handle-like types as well.
struct Flag {
    bool set = false;
    explicit operator bool() const { return set; }
};

TEST(MAssertTest, NotNullPresentLogsNothing) {
    rt::LogCapture log;
    int value = 3;
    auto shared = std::make_shared<int>(1);
    EXPECT_TRUE(M::MAssert::AssertNotNull(&value));
    EXPECT_TRUE(M::MAssert::AssertNotNull(shared));
    EXPECT_TRUE(M::MAssert::AssertNotNull(Flag{true}));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(MAssertTest, NotNullMissingLogsOneWarningEach) {
    rt::LogCapture log;
    int* raw = nullptr;
    std::unique_ptr<int> unique;
    EXPECT_FALSE(M::MAssert::AssertNotNull(raw));
    EXPECT_FALSE(M::MAssert::AssertNotNull(unique, "no rig"));
    EXPECT_FALSE(M::MAssert::AssertNotNull(Flag{}));
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning), 3);
    // The raw pointer and the Flag were passed without a message and get the default text; the
    // unique_ptr brought its own, which replaces it.
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "() : Object is null\nFile -> "), 2);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "() : no rig\n"), 1);
}

TEST(MAssertTest, ReportNamesDottedClassMethodFileAndLine) {
    rt::LogCapture log;
    EXPECT_FALSE(M::AssertProbe::MUIManager::GetUI("Alert"));
    ASSERT_EQ(log.Entries().size(), 1u);
    // The namespaces and the class are joined with dots instead of "::", and the method name
    // follows outside the brackets.
    const std::string expected = "[M.AssertProbe.MUIManager] GetUI() : uiPath is null with uiName : Alert\nFile -> " +
                                 std::string(__FILE__) + " (" + std::to_string(M::AssertProbe::MUIManager::lastLine) + ")";
    EXPECT_EQ(log.Entries()[0].text, expected);
}

TEST(MAssertTest, AssertReportsTextOrErrorMessageOnlyWhenFalse) {
    rt::LogCapture log;
    EXPECT_TRUE(M::MAssert::Assert(true, "unused"));
    EXPECT_TRUE(M::MAssert::Assert(true, std::runtime_error("unused")));
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_FALSE(M::MAssert::Assert(false, "count mismatch"));
    EXPECT_FALSE(M::MAssert::Assert(false, std::runtime_error("disk gone")));
    ASSERT_EQ(log.Entries().size(), 2u);
    // GoogleTest puts the body of a TEST into a generated class with a method named TestBody,
    // which is therefore the reported caller. The search starts at the closing bracket, so the
    // generated class name does not matter.
    EXPECT_NE(log.Entries()[0].text.find("] TestBody() : count mismatch\nFile -> "), std::string::npos);
    EXPECT_NE(log.Entries()[1].text.find("() : disk gone\n"), std::string::npos);
}

TEST(MAssertTest, PauseWithoutBreakVariableOnlyReports) {
    ::unsetenv("WRECKONING_BREAK_ON_ASSERT");
    rt::LogCapture log;
    // The third argument asks for a pause. With the variable unset the call still returns false
    // and logs its warning, and the test carries on.
    EXPECT_FALSE(M::MAssert::Assert(false, "paused", true));
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "paused"), 1);
}

TEST(MAssertTest, ParseCallerFromCompilerSignatures) {
    struct Case {
        const char* signature;
        const char* className;
        const char* method;
    };
    // The harder signatures have parentheses or spaces in misleading places. In the Tpl case the
    // first "(" belongs to the return type std::function<void(int)>, so cutting there would miss
    // the method; the expected split is M.X and Tpl. A lambda is reported as its enclosing method,
    // the "[with ...]" suffix is dropped, and a free function has an empty class name.
    const Case cases[] = {
        {"bool M::MUIManager::GetUI(std::string)", "M.MUIManager", "GetUI"},
        {"static bool M::MUIManager::GetUI(std::string)", "M.MUIManager", "GetUI"},
        {"M::MUIManager::GetUI(std::string)::<lambda()>", "M.MUIManager", "GetUI"},
        {"M::MUIManager::MUIManager()", "M.MUIManager", "MUIManager"},
        {"M::MUIManager::~MUIManager()", "M.MUIManager", "~MUIManager"},
        {"std::string M::MUIManager::Name() const", "M.MUIManager", "Name"},
        {"static std::function<void(int)> M::X::Tpl(T) [with T = int]", "M.X", "Tpl"},
        {"void M::Box<T>::In::f() [with T = int]", "M.Box<T>.In", "f"},
        {"bool M::X::operator()(int)", "M.X", "operator()"},
        {"bool M::X::operator<(const M::X&) const", "M.X", "operator<"},
        {"void M::{anonymous}::anon()", "M.{anonymous}", "anon"},
        {"void freeFn()", "", "freeFn"},
        {"int main()", "", "main"},
    };
    for (const Case& c : cases) {
        const M::MAssert::Caller caller = M::MAssert::ParseCaller(c.signature);
        EXPECT_EQ(caller.className, c.className) << c.signature;
        EXPECT_EQ(caller.methodName, c.method) << c.signature;
    }
}

} // namespace

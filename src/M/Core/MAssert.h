#pragma once
// Soft assertions of the framework: a failed check writes one warning naming the calling class,
// method, file and line, and returns false so the caller can carry on. Nothing is thrown.
//
// The report reads "[{class}] {method}() : {text}\nFile -> {file} ({line})", where {class} is the
// caller's declaring class with namespaces joined by dots ("M.MUIManager"; empty for a free
// function). With pauseEnable, a failed check also raises SIGTRAP when the environment variable
// WRECKONING_BREAK_ON_ASSERT is set, so a debugger stops at the caller; otherwise nothing more.
// Main thread only.

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace M {

class MAssert {
public:
    // True when `assertion` holds; otherwise reports `assertString` and returns false.
    static bool Assert(bool assertion, std::string_view assertString, bool pauseEnable = false,
                       std::source_location loc = std::source_location::current());

    // The same, reporting the message of `e`.
    static bool Assert(bool assertion, const std::exception& e, bool pauseEnable = false,
                       std::source_location loc = std::source_location::current());

    // True when `obj` is present: a non-null raw or smart pointer, or anything that converts
    // (explicitly) to true, such as a live rt::Ref. Otherwise reports and returns false.
    template <class T>
    static bool AssertNotNull(const T& obj, std::string_view assertString = "Object is null",
                              bool pauseEnable = false,
                              std::source_location loc = std::source_location::current()) {
        if (static_cast<bool>(obj)) return true;
        Report(assertString, pauseEnable, loc);
        return false;
    }

    // The caller's declaring class (dotted) and method name, read from a compiler function
    // signature such as "bool M::MUIManager::GetUI(std::string)" -> {"M.MUIManager", "GetUI"}.
    // Inside a lambda the enclosing function is named.
    struct Caller {
        std::string className;
        std::string methodName;
    };
    static Caller ParseCaller(std::string_view functionName);

    // The full report text for a failure at `loc`.
    static std::string BuildReport(std::string_view assertString, const std::source_location& loc);

private:
    static void Report(std::string_view assertString, bool pauseEnable, const std::source_location& loc);
};

} // namespace M

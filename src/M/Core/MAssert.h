#pragma once
// Soft assertions of the framework: a failed check writes one warning naming the calling class,
// method, file and line, and returns false so the caller can carry on. Nothing is thrown.
//
// The report reads "[{class}] {method}() : {text}\nFile -> {file} ({line})", where {class} is the
// caller's declaring class with namespaces joined by dots ("M.MUIManager"; empty for a free
// function). With pauseEnable, a failed check also raises SIGTRAP when the environment variable
// WRECKONING_BREAK_ON_ASSERT is set, so a debugger stops at the caller; otherwise nothing more.
// Main thread only.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace M {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// Where std::source_location is missing (clang 14 over libstdc++ 12, the fuzzing build): file,
// line and the bare function name, so reports there name the method but not its class.
struct SourceLocation {
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE(),
                                            const char* function = __builtin_FUNCTION()) noexcept {
        SourceLocation loc;
        loc.m_file = file;
        loc.m_line = line;
        loc.m_function = function;
        return loc;
    }
    constexpr const char* file_name() const noexcept { return m_file; }
    constexpr const char* function_name() const noexcept { return m_function; }
    constexpr std::uint_least32_t line() const noexcept { return m_line; }
    constexpr std::uint_least32_t column() const noexcept { return 0; }

private:
    const char* m_file = "";
    const char* m_function = "";
    std::uint_least32_t m_line = 0;
};
#endif

class MAssert {
public:
    // True when `assertion` holds; otherwise reports `assertString` and returns false.
    static bool Assert(bool assertion, std::string_view assertString, bool pauseEnable = false,
                       SourceLocation loc = SourceLocation::current());

    // The same, reporting the message of `e`.
    static bool Assert(bool assertion, const std::exception& e, bool pauseEnable = false,
                       SourceLocation loc = SourceLocation::current());

    // True when `obj` is present: a non-null raw or smart pointer, or anything that converts
    // (explicitly) to true, such as a live rt::Ref. Otherwise reports and returns false.
    template <class T>
    static bool AssertNotNull(const T& obj, std::string_view assertString = "Object is null",
                              bool pauseEnable = false,
                              SourceLocation loc = SourceLocation::current()) {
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
    static std::string BuildReport(std::string_view assertString, const SourceLocation& loc);

private:
    static void Report(std::string_view assertString, bool pauseEnable, const SourceLocation& loc);
};

} // namespace M

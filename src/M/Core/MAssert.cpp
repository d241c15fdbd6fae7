#include "M/Core/MAssert.h"

#include "rt/core/Log.h"

#include <csignal>
#include <cstdlib>

namespace M {
namespace {

// Drops a trailing " [with T = ...]" that g++ appends to template signatures.
std::string_view StripTemplateClause(std::string_view s) {
    if (!s.empty() && s.back() == ']') {
        if (const auto with = s.rfind(" [with "); with != std::string_view::npos) return s.substr(0, with);
    }
    return s;
}

// A lambda's signature is "Enclosing::Function(args)::<lambda(...)>"; name the enclosing one.
std::string_view StripLambda(std::string_view s) {
    if (const auto lambda = s.find("::<lambda"); lambda != std::string_view::npos) return s.substr(0, lambda);
    return s;
}

// Position of the '(' that opens the parameter list, or npos.
std::size_t ParameterListStart(std::string_view s) {
    const auto close = s.rfind(')');
    if (close == std::string_view::npos) return std::string_view::npos;
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (s[i] == ')') ++depth;
        else if (s[i] == '(' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// The qualified name ending at `end`: back to the first space outside template brackets.
std::string_view QualifiedNameBefore(std::string_view s, std::size_t end) {
    int depth = 0;
    std::size_t begin = end;
    while (begin > 0) {
        const char c = s[begin - 1];
        if (c == '>') ++depth;
        else if (c == '<' && depth > 0) --depth;
        else if (c == ' ' && depth == 0) break;
        --begin;
    }
    return s.substr(begin, end - begin);
}

// Position of the last "::" outside template brackets, or npos.
std::size_t LastScopeSeparator(std::string_view s) {
    int depth = 0;
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '<') ++depth;
        else if (s[i] == '>' && depth > 0) --depth;
        else if (depth == 0 && s[i] == ':' && s[i + 1] == ':') found = i++;
    }
    return found;
}

std::string Dotted(std::string_view scope) {
    std::string out;
    out.reserve(scope.size());
    int depth = 0;
    for (std::size_t i = 0; i < scope.size(); ++i) {
        const char c = scope[i];
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        if (depth == 0 && c == ':' && i + 1 < scope.size() && scope[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

MAssert::Caller MAssert::ParseCaller(std::string_view functionName) {
    std::string_view s = StripLambda(StripTemplateClause(functionName));
    const std::size_t params = ParameterListStart(s);
    if (params == std::string_view::npos) return {{}, std::string(s)};
    std::string_view head = s.substr(0, params);

    // Operators carry brackets and symbols in their names ("operator()", "operator<"), so the
    // method name is taken from the keyword on and the scope is read from what precedes it.
    std::string_view scope;
    std::string_view method;
    const auto op = head.rfind("operator");
    if (op != std::string_view::npos && op >= 2 && head.substr(op - 2, 2) == "::") {
        method = head.substr(op);
        scope = QualifiedNameBefore(head, op - 2);
    } else {
        const std::string_view qualified = QualifiedNameBefore(head, head.size());
        const std::size_t sep = LastScopeSeparator(qualified);
        if (sep == std::string_view::npos) return {{}, std::string(qualified)};
        scope = qualified.substr(0, sep);
        method = qualified.substr(sep + 2);
    }
    return {Dotted(scope), std::string(method)};
}

std::string MAssert::BuildReport(std::string_view assertString, const SourceLocation& loc) {
    const Caller caller = ParseCaller(loc.function_name());
    std::string text = "[" + caller.className + "] " + caller.methodName + "() : ";
    text += assertString;
    text += "\nFile -> ";
    text += loc.file_name();
    text += " (" + std::to_string(loc.line()) + ")";
    return text;
}

bool MAssert::Assert(bool assertion, std::string_view assertString, bool pauseEnable, SourceLocation loc) {
    if (assertion) return true;
    Report(assertString, pauseEnable, loc);
    return false;
}

bool MAssert::Assert(bool assertion, const std::exception& e, bool pauseEnable, SourceLocation loc) {
    if (assertion) return true;
    Report(e.what(), pauseEnable, loc);
    return false;
}

void MAssert::Report(std::string_view assertString, bool pauseEnable, const SourceLocation& loc) {
    rt::Log::Warning(BuildReport(assertString, loc));
    if (pauseEnable && std::getenv("WRECKONING_BREAK_ON_ASSERT") != nullptr) std::raise(SIGTRAP);
}

} // namespace M

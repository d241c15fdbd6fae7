/*
 * Routes each message first to every live capture, then either to the innermost hold or to stderr.
 * Captures and holds register themselves in one shared state when built and leave it when
 * destroyed, so their addresses must stay fixed meanwhile. The print level is applied only at the
 * moment of printing, so captures and holds receive messages of every level.
 */
#include "rt/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace rt {
namespace {

struct LogState {
    LogLevel printLevel = LogLevel::Warning;
    std::vector<LogCapture*> captures;
    std::vector<LogHold*> holds; // innermost last
};

// Built on first use, so logging also works from the initialisers of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: break;
    }
    return "?";
}

// Prints one message to stderr when its level is printed.
void PrintNow(LogLevel level, std::string_view text) {
    // With the default level Warning (1), Debug (0) is dropped while Warning and Error (2) are
    // printed.
    if (level >= State().printLevel) {
        std::fprintf(stderr, "%s: %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    for (LogCapture* capture : state.captures) {
        capture->m_entries.push_back({level, std::string(text)});
    }
    if (!state.holds.empty()) {
        state.holds.back()->m_entries.push_back({level, std::string(text)});
        return;
    }
    PrintNow(level, text);
}

LogHold::LogHold() { State().holds.push_back(this); }

LogHold::~LogHold() { Print(); }

void LogHold::Stop() {
    if (!m_holding) return;
    m_holding = false;
    auto& holds = State().holds;
    holds.erase(std::remove(holds.begin(), holds.end(), this), holds.end());
}

void LogHold::Print() {
    // Leaving the list first keeps the loop below from handing the messages back to this same
    // hold. The swap leaves m_entries empty, so the destructor's own Print repeats nothing.
    // Captures are not fed again, as they saw each message in Write.
    Stop();
    std::vector<LogEntry> held;
    held.swap(m_entries);
    LogState& state = State();
    for (LogEntry& e : held) {
        if (!state.holds.empty()) {
            state.holds.back()->m_entries.push_back(std::move(e));
        } else {
            PrintNow(e.level, e.text);
        }
    }
}

void LogHold::Drop() {
    Stop();
    m_entries.clear();
}

void Log::SetPrintLevel(LogLevel level) { State().printLevel = level; }
LogLevel Log::PrintLevel() { return State().printLevel; }

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& captures = State().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    }));
}

bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

} // namespace rt

#pragma once
// The runtime's log. Messages carry their source tag in the text ("[ObjectPool] ..."); the log
// adds the level. Every message also reaches the installed sinks, which is how tests capture it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Off is only a print level: nothing is printed (fuzzing runs, which feed millions of bad files).
enum class LogLevel { Debug = 0, Warning = 1, Error = 2, Off = 3 };

struct LogEntry {
    LogLevel level = LogLevel::Debug;
    std::string text;
};

class Log {
public:
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Messages below this level are not printed to stderr (sinks still receive them).
    // Default: Warning, so debug chatter stays out of headless runs unless asked for.
    static void SetPrintLevel(LogLevel level);
    static LogLevel PrintLevel();
};

// Collects every log message written while it lives. Nested captures each see all messages.
// Main thread only.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return m_entries; }
    // Number of entries at `level` whose text contains `fragment` (empty matches all).
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { m_entries.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> m_entries;
};

// Holds back the printing of what is written while it lives; the captures still see each message
// as it is written. The holder then prints what was held (Print) or forgets it (Drop), for
// instance to fold a lower layer's messages into one error of its own. What is still held when it
// goes is printed. Holds nest (the innermost holds; what it prints goes to the one around it).
// Main thread only.
class LogHold {
public:
    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    const std::vector<LogEntry>& Entries() const { return m_entries; }
    // Prints the held messages, in order, as they would have been, and holds no more.
    void Print();
    // Forgets the held messages and holds no more.
    void Drop();

private:
    friend class Log;
    void Stop();
    std::vector<LogEntry> m_entries;
    bool m_holding = true;
};

} // namespace rt

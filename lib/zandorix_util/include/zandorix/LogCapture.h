#pragma once
// Test aid: while it lives, the process-wide logger is a synchronous one that keeps every message
// text (the part after the line prefix) in memory; the previous logger comes back afterwards.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Zandorix
{
class LogCapture
{
public:
    struct Entry
    {
        spdlog::level::level_enum level;
        std::string text;
    };

    explicit LogCapture (spdlog::level::level_enum level = spdlog::level::trace);
    ~LogCapture();
    LogCapture (const LogCapture&) = delete;
    LogCapture& operator= (const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    /** True when a message at that level contains the text. */
    bool contains (spdlog::level::level_enum level, const std::string& text) const;
    /** True when a message at any level contains the text. */
    bool contains (const std::string& text) const;
    /** How many messages, at any level, contain the text. */
    size_t count (const std::string& text) const;
    void clear();

    class Sink;

private:
    std::shared_ptr<Sink> sink;
    std::shared_ptr<spdlog::logger> previous;
};
} // namespace Zandorix

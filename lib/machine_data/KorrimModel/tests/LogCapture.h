/*
 * Swaps the process-wide logger for one that writes to an in-memory ring, so a test can search
 * what was logged by text.
 */
#pragma once

#include "zandorix/ZandorixLogger.h"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>

namespace korrimtest
{
/** Makes a capturing logger the process-wide one for the life of the object. */
class LogCapture
{
public:
    LogCapture()
    {
        sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
        // Each kept line begins with its level name, so a search for "error" matches the level as
        // well as the message.
        sink->set_pattern("%l %v");
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        previous = Zandorix::ZandorixLogger::setLogger(logger);
    }
    // Puts back the logger found at construction, so nested captures must end in reverse order.
    ~LogCapture() { Zandorix::ZandorixLogger::setLogger(previous); }

    size_t count(const std::string& text) const
    {
        const auto all = sink->last_formatted();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    bool contains(const std::string& text) const { return count(text) > 0; }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::shared_ptr<spdlog::logger> previous;
};
}  // namespace korrimtest

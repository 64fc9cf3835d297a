#pragma once

#include "zandorix/ZandorixLogger.h"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

/** Makes a capturing logger the process-wide one for the life of the object. */
class LogCapture
{
public:
    LogCapture()
    {
        sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
        sink->set_pattern("%l %v");
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        previous = Zandorix::ZandorixLogger::setLogger(logger);
    }
    ~LogCapture() { Zandorix::ZandorixLogger::setLogger(previous); }

    std::vector<std::string> lines() const { return sink->last_formatted(); }

    /** Number of lines containing text. */
    size_t count(const std::string& text) const
    {
        const auto all = newLines();
        return static_cast<size_t>(
            std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    bool contains(const std::string& text) const { return count(text) > 0; }
    void clear()
    {
        // The ring buffer cannot be emptied; remember how much to skip instead.
        skip = sink->last_formatted().size();
    }
    std::vector<std::string> newLines() const
    {
        auto all = lines();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())));
        return all;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::shared_ptr<spdlog::logger> previous;
    size_t skip = 0;
};

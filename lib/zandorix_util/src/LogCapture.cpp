#include "zandorix/LogCapture.h"

#include "zandorix/ZandorixLogger.h"

#include <spdlog/sinks/base_sink.h>

#include <mutex>

namespace Zandorix
{
class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex>
{
public:
    std::vector<Entry> snapshot()
    {
        std::lock_guard<std::mutex> guard (this->mutex_);
        return captured;
    }

    void reset()
    {
        std::lock_guard<std::mutex> guard (this->mutex_);
        captured.clear();
    }

protected:
    void sink_it_ (const spdlog::details::log_msg& msg) override
    {
        captured.push_back ({ msg.level, std::string (msg.payload.data(), msg.payload.size()) });
    }
    void flush_() override {}

private:
    std::vector<Entry> captured;
};

LogCapture::LogCapture (spdlog::level::level_enum level) : sink (std::make_shared<Sink>())
{
    auto logger = std::make_shared<spdlog::logger> (ZandorixLogger::loggerName, sink);
    logger->set_level (level);
    previous = ZandorixLogger::setLogger (logger);
}

LogCapture::~LogCapture() { ZandorixLogger::setLogger (previous); }

std::vector<LogCapture::Entry> LogCapture::entries() const { return sink->snapshot(); }

bool LogCapture::contains (spdlog::level::level_enum level, const std::string& text) const
{
    for (const auto& e : sink->snapshot())
        if (e.level == level && e.text.find (text) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::contains (const std::string& text) const { return count (text) > 0; }

size_t LogCapture::count (const std::string& text) const
{
    size_t n = 0;
    for (const auto& e : sink->snapshot())
        if (e.text.find (text) != std::string::npos)
            ++n;
    return n;
}

void LogCapture::clear() { sink->reset(); }
} // namespace Zandorix

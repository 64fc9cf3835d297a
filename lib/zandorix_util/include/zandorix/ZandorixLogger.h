#pragma once
// The process-wide logger "zandorix_logger" (spdlog) and the logging macros of the system.
//
//   TL_LOG_INFO("Device {} opened", uid);
//
// writes "<file>:<line> <function>: Device 42 opened" through the process-wide logger, with the file
// name right-aligned in 20 characters and the line number left-aligned in 5 (the message prefix
// "{:>20}:{:<5} {}: "). The format string must be a string literal. Before any logger exists (or
// after shutdown) the macros do nothing and format nothing; the same holds for a level below the
// logger's level. Safe to call from any thread.
#include <spdlog/spdlog.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace juce
{
class String;
}
class GlobalPreferencesIfc;

namespace Zandorix
{
class ZandorixLogger
{
public:
    /** Thrown by createLogger when the log file cannot be opened. */
    class Exception : public std::runtime_error
    {
    public:
        Exception() : std::runtime_error ("Failed to get log instance") {}
    };

    static constexpr const char* loggerName = "zandorix_logger";
    static constexpr const char* linePattern = "%d%m%C %H:%M:%S:%e P%P T%t %l %v";
    static constexpr const char* folderName = "Zandorix Tandemlink";
    static constexpr int maxFileIndex = 100;

    /** Fills the four settings from LogNumFiles, LogFileSize, LogLevel and LogFlushLevel. */
    void readSettings (GlobalPreferencesIfc& preferences);

    /** "trace" 0, "debug" 1, "info" 2, "warn" 3, "err" 4, "critical" 5, "off" 6 (exact, case
        sensitive); any other name gives 0. */
    static int levelFromName (const juce::String& name);

    /** stem + "_" + index + ".log". */
    static std::string makeLogFileName (const std::string& stem, int index);

    /** Editors: creates the process-wide logger unless there is one, on the first free file
        "<stem>_<n>.log" (n = 1..100) in the user's "Zandorix Tandemlink" folder; after 100 failures a
        logger that discards everything. Never throws. */
    void initialize (const std::string& fileName);

    /** Creates the folder if needed and the logger on the file in it; when the folder cannot be
        created, a logger on standard output instead. Throws Exception when the file cannot be opened
        (for instance because another process has it open). */
    void createLogger (const std::wstring& folder, const std::string& fileName);

    /** Synchronous logger on standard output with spdlog's default pattern and level. */
    static void createStdoutLogger();
    /** Logger whose sink discards every message. */
    static void createNullLogger();

    /** Flushes, clears the process-wide logger and removes it from spdlog's registry; when it
        returns, every message logged before is in the file. */
    static void shutdown();

    /** The process-wide logger, or nullptr when there is none. */
    static std::shared_ptr<spdlog::logger> getLogger();

    /** Makes a logger the process-wide one (nullptr clears it); returns the previous one. For the
        factory functions above and for tests that capture log output. */
    static std::shared_ptr<spdlog::logger> setLogger (std::shared_ptr<spdlog::logger> logger);

    /** The user's log folder: "Zandorix Tandemlink" under the user application data folder. */
    static std::wstring defaultFolder();

    int numberOfFiles = 10;
    int fileSize = 10485760;
    int level = 6;
    int flushLevel = 3;
};

namespace detail
{
constexpr const char* baseName (const char* path)
{
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

/** "Notification::setResponse" from "void Notification::setResponse(const Response&)". */
std::string_view qualifiedFunctionName (std::string_view prettyFunction);
} // namespace detail
} // namespace Zandorix

#define TL_LOG_AT(tlLevel, tlFormat, ...)                                                                                      \
    do                                                                                                                         \
    {                                                                                                                          \
        if (auto tlLogger_ = ::Zandorix::ZandorixLogger::getLogger(); tlLogger_ != nullptr && tlLogger_->should_log (tlLevel)) \
            tlLogger_->log (tlLevel, "{:>20}:{:<5} {}: " tlFormat, ::Zandorix::detail::baseName (__FILE__), __LINE__,          \
                            ::Zandorix::detail::qualifiedFunctionName (__PRETTY_FUNCTION__) __VA_OPT__ (, ) __VA_ARGS__);      \
    } while (false)

#define TL_LOG_TRACE(tlFormat, ...) TL_LOG_AT (::spdlog::level::trace, tlFormat __VA_OPT__ (, ) __VA_ARGS__)
#define TL_LOG_DEBUG(tlFormat, ...) TL_LOG_AT (::spdlog::level::debug, tlFormat __VA_OPT__ (, ) __VA_ARGS__)
#define TL_LOG_INFO(tlFormat, ...) TL_LOG_AT (::spdlog::level::info, tlFormat __VA_OPT__ (, ) __VA_ARGS__)
#define TL_LOG_WARN(tlFormat, ...) TL_LOG_AT (::spdlog::level::warn, tlFormat __VA_OPT__ (, ) __VA_ARGS__)
#define TL_LOG_ERROR(tlFormat, ...) TL_LOG_AT (::spdlog::level::err, tlFormat __VA_OPT__ (, ) __VA_ARGS__)
#define TL_LOG_CRITICAL(tlFormat, ...) TL_LOG_AT (::spdlog::level::critical, tlFormat __VA_OPT__ (, ) __VA_ARGS__)

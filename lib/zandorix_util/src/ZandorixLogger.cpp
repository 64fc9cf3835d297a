#include "zandorix/ZandorixLogger.h"

#include "zandorix/GlobalPreferencesIfc.h"

#include <juce_core/juce_core.h>

#include "win32/KnownFolders.h"
#include "win32/ShareMode.h"

#include <spdlog/async.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>

namespace Zandorix
{
namespace
{
// One logger per module (program or plug-in library): these statics live in each module, while
// spdlog's registry and its default thread pool are shared by every module of the process (Debian's
// spdlog is a shared library). So each module writes through its own thread pool and registers its
// logger under a name no other module holds.
std::shared_ptr<spdlog::logger> processLogger;
std::shared_ptr<spdlog::details::thread_pool> processThreadPool;
std::mutex registrationLock;
std::string registeredName;

spdlog::level::level_enum toSpdlogLevel (int level) { return static_cast<spdlog::level::level_enum> (std::clamp (level, 0, 6)); }

// "zandorix_logger", or "zandorix_logger_2", "_3"... when another module of the process has it.
std::string freeLoggerName()
{
    if (!registeredName.empty())
        return registeredName;
    std::string name = ZandorixLogger::loggerName;
    for (int n = 2; spdlog::get (name) != nullptr; ++n)
        name = std::string (ZandorixLogger::loggerName) + "_" + std::to_string (n);
    return name;
}

void registerAsProcessLogger (std::shared_ptr<spdlog::logger> logger)
{
    {
        const std::lock_guard<std::mutex> l (registrationLock);
        if (!registeredName.empty())
            spdlog::drop (registeredName);
        registeredName = logger->name();
        spdlog::register_logger (logger);
    }
    ZandorixLogger::setLogger (std::move (logger));
}

std::string loggerNameForThisModule()
{
    const std::lock_guard<std::mutex> l (registrationLock);
    if (!registeredName.empty())
        spdlog::drop (registeredName);
    registeredName.clear();
    return freeLoggerName();
}

// std::filesystem converts wide strings through the C locale, which fails on non-ASCII names
// unless the program has set a locale; convert as UTF-8 instead.
std::filesystem::path toPath (const std::wstring& folder) { return std::filesystem::path (juce::String (folder.c_str()).toStdString()); }

std::wstring toWide (const std::filesystem::path& path) { return juce::String::fromUTF8 (path.string().c_str()).toWideCharPointer(); }
} // namespace

void ZandorixLogger::readSettings (GlobalPreferencesIfc& preferences)
{
    numberOfFiles = preferences.getLogNumFiles();
    fileSize = preferences.getLogFileSize();
    level = levelFromName (preferences.getLogLevel());
    flushLevel = levelFromName (preferences.getLogFlushLevel());
}

int ZandorixLogger::levelFromName (const juce::String& name)
{
    static const char* const names[] = { "trace", "debug", "info", "warn", "err", "critical", "off" };
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return i;
    return 0;
}

std::string ZandorixLogger::makeLogFileName (const std::string& stem, int index) { return stem + "_" + std::to_string (index) + ".log"; }

std::wstring ZandorixLogger::defaultFolder()
{
    auto appData = win32::SHGetFolderPath (win32::Csidl::AppData);
    if (!appData)
        return {};
    return toWide (*appData / folderName);
}

void ZandorixLogger::initialize (const std::string& fileName)
{
    if (getLogger() != nullptr)
        return;

    std::string stem = fileName;
    if (fileName.size() >= 5)
    {
        const auto dot = fileName.rfind ('.');
        if (dot != std::string::npos)
            stem = fileName.substr (0, dot);
    }

    // At level "off" (the preferences' default) nothing is written, but the file is made all the
    // same: an empty log shows the program ran and where its log goes once logging is on.
    const std::wstring folder = defaultFolder();
    for (int index = 1; index <= maxFileIndex; ++index)
    {
        try
        {
            createLogger (folder, makeLogFileName (stem, index));
            return;
        }
        catch (...)
        {
        }
    }
    createNullLogger();
}

void ZandorixLogger::createLogger (const std::wstring& folder, const std::string& fileName)
{
    const std::filesystem::path folderPath = toPath (folder);
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory (folderPath, ec))
        std::filesystem::create_directories (folderPath, ec); // may lose a race with another process: fine
    if (folder.empty() || !std::filesystem::is_directory (folderPath, ec))
    {
        createStdoutLogger();
        TL_LOG_ERROR ("Failed to create logging folder for Zandorix Tandemlink. Logging to stdout instead.");
        return;
    }

    try
    {
        auto pool = std::make_shared<spdlog::details::thread_pool> (8192, 1);

        // Windows opens the active file denying writes to others; a second process of the same
        // program therefore fails here and moves on to the next file index.
        spdlog::file_event_handlers handlers;
        handlers.after_open = [] (const spdlog::filename_t& name, std::FILE* file)
        {
            if (!win32::denyWriteOthers (file))
                throw spdlog::spdlog_ex ("Failed opening file " + name + " for writing: in use by another writer");
        };

        // A non-positive size or count from the preferences would make the sink refuse to open;
        // fall back to the defaults rather than losing the log.
        const auto maxSize = static_cast<std::size_t> (fileSize > 0 ? fileSize : 10485760);
        const auto maxFiles = static_cast<std::size_t> (std::clamp (numberOfFiles, 0, 1000));
        const std::string path = (folderPath / fileName).string();

        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt> (path, maxSize, maxFiles, false, handlers);
        auto logger = std::make_shared<spdlog::async_logger> (loggerNameForThisModule(), std::move (sink), pool,
                                                              spdlog::async_overflow_policy::block);
        logger->set_formatter (std::make_unique<spdlog::pattern_formatter> (linePattern, spdlog::pattern_time_type::local, "\r\n"));
        logger->set_level (toSpdlogLevel (level));
        logger->flush_on (toSpdlogLevel (flushLevel));
        // The logger only keeps a weak reference to its pool.
        auto previousPool = std::atomic_exchange (&processThreadPool, std::move (pool));
        registerAsProcessLogger (logger);
    }
    catch (const spdlog::spdlog_ex& e)
    {
        std::cout << "Log initialization failed: " << e.what() << std::endl;
        throw Exception();
    }
}

void ZandorixLogger::createStdoutLogger()
{
    registerAsProcessLogger (
        std::make_shared<spdlog::logger> (loggerNameForThisModule(), std::make_shared<spdlog::sinks::stdout_sink_mt>()));
}

void ZandorixLogger::createNullLogger()
{
    registerAsProcessLogger (std::make_shared<spdlog::logger> (loggerNameForThisModule(), std::make_shared<spdlog::sinks::null_sink_mt>()));
}

void ZandorixLogger::shutdown()
{
    auto logger = setLogger (nullptr);
    if (logger != nullptr)
        logger->flush();
    {
        const std::lock_guard<std::mutex> l (registrationLock);
        if (!registeredName.empty())
            spdlog::drop (registeredName);
        registeredName.clear();
    }
    logger.reset();
    // Releasing this module's pool drains its queue and joins its worker, so the file is complete
    // and closed (and free for the next opener) when this returns. Other modules' logs go on.
    std::atomic_exchange (&processThreadPool, std::shared_ptr<spdlog::details::thread_pool>()).reset();
}

std::shared_ptr<spdlog::logger> ZandorixLogger::getLogger() { return std::atomic_load (&processLogger); }

std::shared_ptr<spdlog::logger> ZandorixLogger::setLogger (std::shared_ptr<spdlog::logger> logger)
{
    return std::atomic_exchange (&processLogger, std::move (logger));
}

namespace detail
{
std::string_view qualifiedFunctionName (std::string_view pretty)
{
    // Lambdas read "R Outer::f(args)::<lambda(args)>": name the enclosing function.
    if (const auto lambda = pretty.find ("::<lambda"); lambda != std::string_view::npos)
        pretty = pretty.substr (0, lambda);
    // Templates end in " [with T = ...]".
    if (const auto with = pretty.find (" [with "); with != std::string_view::npos)
        pretty = pretty.substr (0, with);

    // The parameter list: the last ')' and its matching '('.
    const auto close = pretty.rfind (')');
    if (close == std::string_view::npos)
        return pretty;
    int depth = 0;
    std::size_t open = std::string_view::npos;
    for (std::size_t i = close + 1; i-- > 0;)
    {
        if (pretty[i] == ')')
            ++depth;
        else if (pretty[i] == '(' && --depth == 0)
        {
            open = i;
            break;
        }
    }
    if (open == std::string_view::npos)
        return pretty;

    // The name runs back from '(' to a blank outside template brackets (or the start).
    std::size_t begin = 0;
    int angle = 0;
    const std::size_t end = open;
    for (std::size_t i = end; i-- > 0;)
    {
        const char c = pretty[i];
        if (c == '>')
            ++angle;
        else if (c == '<')
            --angle;
        else if (c == ' ' && angle <= 0)
        {
            begin = i + 1;
            break;
        }
    }
    auto name = pretty.substr (begin, end - begin);
    while (!name.empty() && (name.front() == '*' || name.front() == '&'))
        name.remove_prefix (1);
    return name;
}
} // namespace detail
} // namespace Zandorix

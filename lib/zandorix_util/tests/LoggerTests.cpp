/*
 * Exercises the process-wide logger from level names and line layout to file naming, rotation and
 * fallbacks. A typical test sets the level and limits on a ZandorixLogger, calls initialize or
 * createLogger, writes through the macros, shuts the logger down and then reads the file back.
 * initialize searches for a free numbered file, while createLogger uses the exact name it is
 * given. The macros go to the one shared logger rather than to a particular object, so tests must
 * not leave a logger behind. Locked files and child processes stand in for competing writers.
 */
#include "ChildProcess.h"
#include "TestSupport.h"

#include "zandorix/GlobalPreferences.h"
#include "zandorix/LogCapture.h"
#include "zandorix/ZandorixLogger.h"

#include "win32/ShareMode.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <unistd.h>

using Zandorix::ZandorixLogger;

namespace
{
// Gives a test its own configuration folder and a process without a logger. Shutdown runs on both
// sides of the test because the logger is global: one left over would make the next initialize
// share its file. The home member outlives TearDown, so the logger is shut down before the folder
// object is destroyed.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override { ZandorixLogger::shutdown(); }
    void TearDown() override { ZandorixLogger::shutdown(); }

    std::filesystem::path logFile (const std::string& name) const { return home.tandemlinkFolder() / name; }

    TempConfigHome home;
};

// Splits only on the full CR LF pair, so "a\r\nb\r\n" gives "a" and "b", and empty text gives no
// lines. A lone CR or LF stays inside its line, where the dot in the tests' patterns does not
// match it.
std::vector<std::string> splitCrlfLines (const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const auto end = text.find ("\r\n", start);
        if (end == std::string::npos)
        {
            lines.push_back (text.substr (start)); // an unterminated line: the test will flag it
            break;
        }
        lines.push_back (text.substr (start, end - start));
        // Steps over both characters of the pair. After a final CR LF, start equals the text size
        // and the loop ends without adding an empty line.
        start = end + 2;
    }
    return lines;
}
} // namespace

TEST (ZandorixLoggerNames, LevelFromName)
{
    // The numbers follow spdlog's level order. Names must match exactly, including case and
    // blanks, and anything else gives 0, the same as "trace". Note that "warn" and "err" are the
    // accepted spellings, while "warning" and "error" fall through to 0.
    const std::pair<const char*, int> cases[] = {
        { "trace", 0 }, { "debug", 1 }, { "info", 2 },    { "warn", 3 },  { "err", 4 }, { "critical", 5 }, { "off", 6 },
        { "Info", 0 },  { "", 0 },      { "warning", 0 }, { "error", 0 }, { "OFF", 0 }, { " off", 0 },
    };
    for (const auto& [name, level] : cases)
        EXPECT_EQ (ZandorixLogger::levelFromName (name), level) << '"' << name << '"';
}

TEST (ZandorixLoggerNames, QualifiedFunctionNames)
{
    // The result keeps scopes and template arguments of the class but drops the return type,
    // parameters, trailing const and "[with ...]" part. The harder inputs have blanks or
    // parentheses inside template arguments, which must not be taken for the start or end of the
    // name. The call operator keeps its own "()", and a lambda is reported as its enclosing
    // function.
    const std::pair<const char*, const char*> cases[] = {
        { "void Notification::setResponse(const Notification::Response&)", "Notification::setResponse" },
        { "ScopedThreadCharacteristics::ScopedThreadCharacteristicsImpl::ScopedThreadCharacteristicsImpl(ScopedThreadCharacteristics::"
          "TaskType, "
          "ScopedThreadCharacteristics::Priority)",
          "ScopedThreadCharacteristics::ScopedThreadCharacteristicsImpl::ScopedThreadCharacteristicsImpl" },
        { "ScopedThreadCharacteristics::ScopedThreadCharacteristicsImpl::~ScopedThreadCharacteristicsImpl()",
          "ScopedThreadCharacteristics::ScopedThreadCharacteristicsImpl::~ScopedThreadCharacteristicsImpl" },
        { "static std::vector<std::function<void(int)> > A::B<int>::make(int) const", "A::B<int>::make" },
        { "void Foo::bar(T) [with T = std::pair<int, int>]", "Foo::bar" },
        { "Foo::run()::<lambda(int)>", "Foo::run" },
        { "bool Foo::operator()(int)", "Foo::operator()" },
        { "int main()", "main" },
        { "const char* Zandorix::Thing::name() const", "Zandorix::Thing::name" },
    };
    for (const auto& [pretty, name] : cases)
        EXPECT_EQ (Zandorix::detail::qualifiedFunctionName (pretty), name) << pretty;
}

TEST_F (LoggerTest, MacrosDoNothingWithoutALogger)
{
    ASSERT_EQ (ZandorixLogger::getLogger(), nullptr);
    // Counts how often a macro evaluates its argument. It must stay 0 here, so callers may pass
    // costly expressions but must not rely on their side effects.
    int evaluated = 0;
    TL_LOG_ERROR ("no logger {}", ++evaluated);
    TL_LOG_TRACE ("plain text");
    EXPECT_EQ (evaluated, 0);

    // Below the logger's level nothing is evaluated or formatted either.
    Zandorix::LogCapture capture (spdlog::level::warn);
    TL_LOG_INFO ("below {}", ++evaluated);
    TL_LOG_WARN ("at {}", ++evaluated);
    // Only the warning passed the level check, so one increment and one captured entry are
    // expected.
    EXPECT_EQ (evaluated, 1);
    ASSERT_EQ (capture.entries().size(), 1u);
    // The file name has 15 characters and is padded to 20, which gives five blanks, the name and
    // the colon: 21 characters.
    EXPECT_EQ (capture.entries()[0].text.substr (0, 21), "     LoggerTests.cpp:");
}

TEST_F (LoggerTest, EveryLineMatchesThePattern)
{
    ZandorixLogger logger;
    // Level 0 lets the trace line through; a higher level would reduce the seven expected lines.
    logger.level = 0;
    logger.initialize ("Korrim_standalone.log");
    TL_LOG_TRACE ("trace {}", 1);
    TL_LOG_DEBUG ("debug");
    TL_LOG_INFO ("info {} {}", "two", 2);
    TL_LOG_WARN ("warn");
    TL_LOG_ERROR ("error");
    TL_LOG_CRITICAL ("critical");
    // Joining before the shutdown ensures that this line is logged while the logger still exists,
    // and that it comes last.
    std::thread ([] { TL_LOG_INFO ("from another thread"); }).join();
    ZandorixLogger::shutdown();

    const std::string text = readFile (logFile ("Korrim_standalone_1.log"));
    ASSERT_FALSE (text.empty());
    EXPECT_EQ (text.substr (text.size() - 2), "\r\n");
    const auto lines = splitCrlfLines (text);
    ASSERT_EQ (lines.size(), 7u);
    // The groups capture the level, the padding before the file name, the line number and the
    // message. The process ID is fixed to this process, whereas the thread ID may be any number
    // because one line comes from a second thread. That line is logged inside a lambda but must
    // still name TestBody, since the lambda suffix is removed from function names.
    const std::regex pattern ("^[0-3][0-9][01][0-9][0-9]{2} [0-2][0-9]:[0-5][0-9]:[0-6][0-9]:[0-9]{3} P" + std::to_string (::getpid()) +
                              " T[0-9]+ (trace|debug|info|warning|error|critical) ( *)LoggerTests.cpp:([0-9]+) *"
                              " LoggerTest_EveryLineMatchesThePattern_Test::TestBody: (.*)$");
    // The output spells the fourth level "warning", although the name accepted in settings is
    // "warn".
    const char* levels[] = { "trace", "debug", "info", "warning", "error", "critical", "info" };
    const char* texts[] = { "trace 1", "debug", "info two 2", "warn", "error", "critical", "from another thread" };
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        std::smatch m;
        ASSERT_TRUE (std::regex_match (lines[i], m, pattern)) << lines[i];
        EXPECT_EQ (m[1], levels[i]);
        EXPECT_EQ (m[2].length() + std::string ("LoggerTests.cpp").size(), 20u); // right-aligned in 20
        EXPECT_EQ (m[4].str(), texts[i]);
    }
    // The line number is left-aligned in a field of 5: "NNN  " then the blank before the name.
    EXPECT_NE (lines[0].find (".cpp:"), std::string::npos);
    std::smatch m;
    ASSERT_TRUE (std::regex_search (lines[0], m, std::regex ("\\.cpp:([0-9]+)( +)")));
    EXPECT_EQ (m[1].length() + m[2].length(), 6u);
}

TEST_F (LoggerTest, DefaultLevelOffCreatesAnEmptyFile)
{
    // Reads the settings without changing them first, so the values checked below are the
    // defaults: level 6 is off, flush level 3 is warn, and the size is 10 * 1024 * 1024 = 10485760
    // bytes.
    GlobalPreferences prefs (true);
    ZandorixLogger logger;
    logger.readSettings (prefs);
    EXPECT_EQ (logger.level, 6);
    EXPECT_EQ (logger.flushLevel, 3);
    EXPECT_EQ (logger.numberOfFiles, 10);
    EXPECT_EQ (logger.fileSize, 10485760);
    logger.initialize ("Korrim_standalone.log");
    TL_LOG_CRITICAL ("not written");
    // Level off still installs a logger and creates its file. This differs from having no logger
    // at all, where getLogger returns null.
    ASSERT_NE (ZandorixLogger::getLogger(), nullptr);
    ZandorixLogger::shutdown();
    ASSERT_TRUE (std::filesystem::exists (logFile ("Korrim_standalone_1.log")));
    EXPECT_EQ (std::filesystem::file_size (logFile ("Korrim_standalone_1.log")), 0u);
}

TEST_F (LoggerTest, UnknownLevelNameLogsEverything)
{
    GlobalPreferences prefs (true);
    // The capital letter makes this an unknown name, so the level becomes 0 instead of 2 and the
    // trace line below is written.
    prefs.setLogLevel ("Info");
    ZandorixLogger logger;
    logger.readSettings (prefs);
    EXPECT_EQ (logger.level, 0);
    logger.initialize ("Vessik_standalone.log");
    TL_LOG_TRACE ("lowest level");
    ZandorixLogger::shutdown();
    EXPECT_NE (readFile (logFile ("Vessik_standalone_1.log")).find ("lowest level"), std::string::npos);
}

TEST_F (LoggerTest, FileNameStems)
{
    // Only a final ".log" is removed before the index and extension are added. Thus "x.y.log"
    // becomes "x.y_1.log", while "a.lg" keeps its ending and becomes "a.lg_1.log".
    const std::pair<const char*, const char*> cases[] = {
        { "a.lg", "a.lg_1.log" },
        { "noextension", "noextension_1.log" },
        { "Korrim 7.log", "Korrim 7_1.log" },
        { "x.y.log", "x.y_1.log" },
    };
    for (const auto& [name, file] : cases)
    {
        // Each name needs a fresh start: without the shutdown below, the next initialize would
        // keep using the first file.
        ZandorixLogger logger;
        logger.level = 2;
        logger.initialize (name);
        ZandorixLogger::shutdown();
        EXPECT_TRUE (std::filesystem::exists (logFile (file))) << name;
    }
    EXPECT_EQ (ZandorixLogger::makeLogFileName ("Korrim_standalone", 42), "Korrim_standalone_42.log");
}

TEST_F (LoggerTest, SecondInitializeInOneProcessSharesTheFirstFile)
{
    ZandorixLogger first, second;
    first.level = second.level = 2;
    // The digit in the name belongs to the stem and is not read as an index, so the file is
    // "Korrim_1_1.log".
    first.initialize ("Korrim_1.log");
    second.initialize ("Korrim_1.log");
    // Even a different name opens nothing once the process has a logger; the first call decides
    // the file.
    second.initialize ("Other.log");
    TL_LOG_INFO ("shared");
    ZandorixLogger::shutdown();
    EXPECT_TRUE (std::filesystem::exists (logFile ("Korrim_1_1.log")));
    EXPECT_FALSE (std::filesystem::exists (logFile ("Korrim_1_2.log")));
    EXPECT_FALSE (std::filesystem::exists (logFile ("Other_1.log")));
}

TEST_F (LoggerTest, AFileHeldByAnotherWriterTakesTheNextIndex)
{
    std::filesystem::create_directories (home.tandemlinkFolder());
    // The sharing mode denies other writers for as long as this handle is open, which makes index
    // 1 count as taken.
    std::FILE* held = win32::_fsopen (logFile ("Brenvik_standalone_1.log").c_str(), "ab", win32::_SH_DENYWR);
    ASSERT_NE (held, nullptr);

    // createLogger itself refuses the held file, reporting on standard output.
    ZandorixLogger direct;
    ::testing::internal::CaptureStdout();
    // createLogger does not look for another index, so a held file ends in an exception.
    // initialize, called further down for the same stem, moves on to index 2 instead.
    EXPECT_THROW (direct.createLogger (home.tandemlinkFolder().wstring(), "Brenvik_standalone_1.log"), ZandorixLogger::Exception);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // of the message.
    EXPECT_EQ (out.rfind ("Log initialization failed: ", 0), 0u) << out;
    try
    {
        // Thrown directly to check two things callers depend on: the type can be caught as
        // std::runtime_error, and its text is fixed.
        throw ZandorixLogger::Exception();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Failed to get log instance");
    }

    ZandorixLogger logger;
    logger.level = 2;
    ::testing::internal::CaptureStdout();
    logger.initialize ("Brenvik_standalone.log");
    ::testing::internal::GetCapturedStdout();
    TL_LOG_INFO ("second writer");
    ZandorixLogger::shutdown();
    // Released only after the second logger is finished, so index 1 stays taken throughout its
    // search.
    std::fclose (held);
    EXPECT_NE (readFile (logFile ("Brenvik_standalone_2.log")).find ("second writer"), std::string::npos);
}

TEST_F (LoggerTest, AllIndexesTakenGivesADiscardingLogger)
{
    std::filesystem::create_directories (home.tandemlinkFolder());
    std::vector<std::FILE*> held;
    // Takes indexes 1 to 100, the whole range that initialize tries. Index 101 must not appear
    // afterwards.
    for (int i = 1; i <= 100; ++i)
        held.push_back (win32::_fsopen (logFile ("Faltrum_standalone_" + std::to_string (i) + ".log").c_str(), "ab", win32::_SH_DENYWR));
    ZandorixLogger logger;
    ::testing::internal::CaptureStdout();
    logger.initialize ("Faltrum_standalone.log");
    ::testing::internal::GetCapturedStdout();
    auto instance = ZandorixLogger::getLogger();
    // Running out of files must not leave a null logger. The replacement is registered with spdlog
    // under the usual name, so lookups by name still find it, but what it receives is dropped.
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->name(), "zandorix_logger");
    EXPECT_EQ (spdlog::get ("zandorix_logger"), instance);
    TL_LOG_CRITICAL ("goes nowhere");
    ZandorixLogger::shutdown();
    for (auto* f : held)
        std::fclose (f);
    EXPECT_FALSE (std::filesystem::exists (logFile ("Faltrum_standalone_101.log")));
    EXPECT_EQ (std::filesystem::file_size (logFile ("Faltrum_standalone_1.log")), 0u);
}

TEST_F (LoggerTest, FolderThatCannotBeCreatedLogsToStdout)
{
    // A regular file in the middle of the path makes creating the folder below it fail.
    writeFile (home.userFolder() / "blocker", "a file where a folder should be");
    ZandorixLogger logger;
    ::testing::internal::CaptureStdout();
    logger.createLogger ((home.userFolder() / "blocker" / "Zandorix Tandemlink").wstring(), "TandemlinkControlPanel.log");
    TL_LOG_ERROR ("after fallback");
    // Flushes while standard output is still being captured, so that the message is in the text
    // checked below.
    ZandorixLogger::getLogger()->flush();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE (out.find ("Failed to create logging folder for Zandorix Tandemlink. Logging to stdout instead."), std::string::npos) << out;
    EXPECT_NE (out.find ("[error]"), std::string::npos) << out; // spdlog's default pattern
    EXPECT_NE (out.find ("after fallback"), std::string::npos);
}

TEST_F (LoggerTest, WarningsReachTheFileAtOnce)
{
    ZandorixLogger logger;
    logger.level = 2;
    logger.createLogger (home.tandemlinkFolder().wstring(), "tandemlink_engine_master_process.log");
    TL_LOG_WARN ("flushed without shutdown");
    const auto file = logFile ("tandemlink_engine_master_process.log");
    // Reads the file repeatedly without shutting down, because a shutdown could write the line out
    // by itself and hide a missing flush. The wait allows for a write that finishes after the
    // macro returns, and gives up after five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (readFile (file).find ("flushed without shutdown") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_NE (readFile (file).find ("flushed without shutdown"), std::string::npos);
}

TEST_F (LoggerTest, RotatesWithTheConfiguredSizeAndCount)
{
    ZandorixLogger logger;
    logger.level = 0;
    logger.fileSize = 400;
    // Counts the rotated files kept beside the current one. A value of 2 therefore allows three
    // files: the plain name, ".1" and ".2", but not ".3".
    logger.numberOfFiles = 2;
    logger.createLogger (home.tandemlinkFolder().wstring(), "slave_process_8_uid_42.log");
    // With the prefix each line is over 100 characters, so 40 lines make more than 4000 bytes,
    // well above the 1200 that three files of 400 can hold. This forces the oldest file to be
    // dropped.
    for (int i = 0; i < 40; ++i)
        TL_LOG_INFO ("line {}", i);
    ZandorixLogger::shutdown();
    EXPECT_TRUE (std::filesystem::exists (logFile ("slave_process_8_uid_42.log")));
    EXPECT_TRUE (std::filesystem::exists (logFile ("slave_process_8_uid_42.1.log")));
    EXPECT_TRUE (std::filesystem::exists (logFile ("slave_process_8_uid_42.2.log")));
    EXPECT_FALSE (std::filesystem::exists (logFile ("slave_process_8_uid_42.3.log")));
    EXPECT_LE (std::filesystem::file_size (logFile ("slave_process_8_uid_42.1.log")), 400u);
}

TEST_F (LoggerTest, NonPositiveSizeFromThePreferencesStillLogs)
{
    ZandorixLogger logger;
    logger.level = 0;
    // A size of zero and a negative count must neither stop the logger from being created nor lose
    // the line.
    logger.fileSize = 0;
    logger.numberOfFiles = -3;
    logger.createLogger (home.tandemlinkFolder().wstring(), "TandemlinkControlPanel.log");
    TL_LOG_INFO ("kept");
    ZandorixLogger::shutdown();
    EXPECT_NE (readFile (logFile ("TandemlinkControlPanel.log")).find ("kept"), std::string::npos);
}

TEST_F (LoggerTest, TwoProcessesStartedAtOnceGetIndexesOneAndTwo)
{
    const std::string config = home.userFolder().string();
    // Both children ask for the same name in the same folder. Either may win index 1, so the
    // checks below must not assume which child owns which file.
    ChildProcess a (testChildProgram(), { "log", config, "Korrim_standalone.log" });
    ChildProcess b (testChildProgram(), { "log", config, "Korrim_standalone.log" });
    ASSERT_TRUE (a.started() && b.started());
    // Both hold their files open until their input closes. The one that found index 1 taken has
    // reported it on standard output first.
    auto waitReady = [] (ChildProcess& child)
    {
        std::string line;
        // Skips other output until "ready". If the child ends early, readLine returns false and
        // the test fails here instead of waiting for a line that never comes.
        while (child.readLine (line))
            if (line == "ready")
                return true;
        return false;
    };
    ASSERT_TRUE (waitReady (a));
    // Both must be ready before either input is closed. Otherwise the first child could exit and
    // release index 1 before the second had looked for a file.
    ASSERT_TRUE (waitReady (b));
    a.closeInput();
    b.closeInput();
    EXPECT_EQ (a.wait(), 0);
    EXPECT_EQ (b.wait(), 0);

    const std::string one = readFile (logFile ("Korrim_standalone_1.log"));
    const std::string two = readFile (logFile ("Korrim_standalone_2.log"));
    EXPECT_FALSE (std::filesystem::exists (logFile ("Korrim_standalone_3.log")));
    // Must match the whole file, so each child may have written exactly one line. The groups are
    // the process ID from the line prefix and the number the child put in its own message; in the
    // first file these must agree.
    const std::regex line1 ("^\\d{6} \\d{2}:\\d{2}:\\d{2}:\\d{3} P(\\d+) T\\d+ warning +TestChild.cpp:\\d+ +main: child (\\d+)\r\n$");
    std::smatch m1, m2;
    ASSERT_TRUE (std::regex_match (one, m1, line1)) << one;
    ASSERT_TRUE (std::regex_match (two, m2, line1)) << two;
    EXPECT_EQ (m1[1], m1[2]);
    EXPECT_NE (m1[1], m2[1]); // two different processes
}

TEST_F (LoggerTest, NonAsciiApplicationDataFolder)
{
    const auto config = home.userFolder() / "Zandörix 東京";
    std::filesystem::create_directories (config);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1); // restored by the fixture's home
    ZandorixLogger logger;
    logger.level = 2;
    logger.initialize ("Ardelon_standalone.log");
    TL_LOG_INFO ("non-ASCII folder");
    ZandorixLogger::shutdown();
    // The test created only the outer folder; the "Zandorix Tandemlink" folder inside it comes
    // from initialize.
    EXPECT_NE (readFile (config / "Zandorix Tandemlink" / "Ardelon_standalone_1.log").find ("non-ASCII folder"), std::string::npos);
}

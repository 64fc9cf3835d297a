/*
 * Runs a real engine master against a simulated instrument on a device host and watches both from
 * outside. Building a rig fills a temporary home with settings and, where a format applies,
 * registry values, then starts the device host on it; startMaster() forks the engine with the same
 * environment plus the host's socket. From then on state is read from /proc, the log files and
 * /dev/shm, so tests poll with waitFor() until what they expect appears. The master's pid, its
 * exit status and the slave pids seen so far are kept in the rig, and endAll() uses them to clear
 * up.
 */
#include "EngineRig.h"

#include "asio_client/ClientRecords.h"
#include "asio_client/DeviceIo.h"
#include "asio_common/DriverIdentity.h"
#include "sim_usb/Instrument.h"
#include "support/SanitizerOptions.h"
#include "support/TempPath.h"
#include "support/TestUtil.h"
#include "usbdriver/DeviceControls.h"
#include "win32/Registry.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <semaphore.h>
#include <sys/mman.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace enginee2e
{
namespace
{
// A file that does not exist, or a process that has gone, reads as an empty string, so logs can be
// polled before they have been created.
std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lower case, with no "0x" and no leading zeros; callers that need the prefix add it themselves.
std::string hex (uint64_t v)
{
    char text[32];
    std::snprintf (text, sizeof text, "%llx", (unsigned long long) v);
    return text;
}

/** The variables that put a process into the rig's HOME and registry. */
std::vector<std::string> rigEnvironment (const std::string& home)
{
    return { "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CONFIG_DIRS=" + home + "/common",
             "XDG_CACHE_HOME=" + home + "/.cache", "TANDEMLINK_REGISTRY_DIR=" + home + "/registry" };
}

/** Fills the rig's home: settings that log at debug level and, when given, the stored stream format. */
const std::string& filledHome (const tltest::ScopedTempFolder& home, uint64_t instrumentUid, const std::optional<StoredFormat>& format)
{
    // The returned reference belongs to the temporary folder object, which must outlive its use.
    // The constructors call this while building the host's arguments, so the files are in place
    // before the device host starts.
    const std::string& path = home.path();
    const auto folder = std::filesystem::path (path) / ".config" / "Zandorix Tandemlink";
    std::filesystem::create_directories (folder);
    std::filesystem::create_directories (std::filesystem::path (path) / "registry");
    // The stream is a temporary: it is flushed and closed at the end of this statement.
    std::ofstream (folder / "Global.settings") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                  "  <VALUE name=\"LogLevel\" val=\"debug\"/>\n"
                                                  "  <VALUE name=\"LogFlushLevel\" val=\"debug\"/>\n</PROPERTIES>\n";
    if (!format)
        return path;
    // The stream settings as the control panel leaves them, under the instrument's product and uid.
    const std::string service = "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB";
    // Key names take fixed-width upper-case digits, unlike hex(): product 8 becomes "0008", and
    // the uid is padded to 16 digits.
    char product[8], uid[24];
    std::snprintf (product, sizeof product, "%04X", (unsigned) format->product);
    std::snprintf (uid, sizeof uid, "%016llX", (unsigned long long) instrumentUid);
    const std::string parameters = service + "\\Parameters_1935_" + product;
    std::ofstream registry (std::filesystem::path (path) / "registry" / "HKEY_LOCAL_MACHINE.reg");
    registry << "TANDEMLINK REGISTRY 1\nK\nK System\nK System\\CurrentControlSet\nK System\\CurrentControlSet\\Services\n"
             << "K " << service << "\nK " << service << "\\Parameters\nK " << parameters << "\n"
             << "K " << parameters << "_" << uid << "\n";
    // Writes the value's bytes lowest first: 48000 is 0xBB80 and comes out as "80BB0000".
    auto dword = [&] (const char* name, uint32_t v)
    {
        char line[64];
        std::snprintf (line, sizeof line, "V %s 4 %02X%02X%02X%02X\n", name, v & 255, v >> 8 & 255, v >> 16 & 255, v >> 24 & 255);
        registry << line;
    };
    dword ("Frequency", 48000);
    dword ("InChannels", (uint32_t) format->inputs);
    dword ("OutChannels", (uint32_t) format->outputs);
    dword ("InResolution", (uint32_t) format->bits);
    dword ("OutResolution", (uint32_t) format->bits);
    dword ("Configuration", 1);
    // An empty map writes no InputMap_ value at all; otherwise the suffix counts channels from 0.
    // The output map below works the same way.
    for (size_t i = 0; i < format->inputMap.size(); ++i)
        dword (("InputMap_" + std::to_string (i)).c_str(), format->inputMap[i]);
    for (size_t i = 0; i < format->outputMap.size(); ++i)
        dword (("OutputMap_" + std::to_string (i)).c_str(), format->outputMap[i]);
    return path;
}

/** The stream settings stored for a kind of instrument: its product, 48 kHz, kStreamChannels inputs and
    outputs, of kStreamBits on the first generation's link and of 24 bits on the second's. Without them
    an instrument streams its own default (the first generation's has no outputs) until the engine
    chooses a format. */
std::optional<StoredFormat> storedFormatOf (const std::string& kind, bool storedFormat)
{
    // An unknown kind gives a null pointer, so that test has to come before the vendor and
    // generation are read. With no format returned, filledHome() leaves the registry folder empty.
    const auto* k = TlSim::Usb::findKind (kind);
    if (!storedFormat || k == nullptr || k->vendorId != TlSim::Usb::kVendorZandorix ||
        (k->generation != TlSim::Usb::Generation::first && k->generation != TlSim::Usb::Generation::second))
        return std::nullopt;
    StoredFormat format;
    format.product = k->productId;
    format.bits = k->generation == TlSim::Usb::Generation::second ? 24 : kStreamBits;
    return format;
}

// Gives -1 for a process that has gone and also for one that has ended but is not yet reaped, so
// slaves() lists neither.
pid_t parentOf (pid_t pid)
{
    const std::string stat = readFile ("/proc/" + std::to_string (pid) + "/stat");
    // The command name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are counted from the last one: in "12 (a) b) S 7" the state is S and the parent 7.
    const auto close = stat.rfind (')');
    if (close == std::string::npos)
        return -1;
    char state = 0;
    int ppid = -1;
    if (std::sscanf (stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || state == 'Z')
        return -1;
    return ppid;
}
} // namespace

// Redirects the registry store of the test process itself to this rig's folder. The store is
// shared by the whole process, so a call for another rig moves it again.
asio_common::AsioRegistry lastFormatKey (const EngineRig& rig)
{
    win32::RegistryStore::shared().setFolder (rig.homeFolder() + "/registry");
    asio_common::setIdentityModule (nullptr, true);
    return asio_common::AsioRegistry ((std::string (asio_common::AsioRegistry::getSettingsKeyPath()) + "\\Last_48000").c_str());
}

// The pid sits above the low 12 bits: pid 1 gives 0x4b52000000001234. The value stays the same
// within one test process and differs between processes running side by side, which keeps names
// built from the uid apart.
uint64_t korrimUid() { return 0x4b52000000000000ull | (uint64_t (uint32_t (::getpid())) << 12) | 0x234u; }

std::string uidText() { return hex (korrimUid()); }

// Goes through the log in order, because a result clears the time-outs before it: two time-outs, a
// result and one more time-out give timeouts 3 and unansweredTimeouts 1.
LoggedMeasurement loggedMeasurement (const std::string& slaveLog)
{
    LoggedMeasurement m;
    // These texts must match the slave's log letter for letter, spelling included.
    const std::string result = "Latency measuement #", timeout = "Timeout during latency measurement!";
    std::istringstream lines (slaveLog);
    for (std::string line; std::getline (lines, line);)
    {
        if (line.find (timeout) != std::string::npos)
        {
            ++m.timeouts;
            ++m.unansweredTimeouts;
        }
        else if (const auto at = line.find (result); at != std::string::npos)
        {
            int n = 0, samples = 0;
            if (std::sscanf (line.c_str() + at + result.size(), "%d: %d samples", &n, &samples) != 2)
                continue;
            m.latencies.push_back (samples);
            m.unansweredTimeouts = 0;
            // The measurer collects five results: the fifth ("#4", four before it) finishes it.
            m.finished = m.finished || n == 4;
        }
    }
    return m;
}

::testing::AssertionResult latencyMeasured (const EngineRig& rig, int ms)
{
    // The slave logs its results as it reports the end of the measurement: the lines may reach the
    // file after the master acted on the report.
    LoggedMeasurement m;
    // m lives outside the lambda so that the last log read also serves the checks below and the
    // counts in the failure message.
    if (!waitFor (
            [&]
            {
                m = loggedMeasurement (rig.slaveLog());
                return m.finished;
            },
            ms))
        return ::testing::AssertionFailure() << "no finished latency measurement logged within " << ms << " ms (" << m.latencies.size()
                                             << " results, " << m.timeouts << " time-outs)";
    for (const int samples : m.latencies)
        if (samples <= 0)
            return ::testing::AssertionFailure() << "a latency of " << samples << " samples";
    // Time-outs that a later result followed are accepted; only those after the last result fail
    // the check.
    if (m.unansweredTimeouts > 0)
        return ::testing::AssertionFailure() << m.unansweredTimeouts << " time-outs with no result after them";
    return ::testing::AssertionSuccess() << m.latencies.size() << " results, " << m.timeouts << " time-outs";
}

std::string EngineRig::uidHex() const { return hex (instrumentUid); }

// Asks the driver directly, as a client would, whether its block can be mapped. It waits up to 5 s
// for a device interface to appear and tries only the first one listed.
bool driverMapsItsBlock()
{
    asio_client::Win32DeviceIo io;
    std::vector<asio_client::InterfaceEntry> list;
    if (!waitFor ([&] { return io.enumerate (asio_client::DeviceInterfaceGuid, list) && !list.empty(); }, 5000))
        return false;
    win32::HANDLE h = io.open (list[0].path);
    if (h == win32::INVALID_HANDLE_VALUE)
        return false;
    ZqIOCTL z { 24, ZqIOCTL::kMapSharedMemory, ZqIOCTL::kMemoryDriverBlock, asio_client::kDriverBlockBytes, 0 };
    // z carries the request in and the answer out: the call must succeed and also leave a non-zero
    // mResult. The handle is closed in either case.
    const bool ok = io.ioctl (h, QVIOCTL_GENERIC_REQUEST, nullptr, 0, &z, 24, nullptr) && z.mResult != 0;
    io.close (h);
    return ok;
}

// Probes by connecting, so only a listener that answers counts as taken. The wait gives an engine
// that is still shutting down time to let go of the port.
bool enginePortFree (int ms)
{
    return waitFor (
        []
        {
            const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
            sockaddr_in where {};
            where.sin_family = AF_INET;
            where.sin_port = htons (46000);
            where.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            const bool taken = ::connect (fd, reinterpret_cast<const sockaddr*> (&where), sizeof where) == 0;
            ::close (fd);
            return !taken;
        },
        ms);
}

bool waitFor (const std::function<bool()>& done, int ms) { return tltest::waitUntil (done, ms); }

// Members are initialised in the order of their declaration, so kind, instrumentUid and home must
// be declared before host, whose arguments use them. The parameter k has been moved from by then;
// only the member kind may be read.
EngineRig::EngineRig (std::string k, uint64_t u, bool storedFormat)
    : kind (std::move (k)),
      instrumentUid (u),
      home ("tl_engine_e2e_"),
      host ({ "--instrument", kind + ",uid=" + hex (instrumentUid) }, "engine-e2e", {},
            rigEnvironment (filledHome (home, instrumentUid, storedFormatOf (kind, storedFormat))))
{
}

// Stores the given format as it is, without checking it against the kind.
EngineRig::EngineRig (std::string k, uint64_t u, const StoredFormat& format)
    : kind (std::move (k)),
      instrumentUid (u),
      home ("tl_engine_e2e_"),
      host ({ "--instrument", kind + ",uid=" + hex (instrumentUid) }, "engine-e2e", {},
            rigEnvironment (filledHome (home, instrumentUid, format)))
{
}

// Runs before the members are destroyed, so the device host and the home folder still exist while
// the master and its slaves end.
EngineRig::~EngineRig() { endAll(); }

// True means only that the fork worked. A program that cannot be executed shows up later as
// masterExit() 127.
bool EngineRig::startMaster()
{
    std::vector<std::string> env = rigEnvironment (home);
    env.insert (env.end(), { "TANDEMLINK_DEVHOST_SOCKET=" + host.socket, "TANDEMLINK_ENGINE_DIALOGS=stderr", "PATH=/usr/bin:/bin" });
    if (elevated)
        env.push_back ("TANDEMLINK_ELEVATED=1");
    for (auto& option : tltest::sanitizerOptions())
        env.push_back (std::move (option));
    // These pointers lead into the strings of env, which must not change from here on. Everything
    // is built before the fork, leaving the child only system calls to make.
    std::vector<char*> cenv;
    for (auto& e : env)
        cenv.push_back (e.data());
    cenv.push_back (nullptr);
    std::string program = TL_ENGINE_PROGRAM;
    char* argv[] = { program.data(), nullptr };
    // The master (and through its SIGTERM its slaves) goes with this process even when it is killed
    // (a test time-out): it would hold port 46000 and the slave's shared memory for the next run.
    const pid_t parent = ::getpid();
    master = ::fork();
    if (master == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come; the changed parent
        // pid reveals that. Linux ties the signal to the thread that forked, so that thread has to
        // outlive the master.
        if (::getppid() != parent)
            ::_exit (127);
        ::execve (program.c_str(), argv, cenv.data());
        ::_exit (127);
    }
    return master > 0;
}

// Never blocks, and is empty while the master runs or was never started. The status is kept
// because a process can be reaped only once. Death by a signal is reported as 128 plus its number,
// so SIGTERM (15) gives 143.
std::optional<int> EngineRig::masterExit()
{
    if (!masterStatus && master > 0)
    {
        int status = 0;
        if (::waitpid (master, &status, WNOHANG) == master)
            masterStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }
    return masterStatus;
}

std::vector<Slave> EngineRig::slaves() const
{
    std::vector<Slave> out;
    if (master <= 0)
        return out;
    if (DIR* d = ::opendir ("/proc"))
    {
        while (dirent* e = ::readdir (d))
        {
            // Entries that are not processes, such as "self", turn into 0 and are skipped.
            const pid_t pid = pid_t (std::atoi (e->d_name));
            if (pid <= 0 || parentOf (pid) != master)
                continue;
            std::string cmd = readFile ("/proc/" + std::to_string (pid) + "/cmdline");
            // The kernel separates arguments with zero bytes; as spaces, a search text can span
            // several arguments.
            for (char& c : cmd)
                if (c == 0)
                    c = ' ';
            out.push_back ({ pid, cmd });
        }
        ::closedir (d);
    }
    // endAll() needs these pids once the master is gone, when its slaves have a new parent and can
    // no longer be found through it.
    auto& seen = const_cast<std::vector<pid_t>&> (seenSlaves);
    for (const auto& s : out)
        if (std::find (seen.begin(), seen.end(), s.pid) == seen.end())
            seen.push_back (s.pid);
    return out;
}

std::string EngineRig::logFolder() const { return home.path() + "/.config/Zandorix Tandemlink"; }

std::string EngineRig::masterLog() const { return readFile (logFolder() + "/tandemlink_engine_master_process.log"); }

std::string EngineRig::pluginLog (const std::string& prefix) const
{
    std::string text;
    std::error_code ec;
    // Files are joined in whatever order the directory yields them; a missing folder sets ec and
    // gives an empty text.
    for (const auto& e : std::filesystem::directory_iterator (logFolder(), ec))
    {
        const std::string name = e.path().filename().string();
        if (name.rfind (prefix, 0) == 0 && e.path().extension() == ".log")
            text += "-- " + name + "\n" + readFile (e.path().string());
    }
    return text;
}

std::string EngineRig::slaveLog() const
{
    // The file name starts with the model's two letters: found by the uid.
    std::error_code ec;
    const std::string suffix = "_uid_" + uidHex() + ".log";
    for (const auto& e : std::filesystem::directory_iterator (logFolder(), ec))
    {
        const std::string name = e.path().filename().string();
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the suffix.
        if (name.rfind ("slave_process_", 0) == 0 && name.size() > suffix.size() &&
            name.compare (name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return readFile (e.path().string());
    }
    return {};
}

// Matches any part of the name because Linux lists named semaphores here too, with "sem." in
// front; an empty result therefore means that both kinds are gone.
std::vector<std::string> EngineRig::sharedMemory (const std::string& part) const
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator ("/dev/shm", ec))
        if (e.path().filename().string().find (part) != std::string::npos)
            out.push_back (e.path().filename().string());
    return out;
}

// Can be called again: a master whose status is known is not signalled twice. The slaves are
// listed before the SIGTERM, while they can still be found through their parent.
void EngineRig::endAll()
{
    slaves(); // remember the living ones
    if (master > 0 && !masterExit())
    {
        ::kill (master, SIGTERM);
        // The master gets 5 s to end its slaves itself before it is killed.
        waitFor ([this] { return masterExit().has_value(); }, 5000);
        if (!masterExit())
        {
            ::kill (master, SIGKILL);
            int status = 0;
            ::waitpid (master, &status, 0);
            // The code masterExit() would give for SIGKILL: 128 + 9.
            masterStatus = 137;
        }
    }
    // Slaves the test saw: ended by pid, only while they are still children-to-be-reaped of nobody else.
    bool killed = false;
    for (pid_t pid : seenSlaves)
        if (::kill (pid, 0) == 0)
        {
            // The pid may belong to another process by now, so it is killed only if its command
            // line names this rig's uid. An ended process waiting to be reaped has an empty
            // command line and is passed over.
            const std::string cmd = readFile ("/proc/" + std::to_string (pid) + "/cmdline");
            if (cmd.find ("uid=0x" + uidHex()) != std::string::npos)
            {
                ::kill (pid, SIGKILL);
                killed = true;
            }
        }
    // A slave killed here, after its master, leaves its audio block and semaphores: nobody else removes them.
    if (killed)
    {
        waitFor ([this] { return slaves().empty(); }, 2000);
        // The slaves were the master's children, not this process's, so waitpid cannot wait for
        // them; the pause lets the kill take effect before the names are removed.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        const std::string name = "/TL0x" + uidHex();
        ::shm_unlink (name.c_str());
        ::sem_unlink ((name + "_IA").c_str());
        ::sem_unlink ((name + "_OA").c_str());
    }
}
} // namespace enginee2e

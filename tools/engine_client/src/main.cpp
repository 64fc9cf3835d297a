// engine_client: one line per instrument a running engine serves, or the ports of one of them.
//
//   engine_client [--port P] [--address A] [--timeout MS] list
//   engine_client [--port P] [--address A] [--timeout MS] connect <uid>
//
// Exit status: 0 done, 1 bad command line, 2 no engine or no answer, 3 the engine refused.

#include "ipc/IpcMessages.h"
#include "ipc/RemoteIpcMessageConnection.h"
#include "ipc/ZandorixInterProcessConnection.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const char* const usage = "usage: engine_client [--port <port>] [--address <ip>] [--timeout <ms>] list | connect <uid>\n"
                          "  list            one line per instrument the engine serves\n"
                          "  connect <uid>   the ports and stream name of one instrument (uid in hexadecimal)\n";

// A mistake on the command line. main() prints the text and the usage and exits with 1; an empty
// text, as --help throws, prints the usage alone.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A run that went wrong after the command line was accepted; exitCode becomes the exit status of
// the process.
struct Failure : std::runtime_error
{
    Failure (int code, const std::string& what) : std::runtime_error (what), exitCode (code) {}
    int exitCode;
};

// Reads the whole text as one number from 0 to high, or throws UsageError. strtoull would turn
// "-1" into the largest value, so a leading minus is refused here; "80x" fails because end stops
// at the x, and 65536 as a port fails against high.
unsigned long long parseNumber (const std::string& text, int base, unsigned long long high, const char* what)
{
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like an error.
    errno = 0;
    const auto v = std::strtoull (text.c_str(), &end, base);
    if (text.empty() || text[0] == '-' || *end != 0 || errno != 0 || v > high)
        throw UsageError (std::string ("bad ") + what + ": " + text);
    return v;
}

// Names come from instruments: no control character may break a line or a field.
std::string printable (const std::string& s)
{
    std::string out;
    // The bytes are taken as unsigned so that those of 0x80 and above, as in UTF-8 names, do not
    // count as negative and turn into spaces. A double quote becomes a single one because the list
    // prints the name between double quotes.
    for (unsigned char c : s)
        out += (c < 0x20 || c == 0x7f) ? ' ' : c == '"' ? '\'' : (char) c;
    return out;
}

/** True when something listens on address:port (a refused connection fails at once, not after a time-out). */
bool somethingListens (const std::string& address, int port)
{
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_port = htons ((uint16_t) port);
    // inet_pton takes dotted IPv4 numbers and no host names, so "localhost" ends as a usage error
    // with status 1.
    if (inet_pton (AF_INET, address.c_str(), &where.sin_addr) != 1)
        throw UsageError ("bad address: " + address);
    const int fd = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // This is a throwaway connection: it carries no data and is closed at once, and the real one
    // is made later by RemoteIpcMessageConnection.
    const bool connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&where), sizeof (where)) == 0;
    close (fd);
    return connected;
}

/** Waits for the engine's hello on the connection's reader thread. */
class HelloWaiter : public RemoteIpcMessageConnectionIfc::Listener
{
public:
    void deviceAttached (uint64_t) override {}
    void deviceDetached (uint64_t) override {}
    void deviceDescriptionUpdated (uint64_t) override {}
    void bufferSizeChanged (uint32_t) override {}
    void connected (bool c) override
    {
        // The callbacks and wait() run on different threads; the lock covers the three flags they
        // share.
        std::lock_guard<std::mutex> l (lock);
        answered = true;
        compatible = c;
        condition.notify_all();
    }
    void disconnected() override
    {
        std::lock_guard<std::mutex> l (lock);
        lost = true;
        condition.notify_all();
    }

    /** 1 compatible, 0 another version, -1 no hello in time or the connection went. */
    int wait (int timeoutMs)
    {
        std::unique_lock<std::mutex> l (lock);
        // The predicate is tested before sleeping, so a hello that came before this call is not
        // missed, and a spurious wake-up does not end the wait.
        condition.wait_for (l, std::chrono::milliseconds (timeoutMs), [this] { return answered || lost; });
        // A hello counts even if the connection was lost after it: an engine that answers with
        // another version and then hangs up gives 0, not -1.
        return answered ? (compatible ? 1 : 0) : -1;
    }

private:
    std::mutex lock;
    std::condition_variable condition;
    bool answered = false, compatible = false, lost = false;
};

int run (int argc, char** argv)
{
    std::vector<std::string> args (argv + 1, argv + argc);
    size_t at = 0;
    // Takes the next argument and moves on; what names the missing item in the error, as in
    // "missing port".
    auto next = [&] (const char* what) -> std::string
    {
        if (at >= args.size())
            throw UsageError (std::string ("missing ") + what);
        return args[at++];
    };

    RemoteIpcMessageConnection::Timing timing;
    std::string address = "127.0.0.1";
    // Options are read up to the first word without a leading "--", so they must stand before the
    // command. In "list --port 5" the option is left over and reported as unexpected.
    while (at < args.size() && args[at].rfind ("--", 0) == 0)
    {
        const auto option = next ("option");
        if (option == "--help")
            throw UsageError ("");
        if (option == "--port")
            timing.port = (int) parseNumber (next ("port"), 10, 65535, "port");
        else if (option == "--address")
            address = next ("address");
        else if (option == "--timeout")
            timing.responseTimeoutMs = (int) parseNumber (next ("time-out"), 10, 600000, "time-out");
        else
            throw UsageError ("unknown option " + option);
    }
    const auto command = next ("command");
    uint64_t uid = 0;
    if (command == "connect")
    {
        // The prefix is optional: "0x1f" and "1f" both give 31. A bare "0x" leaves an empty text,
        // which parseNumber refuses.
        auto text = next ("uid");
        if (text.rfind ("0x", 0) == 0 || text.rfind ("0X", 0) == 0)
            text = text.substr (2);
        uid = parseNumber (text, 16, ~0ull, "uid");
    }
    else if (command != "list")
        throw UsageError ("unknown command " + command);
    if (at != args.size())
        throw UsageError ("unexpected " + args[at]);

    // Probed before JUCE and the connection are set up, so that an absent engine is reported
    // without waiting out the hello time-out.
    if (!somethingListens (address, timing.port))
        throw Failure (2, "no engine answers on " + address + ":" + std::to_string (timing.port));

    juce::ScopedJuceInitialiser_GUI juce; // the connection's reconnect timer needs a message manager
    // Connecting gets at most one second of the time-out: 5000 gives 1000, while 300 stays 300.
    timing.connectTimeoutMs = std::min (timing.responseTimeoutMs, 1000);
    RemoteIpcMessageConnection connection (std::make_unique<ZandorixInterProcessConnection>(), timing);
    HelloWaiter hello;
    // Registered before connect(), since the hello may arrive on the reader thread as soon as the
    // connection stands.
    connection.addListener (&hello);
    connection.setServerIpAddress (address);
    connection.connect();

    const int helloState = hello.wait (timing.responseTimeoutMs);
    // Errors are collected here and thrown at the end, so that the output is flushed and the
    // connection taken down first.
    int result = 0;
    std::string failure;
    if (helloState < 0)
    {
        result = 2;
        failure = "no engine answers on " + address + ":" + std::to_string (timing.port);
    }
    else if (helloState == 0)
    {
        result = 2;
        failure = "the engine speaks protocol version " + std::to_string (connection.getState()) + ", not " +
                  std::to_string (kIpcMessageProtocolVersion);
    }
    else if (command == "list")
    {
        std::vector<DeviceDescription> devices;
        if (!connection.requestDeviceList (devices))
        {
            result = 2;
            failure = "the engine did not send its device list";
        }
        for (const auto& d : devices)
            std::printf ("uid=0x%llx productId=%d name=\"%s\" protocol=%u asyncClients=%u audioClients=%u\n", (unsigned long long) d.uid,
                         (int) d.productId, printable (d.name).c_str(), (unsigned) d.tandemlinkProtocolVersion,
                         (unsigned) d.numberOfAsyncClients, (unsigned) d.numberOfAudioClients);
    }
    else
    {
        DeviceConnectionData data;
        if (!connection.requestDeviceConnection (uid, data))
        {
            result = 2;
            failure = "the engine did not answer the connection request";
        }
        else if (data == DeviceConnectionData::refused())
        {
            result = 3;
            char text[80];
            std::snprintf (text, sizeof (text), "the engine refused a connection to uid 0x%llx", (unsigned long long) uid);
            failure = text;
        }
        else
            std::printf ("uid=0x%llx pluginAsyncPort=%d rpcAsyncPort=%d audioPort=%d audioStreamId=%s\n", (unsigned long long) uid,
                         (int) data.pluginAsyncPort, (int) data.rpcAsyncPort, (int) data.audioPort, printable (data.audioStreamId).c_str());
    }
    // Flushed before main() can write an error to stderr, which keeps the two in order when both
    // go to one place.
    std::fflush (stdout);
    // hello is declared after connection and so is destroyed before it; it must be unregistered
    // while both still exist.
    connection.removeListener (&hello);
    connection.disconnect();
    if (result != 0)
        throw Failure (result, failure);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // UsageError and Failure both derive from std::exception, so their handlers must come before
    // the general one, which would otherwise take them and lose their exit status.
    try
    {
        return run (argc, argv);
    }
    catch (const UsageError& e)
    {
        if (*e.what() != 0)
            std::fprintf (stderr, "error: %s\n", e.what());
        std::fputs (usage, stderr);
        return 1;
    }
    catch (const Failure& e)
    {
        std::fprintf (stderr, "error: %s\n", e.what());
        return e.exitCode;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "error: %s\n", e.what());
        return 2;
    }
}

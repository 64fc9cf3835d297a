// midi_client list | send [--drain-timeout MS] PATH HEX... | receive PATH [--count N] [--timeout MS]
#include "midi_client/MidiClient.h"
#include "portcls/PinRequests.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Returns the exit status for a bad command line, so that main() can leave with it directly.
int usage()
{
    std::fprintf (stderr, "usage: midi_client list\n"
                          "       midi_client send [--drain-timeout MS] PATH HEX...\n"
                          "       midi_client receive PATH [--count N] [--timeout MS]\n");
    return 2;
}

// Accepts a decimal number that fills the whole text and is at most max. "12x" fails at the x;
// "-5" wraps to a huge value and fails against max. value is overwritten even when the result is
// false.
bool number (const char* text, unsigned long max, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul (text, &end, 10);
    return *text && *end == '\0' && value <= max;
}
} // namespace

// Exit status: 0 done, 1 the host or pin failed, 2 bad command line, 3 fewer events than --count
// asked for, 4 bytes still queued after the drain time.
int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string verb = argv[1];
    if (verb == "list" && argc == 2)
    {
        std::vector<std::string> ports;
        if (!midi_client::listPorts (ports))
        {
            std::fprintf (stderr, "midi_client: the device host cannot be reached\n");
            return 1;
        }
        for (auto& p : ports)
            std::printf ("%s\n", p.c_str());
        return 0;
    }
    if (verb == "send")
    {
        // The pin closes only once what was written has left (or the drain time is up): a close
        // gives back whatever is still queued.
        unsigned long drainMs = 10000;
        // Index of PATH in argv: 2 without the option, 4 with it. The hex words start right after
        // it.
        int first = 2;
        if (argc > 3 && std::strcmp (argv[2], "--drain-timeout") == 0)
        {
            if (!number (argv[3], tlks::kMaxDrainMs, drainMs))
                return usage();
            first = 4;
        }
        // Needs the path and at least one hex word.
        if (argc < first + 2)
            return usage();
        std::vector<uint8_t> bytes;
        if (!midi_client::parseHex (std::vector<std::string> (argv + first + 1, argv + argc), bytes))
        {
            std::fprintf (stderr, "midi_client: bytes are hex pairs\n");
            return 2;
        }
        midi_client::Pin pin;
        uint32_t left = 0;
        // The steps run from left to right and stop at the first failure, whose text is then in
        // pin.error(). left is meaningful only when all three succeed.
        if (!pin.open (argv[first], false) || !pin.send (bytes) || !pin.drain (uint32_t (drainMs), left))
        {
            std::fprintf (stderr, "midi_client: %s\n", pin.error().c_str());
            return 1;
        }
        if (left != 0)
        {
            std::fprintf (stderr, "midi_client: drain timed out with %u of %zu bytes not sent\n", unsigned (left), bytes.size());
            return 4;
        }
        return 0;
    }
    if (verb == "receive" && argc >= 3)
    {
        // A count of 0 means no limit: events are printed until the time is up.
        unsigned long count = 0, timeout = 5000;
        for (int i = 3; i < argc; ++i)
        {
            // The extra step skips the value just read. A missing or bad value falls through to
            // the usage text.
            if (std::strcmp (argv[i], "--count") == 0 && i + 1 < argc && number (argv[i + 1], 1000000, count))
                ++i;
            else if (std::strcmp (argv[i], "--timeout") == 0 && i + 1 < argc && number (argv[i + 1], 3600000, timeout))
                ++i;
            else
                return usage();
        }
        midi_client::Pin pin;
        if (!pin.open (argv[2], true))
        {
            std::fprintf (stderr, "midi_client: %s\n", pin.error().c_str());
            return 1;
        }
        // Printed once the pin is running and flushed at once, so that a program reading this
        // output through a pipe knows when it may start sending.
        std::printf ("ready\n");
        std::fflush (stdout);
        unsigned long seen = 0;
        // One deadline for the whole run: an arriving event does not extend it, and each pass
        // waits only for the time left.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeout);
        while (count == 0 || seen < count)
        {
            const auto now = std::chrono::steady_clock::now();
            if (now >= end)
                break;
            std::vector<midi_client::Event> events;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - now).count();
            if (!pin.receive (events, uint32_t (left)))
            {
                std::fprintf (stderr, "midi_client: %s\n", pin.error().c_str());
                return 1;
            }
            // A batch is printed whole, so with --count 2 and three events in one read, three
            // lines appear.
            for (auto& e : events)
            {
                std::printf ("%s\n", midi_client::hexText (e.bytes).c_str());
                ++seen;
            }
            std::fflush (stdout);
        }
        if (pin.dropped())
            std::fprintf (stderr, "midi_client: %llu events dropped\n", static_cast<unsigned long long> (pin.dropped()));
        // With --count 5 and three events seen by the deadline the status is 3; without a count,
        // even silence gives 0.
        return count == 0 || seen >= count ? 0 : 3;
    }
    return usage();
}

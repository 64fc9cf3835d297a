// vst2_host: loads a VST2 plug-in and runs a list of commands against it, printing one result line
// per item ("key: value", or tab-separated fields for parameters) so that scripts and tests can read it.
#include "EditorWindow.h"
#include "Vst2Host.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include <poll.h>
#include <unistd.h>

using namespace vst2host;

namespace
{
// The defaults named here repeat the initial values in Session and in runCommand(), so they have
// to be changed together.
const char* const usage = "usage: vst2_host <plugin.so> [options] [command...]\n"
                          "options (before the commands):\n"
                          "  --rate <hz>          sample rate (44100)\n"
                          "  --block <frames>     block size (512)\n"
                          "  --offline            report the offline process level\n"
                          "  --realtime           each block waits for its period\n"
                          "commands, run in order:\n"
                          "  info                 unique id, names, channel counts, flags, pins\n"
                          "  params               every parameter: index, name, value, display, label, automatable\n"
                          "  param <i>            one parameter\n"
                          "  set-param <i> <v>    set parameter i to v (0..1)\n"
                          "  input <silence|sine|impulse> [amplitude] [hz]   the signal on every input (sine 0.5 440)\n"
                          "  midi <offset> <byte>...   queue a MIDI message (hexadecimal bytes) for the next block\n"
                          "  tempo <bpm>          transport tempo (120)\n"
                          "  timesig <n>/<d>      time signature (4/4)\n"
                          "  play | record | stop transport state (stopped)\n"
                          "  process <blocks>     process blocks; prints each output's peak, rms and faults\n"
                          "  meter <seconds>      process; every 500 ms of audio prints each output's peak in dBFS\n"
                          "  wait-param <i> <v> <timeout-ms>   idle until parameter i is v; fails on the time-out\n"
                          "  get-chunk <file> [program]   write the plug-in's state chunk to a file\n"
                          "  set-chunk <file> [program]   give the plug-in a state chunk from a file\n"
                          "  idle [times]         give the plug-in's message loop turns\n"
                          "  host-stats           what the plug-in asked of the host so far\n"
                          "  editor <ms> [file.png]   open the editor in an X window, idle for ms, write the window as\n"
                          "                       PNG, close it (prints editor_rect: WxH)\n"
                          "  editor-open          open the editor in an X window and keep it open; while it is open\n"
                          "                       and standard input is read, the editor idles between lines\n"
                          "  editor-bounds <id>   where the open editor shows the component with that ID or name:\n"
                          "                       \"bounds <id>: x y w h\" in window pixels, or \"bounds <id>: none\"\n"
                          "  editor-idle <ms>     let the open editor run for ms\n"
                          "  editor-png <file>    write the open editor's window as PNG\n"
                          "  editor-close         close the open editor\n"
                          "  open <plugin.so>     load and open another plug-in in this process; it becomes current\n"
                          "  use <n>              later commands go to plug-in n (1 is the first)\n"
                          "  close                close and unload the current plug-in\n"
                          "  -                    read further commands from standard input, one line at a time;\n"
                          "                       \"done: <line>\" follows each line\n";

// Marks a mistake in the command words: main() then adds the usage text and returns 1, where other
// exceptions return 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Base 0 lets strtol accept decimal, 0x hexadecimal and leading-zero octal, so "0x10" is 16 and
// "010" is 8. The limits are inclusive.
long parseInteger (const std::string& text, long low, long high, const char* what)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise look
    // like one of this call.
    errno = 0;
    const long v = std::strtol (text.c_str(), &end, 0);
    // An empty text needs its own test, since strtol returns 0 for it with end already at the
    // terminating zero. Trailing characters, as in "12x", leave end short of it.
    if (text.empty() || *end != 0 || errno != 0 || v < low || v > high)
        throw UsageError (std::string ("bad ") + what + ": " + text);
    return v;
}

double parseNumber (const std::string& text, const char* what)
{
    char* end = nullptr;
    const double v = std::strtod (text.c_str(), &end);
    // strtod accepts "inf" and "nan" and returns infinity on overflow; the finite test turns all
    // of these away.
    if (text.empty() || *end != 0 || !std::isfinite (v))
        throw UsageError (std::string ("bad ") + what + ": " + text);
    return v;
}

std::vector<uint8_t> readFile (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    if (!file)
        throw HostError ("cannot read " + path);
    // Stream buffer iterators take every byte as it is, white space included. An empty file gives
    // an empty vector.
    return std::vector<uint8_t> (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
}

void writeFile (const std::string& path, const std::vector<uint8_t>& data)
{
    // Truncates, so nothing of a longer old file remains. A failed open leaves the stream in a
    // failed state, and the check after the write reports that as well.
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (data.data()), (std::streamsize) data.size());
    if (!file)
        throw HostError ("cannot write " + path);
}

// Names and values may hold anything a plug-in writes: tabs and line breaks would break the format.
std::string printable (const std::string& s)
{
    std::string out;
    for (unsigned char c : s)
        out += (c < 0x20 || c == 0x7f) ? ' ' : (char) c;
    return out;
}

// The value is printed as a number next to the plug-in's own display text. Only the texts need
// printable(), because a tab inside one would shift the fields after it.
void printParameter (const ParameterInfo& p)
{
    std::printf ("param\t%d\t%s\t%.6f\t%s\t%s\t%s\n", p.index, printable (p.name).c_str(), p.value, printable (p.display).c_str(),
                 printable (p.label).c_str(), p.automatable ? "automatable" : "fixed");
}

// Most lines come straight from the effect record; names, versions, category and MIDI channel
// counts are asked of the plug-in through the dispatcher.
void printInfo (Host& host)
{
    auto& fx = host.effect();
    std::printf ("unique_id: %s\n", host.uniqueIdText().c_str());
    std::printf ("unique_id_value: %d\n", fx.uniqueID);
    std::printf ("name: %s\n", printable (host.effectName()).c_str());
    std::printf ("vendor: %s\n", printable (host.vendorString()).c_str());
    std::printf ("product: %s\n", printable (host.productString()).c_str());
    std::printf ("vendor_version: %d\n", host.vendorVersion());
    std::printf ("version: %d\n", fx.version);
    std::printf ("vst_version: %d\n", host.vstVersion());
    std::printf ("category: %d\n", host.category());
    std::printf ("inputs: %d\n", fx.numInputs);
    std::printf ("outputs: %d\n", fx.numOutputs);
    std::printf ("params: %d\n", fx.numParams);
    std::printf ("programs: %d\n", fx.numPrograms);
    std::printf ("latency: %d\n", fx.initialDelay);
    std::printf ("flags: 0x%x\n", (unsigned) fx.flags);
    std::printf ("has_editor: %d\n", (fx.flags & effFlagsHasEditor) != 0);
    std::printf ("can_replacing: %d\n", (fx.flags & effFlagsCanReplacing) != 0);
    std::printf ("can_double_replacing: %d\n", (fx.flags & effFlagsCanDoubleReplacing) != 0);
    std::printf ("program_chunks: %d\n", (fx.flags & effFlagsProgramChunks) != 0);
    std::printf ("is_synth: %d\n", (fx.flags & effFlagsIsSynth) != 0);
    std::printf ("midi_inputs: %d\n", host.midiInputChannels());
    std::printf ("midi_outputs: %d\n", host.midiOutputChannels());
    for (int dir = 0; dir < 2; ++dir)
    {
        const bool input = dir == 0;
        // Caps the loop against an absurd count; a negative count gives no pins at all. Pins that
        // the plug-in does not describe are skipped, so the printed indices can have gaps.
        const int count = std::min (1024, input ? fx.numInputs : fx.numOutputs);
        for (int i = 0; i < count; ++i)
        {
            const auto pin = host.pin (input, i);
            if (pin.known)
                std::printf ("%s_pin\t%d\t%s\t0x%x\t%d\n", input ? "input" : "output", i, printable (pin.label).c_str(),
                             (unsigned) pin.flags, pin.arrangementType);
        }
    }
}

// The fault counts and the first sounding frame cover this one process() call, with first=-1 for a
// channel without sound; the position is the transport's running total.
void printStats (const std::vector<ChannelStats>& stats, const Host& host)
{
    for (size_t ch = 0; ch < stats.size(); ++ch)
    {
        const auto& s = stats[ch];
        std::printf ("output\t%zu\tpeak=%.6f\trms=%.6f\tnonfinite=%lld\tuntouched=%lld\tfirst=%lld\n", ch, s.peak, s.rms(),
                     (long long) s.nonFinite, (long long) s.untouched, (long long) s.firstSound);
    }
    std::printf ("position: %lld\n", (long long) host.samplePosition());
}

/** Words of one command line, taken in order. */
struct Words
{
    std::vector<std::string> words;
    // Index of the next unread word. Each command moves it past its own arguments, so the next
    // command starts where the last one stopped.
    size_t at = 0;

    bool more() const { return at < words.size(); }
    // Valid only while more() is true; callers test that first.
    const std::string& peek() const { return words[at]; }
    // The text names what was expected and appears in the error when the words run out.
    std::string next (const char* what)
    {
        if (at >= words.size())
            throw UsageError (std::string ("missing ") + what);
        return words[at++];
    }
    // Decides whether an optional argument follows. Only a leading digit counts, so "0.5" is taken
    // as a number but ".5" and "-1" are left to be read as the next command.
    bool nextIsNumber() const { return more() && std::isdigit ((unsigned char) peek()[0]); }
};

// Full scale 1.0 gives "0.00" and 0.5 gives "-6.02". Zero has no logarithm and is written as
// "-inf", as is NaN through the negated test.
std::string dbfs (float peak)
{
    if (!(peak > 0.0f))
        return "-inf";
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f", 20.0 * std::log10 ((double) peak));
    return text;
}

// Holds the loaded plug-ins and at most one editor kept open by editor-open, and runs commands
// against the current plug-in. The public settings are read by each load(), so they must be set
// before it. Errors leave as exceptions and end the whole run, also while standard input is being
// read.
class Session
{
public:
    ~Session()
    {
        // The editor goes before the plug-in that made it.
        if (openEditor != nullptr && editorHost != nullptr)
            editorHost->closeEditor();
        // Members are destroyed only after this body, so the window is gone before the plug-ins
        // unload, and the plug-in has closed its editor before its parent window disappears.
        openEditor.reset();
    }

    double rate = 44100.0;
    int block = 512;
    bool offline = false;
    bool realtime = false;

    void load (const std::string& path)
    {
        // The new host joins the list only once it has opened. If anything throws before that, the
        // list and the current plug-in are unchanged.
        auto h = std::make_unique<Host> (path);
        // Set before open(), so that a plug-in asking for its process level during effOpen gets
        // the chosen answer.
        h->setOffline (offline);
        h->setRealtime (realtime);
        h->open (rate, block);
        plugins.push_back (std::move (h));
        current = plugins.size() - 1;
    }

    void execute (Words& in)
    {
        while (in.more())
        {
            runCommand (in);
            // Output to a pipe is buffered, so a script waiting for a result would not see it
            // without this.
            std::fflush (stdout);
        }
    }

private:
    // Plug-ins by number (from 1); a closed one leaves an empty place.
    std::vector<std::unique_ptr<Host>> plugins;
    // Index from 0 into plugins; commands and output count from 1. It may point at an empty place
    // after close, which runCommand() checks.
    size_t current = 0;
    bool readingInput = false;
    // The editor opened by editor-open, and the plug-in it belongs to.
    std::unique_ptr<EditorWindow> openEditor;
    // Not owning. It stays valid when plugins grows, since only the unique_ptrs move, and close
    // clears it before the host is destroyed.
    Host* editorHost = nullptr;

    // One turn for both sides of the open editor: the plug-in's message loop, then the window's X
    // events. Does nothing when no editor is open, so callers need not ask.
    void idleEditor()
    {
        if (openEditor == nullptr || editorHost == nullptr)
            return;
        editorHost->idle();
        openEditor->pump();
    }

    /** The next line of standard input without its newline; false at its end. The open editor
        idles while it waits. */
    bool nextInputLine (std::string& buffer, bool& ended, std::string& line)
    {
        for (;;)
        {
            // Looks in the buffer before waiting: one read can bring several lines, and poll()
            // would not report those already taken from the descriptor. For the same reason the
            // input is read directly and not through std::cin, which keeps a buffer of its own.
            if (const auto newline = buffer.find ('\n'); newline != std::string::npos)
            {
                line = buffer.substr (0, newline);
                buffer.erase (0, newline + 1);
                return true;
            }
            if (ended)
            {
                // A last line without a newline is still delivered once; the call after that finds
                // the buffer empty and reports the end.
                if (buffer.empty())
                    return false;
                line.swap (buffer);
                buffer.clear();
                return true;
            }
            pollfd in { 0, POLLIN, 0 };
            // With an editor open, the wait ends every 10 ms so that the editor gets its turns;
            // without one it blocks until input arrives.
            const int ready = ::poll (&in, 1, openEditor != nullptr ? 10 : -1);
            // A signal that interrupts poll() is no error; it falls through to the last branch and
            // the loop tries again.
            if (ready < 0 && errno != EINTR)
                ended = true;
            else if (ready > 0)
            {
                char chunk[4096];
                const ssize_t n = ::read (0, chunk, sizeof (chunk));
                if (n > 0)
                    buffer.append (chunk, (size_t) n);
                else if (n == 0 || errno != EINTR)
                    ended = true;
            }
            else
                idleEditor();
        }
    }

    void readStandardInput()
    {
        // Reached when a line of the input is itself "-". Once the input has ended, the remaining
        // words of the command line are run.
        if (readingInput)
            throw UsageError ("standard input is already being read");
        readingInput = true;
        std::string line, buffer;
        bool ended = false;
        // Every line is numbered and answered, blank ones and # comments too, so a script can
        // match answers to its lines by counting. A line that throws gets no "done", because the
        // exception ends the run.
        for (long number = 1; nextInputLine (buffer, ended, line); ++number)
        {
            // Each line has its own words, so a command's arguments cannot continue on the next
            // line.
            Words words;
            std::istringstream split (line);
            for (std::string w; split >> w;)
                words.words.push_back (w);
            if (!words.words.empty() && words.words[0][0] != '#')
                execute (words);
            std::printf ("done: %ld\n", number);
            std::fflush (stdout);
        }
        readingInput = false;
    }

    void meter (Host& host, double seconds)
    {
        // Whole blocks nearest to half a second, at least one. At 44100 Hz with 512 frames, 22050
        // / 512 is 43.07, so 43 blocks or 22016 frames.
        const int blocksPerLine = std::max (1, (int) std::lround (0.5 * host.sampleRate() / host.blockSize()));
        // Rounds up to whole lines: 1.2 s gives 3. The tiny subtraction keeps a rounding error
        // just above a whole number from adding a line.
        const int lines = (int) std::ceil (seconds * 2.0 - 1.0e-9);
        int64_t frames = 0;
        for (int line = 0; line < lines; ++line)
        {
            const auto stats = host.process (blocksPerLine);
            frames += (int64_t) blocksPerLine * host.blockSize();
            // Time is taken from the frames really processed, so the first line in that example
            // shows 0.499 and not 0.500.
            std::printf ("meter\t%.3f", (double) frames / host.sampleRate());
            for (const auto& s : stats)
                std::printf ("\t%s", dbfs (s.peak).c_str());
            std::printf ("\n");
            std::fflush (stdout);
        }
    }

    // Runs the editor in a window local to this call, separate from the one that editor-open
    // keeps.
    void showEditor (Host& host, int ms, const std::string& png)
    {
        int w = 0, h = 0;
        if (!host.editorSize (w, h))
            throw std::runtime_error ("the plug-in has no editor size");
        std::printf ("editor_rect: %dx%d\n", w, h);
        std::fflush (stdout);
        EditorWindow window (w, h);
        host.openEditor (window.handle());
        const auto idleFor = [&] (int forMs)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (forMs);
            while (std::chrono::steady_clock::now() < end)
            {
                // The plug-in and the window both need turns: the first lets the editor work, the
                // second handles the X events of the window's connection. The sleep keeps the loop
                // from using a whole processor core.
                host.idle();
                window.pump();
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        };
        idleFor (ms);
        if (!png.empty())
        {
            // An editor that has not painted by then (a software renderer on a loaded machine) is
            // idled on, up to 30 s, so that the picture shows what it paints.
            const auto paintedBy = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            // When the time is up the picture is still written, even if it has only one colour.
            while (window.showsOneColour() && std::chrono::steady_clock::now() < paintedBy)
                idleFor (100);
            if (!window.writePng (png))
                throw std::runtime_error ("cannot write " + png);
            std::printf ("editor_png: %s\n", png.c_str());
        }
        // The plug-in closes its editor while the parent window still exists; the window is
        // destroyed on return.
        host.closeEditor();
        std::printf ("editor_closed: 1\n");
    }

    // Gives the plug-in a turn before each reading, since a parameter may change only in its
    // message loop.
    void waitParameter (Host& host, int index, float target, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        for (;;)
        {
            host.idle();
            const auto p = host.parameter (index);
            // Allows for float rounding: for a target of 0.5, 0.50005 passes and 0.5002 does not.
            if (std::fabs (p.value - target) <= 1.0e-4f)
            {
                printParameter (p);
                return;
            }
            // Tested after the value, so a time-out of 0 still checks once.
            if (std::chrono::steady_clock::now() >= deadline)
            {
                char text[160];
                std::snprintf (text, sizeof (text), "parameter %d is %.6f, not %.6f, after %d ms", index, p.value, target, timeoutMs);
                throw HostError (text);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    // Takes one command with its arguments from the words. "-", "open" and "use" come before the
    // check for a closed plug-in, so they still work when the current one has been closed.
    void runCommand (Words& args)
    {
        const auto command = args.next ("command");
        if (command == "-")
        {
            readStandardInput();
            return;
        }
        if (command == "open")
        {
            load (args.next ("plug-in"));
            std::printf ("opened: %zu\n", current + 1);
            return;
        }
        if (command == "use")
        {
            // Numbers start at 1. A closed plug-in keeps its number and can be selected, but the
            // next command that needs it fails.
            current = (size_t) parseInteger (args.next ("plug-in number"), 1, (long) plugins.size(), "plug-in number") - 1;
            return;
        }
        if (plugins[current] == nullptr)
            throw UsageError ("plug-in " + std::to_string (current + 1) + " is closed");
        Host& host = *plugins[current];
        if (command == "close")
        {
            // The editor may belong to another plug-in, in which case it stays open. Otherwise it
            // goes first, because it needs the plug-in that is about to be unloaded.
            if (editorHost == &host)
            {
                host.closeEditor();
                openEditor.reset();
                editorHost = nullptr;
            }
            plugins[current].reset();
            std::printf ("closed: %zu\n", current + 1);
        }
        else if (command == "info")
            printInfo (host);
        else if (command == "params")
            for (const auto& p : host.parameters())
                printParameter (p);
        else if (command == "param")
            printParameter (host.parameter ((int) parseInteger (args.next ("parameter index"), 0, 1 << 30, "parameter index")));
        else if (command == "set-param")
        {
            // The parser's upper limit only keeps the value within an int; Host::checkIndex()
            // tests it against the plug-in's real count.
            const int index = (int) parseInteger (args.next ("parameter index"), 0, 1 << 30, "parameter index");
            host.setParameter (index, (float) parseNumber (args.next ("parameter value"), "parameter value"));
        }
        else if (command == "wait-param")
        {
            const int index = (int) parseInteger (args.next ("parameter index"), 0, 1 << 30, "parameter index");
            const auto value = (float) parseNumber (args.next ("parameter value"), "parameter value");
            const int timeout = (int) parseInteger (args.next ("time-out"), 0, 24 * 3600 * 1000, "time-out");
            waitParameter (host, index, value, timeout);
        }
        else if (command == "input")
        {
            const auto kind = args.next ("input signal");
            InputSignal signal = InputSignal::sine;
            if (kind == "silence")
                signal = InputSignal::silence;
            else if (kind == "impulse")
                signal = InputSignal::impulse;
            else if (kind != "sine")
                throw UsageError ("unknown input signal " + kind);
            float amplitude = 0.5f;
            double hz = 440.0;
            // Both numbers are optional but ordered, so a frequency can only be given after an
            // amplitude.
            if (args.nextIsNumber())
                amplitude = (float) parseNumber (args.next ("amplitude"), "amplitude");
            if (args.nextIsNumber())
                hz = parseNumber (args.next ("frequency"), "frequency");
            host.setInput (signal, amplitude, hz);
        }
        else if (command == "midi")
        {
            MidiMessage m;
            // 65535 is the last offset in the largest block allowed; queueMidi() checks against
            // the block actually in use.
            m.deltaFrames = (int) parseInteger (args.next ("MIDI offset"), 0, 65535, "MIDI offset");
            // Bytes run up to the next word that is not one or two hexadecimal digits.
            auto isByte = [] (const std::string& w) {
                return !w.empty() && w.size() <= 2 &&
                       std::all_of (w.begin(), w.end(), [] (unsigned char c) { return std::isxdigit (c) != 0; });
            };
            // In "midi 0 90 3c 64 process 4" the bytes are 0x90, 0x3c and 0x64, and "process" ends
            // the list. No command name consists of one or two hexadecimal digits, so none is
            // mistaken for a byte. With no bytes at all, queueMidi() throws.
            while (args.more() && isByte (args.peek()))
                m.bytes.push_back ((uint8_t) std::strtol (args.next ("byte").c_str(), nullptr, 16));
            host.queueMidi (m);
        }
        else if (command == "tempo" || command == "timesig" || command == "play" || command == "record" || command == "stop")
        {
            // Changes a copy and sets it back whole, so each command leaves the other transport
            // settings alone and setTransport() checks the result.
            auto t = host.transport();
            if (command == "tempo")
                t.tempo = parseNumber (args.next ("tempo"), "tempo");
            else if (command == "timesig")
            {
                const auto sig = args.next ("time signature");
                const auto slash = sig.find ('/');
                if (slash == std::string::npos)
                    throw UsageError ("bad time signature: " + sig);
                // "6/8" splits at the slash into 6 and 8; an empty side, as in "/4", is refused by
                // parseInteger().
                t.timeSigNumerator = (int) parseInteger (sig.substr (0, slash), 1, 64, "time signature");
                t.timeSigDenominator = (int) parseInteger (sig.substr (slash + 1), 1, 64, "time signature");
            }
            else
            {
                // "record" turns on both flags, "play" ends a recording but keeps running, and
                // "stop" clears both. The position is kept.
                t.playing = command != "stop";
                t.recording = command == "record";
            }
            host.setTransport (t);
        }
        else if (command == "process")
            printStats (host.process ((int) parseInteger (args.next ("block count"), 0, 1000000, "block count")), host);
        else if (command == "meter")
        {
            const double seconds = parseNumber (args.next ("seconds"), "seconds");
            if (seconds < 0.0 || seconds > 24.0 * 3600.0)
                throw UsageError ("bad seconds: " + std::to_string (seconds));
            meter (host, seconds);
        }
        else if (command == "get-chunk" || command == "set-chunk")
        {
            const auto path = args.next ("file");
            // "program" is no command name, so the word can only belong to this command. It is
            // looked at first and skipped only if it matches.
            const bool program = args.more() && args.peek() == "program";
            if (program)
                ++args.at;
            if (command == "get-chunk")
            {
                const auto chunk = host.getChunk (program);
                writeFile (path, chunk);
                std::printf ("chunk_bytes: %zu\n", chunk.size());
            }
            else
            {
                // The file is read in full before the plug-in is touched, so an unreadable file
                // leaves its state as it was.
                const auto chunk = readFile (path);
                host.setChunk (chunk, program);
                std::printf ("chunk_set: %zu\n", chunk.size());
            }
        }
        else if (command == "idle")
        {
            int times = 1;
            if (args.nextIsNumber())
                times = (int) parseInteger (args.next ("idle count"), 1, 100000, "idle count");
            for (int i = 0; i < times; ++i)
                host.idle();
        }
        else if (command == "editor")
        {
            const int ms = (int) parseInteger (args.next ("editor time"), 0, 3600000, "editor time");
            std::string png;
            // The file name is optional, so it is recognised by its ending: "shot.png" is taken,
            // while a command such as "info" is left for the next round. A bare ".png" or a name
            // that begins with a digit is not taken.
            if (args.more() && !args.nextIsNumber() && args.peek().size() > 4 && args.peek().rfind (".png") == args.peek().size() - 4)
                png = args.next ("png file");
            showEditor (host, ms, png);
        }
        else if (command == "editor-open")
        {
            if (openEditor != nullptr)
                throw HostError ("an editor is open already");
            // The size is needed before the window can be made, so a plug-in that gives none fails
            // here with nothing opened.
            int w = 0, h = 0;
            if (!host.editorSize (w, h))
                throw HostError ("the plug-in has no editor size");
            std::printf ("editor_rect: %dx%d\n", w, h);
            openEditor = std::make_unique<EditorWindow> (w, h);
            // Both members are set before the plug-in attaches to the window, so idleEditor() and
            // the destructor know the editor from then on.
            editorHost = &host;
            host.openEditor (openEditor->handle());
            idleEditor();
            std::printf ("editor_open: 1\n");
        }
        else if (command == "editor-bounds" || command == "editor-idle" || command == "editor-png" || command == "editor-close")
        {
            // The open editor may belong to a different plug-in than the current one; "use" has to
            // select its owner first.
            if (openEditor == nullptr || editorHost != &host)
                throw HostError (command + ": no editor of this plug-in is open");
            if (command == "editor-bounds")
            {
                const auto name = args.next ("component");
                // Gives the editor a turn before asking, so that pending changes can take effect
                // in the answer.
                idleEditor();
                int x = 0, y = 0, w = 0, h = 0;
                if (host.componentBounds (name, x, y, w, h))
                    std::printf ("bounds %s: %d %d %d %d\n", name.c_str(), x, y, w, h);
                else
                    std::printf ("bounds %s: none\n", name.c_str());
            }
            else if (command == "editor-idle")
            {
                const int ms = (int) parseInteger (args.next ("editor time"), 0, 3600000, "editor time");
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
                while (std::chrono::steady_clock::now() < end)
                {
                    idleEditor();
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                }
            }
            else if (command == "editor-png")
            {
                const auto png = args.next ("png file");
                idleEditor();
                // Unlike "editor", this does not wait for the first painting; a script runs
                // editor-idle before it if the editor needs time.
                if (!openEditor->writePng (png))
                    throw HostError ("cannot write " + png);
                std::printf ("editor_png: %s\n", png.c_str());
            }
            else
            {
                // The plug-in lets go of the window before the window is destroyed, and clearing
                // the owner allows another editor-open.
                host.closeEditor();
                openEditor.reset();
                editorHost = nullptr;
                std::printf ("editor_closed: 1\n");
            }
        }
        else if (command == "host-stats")
        {
            std::printf ("automate: %d\n", host.automateCount());
            std::printf ("begin_edit: %d\n", host.beginEditCount());
            std::printf ("end_edit: %d\n", host.endEditCount());
            std::printf ("io_changed: %d\n", host.ioChangedCount());
            std::printf ("midi_from_plugin: %d\n", host.midiEventsFromPlugin());
            std::printf ("time_requests: %d\n", host.timeInfoRequests());
        }
        else
            throw UsageError ("unknown command " + command);
    }
};

// Options come first and set up the session, then the plug-in is loaded, then the commands run in
// order.
int run (int argc, char** argv)
{
    // An empty message makes main() print the usage text without an error line.
    if (argc < 2 || std::string (argv[1]) == "--help")
        throw UsageError ("");

    Words args;
    args.words.assign (argv + 2, argv + argc);

    Session session;
    // Only a leading "--" marks an option, so the command "-" ends this loop. Options after the
    // first command are not recognised and fail as unknown commands.
    while (args.more() && args.peek().rfind ("--", 0) == 0)
    {
        const auto option = args.next ("option");
        if (option == "--rate")
            session.rate = parseNumber (args.next ("rate"), "rate");
        else if (option == "--block")
            session.block = (int) parseInteger (args.next ("block size"), 1, 65536, "block size");
        else if (option == "--offline")
            session.offline = true;
        else if (option == "--realtime")
            session.realtime = true;
        else
            throw UsageError ("unknown option " + option);
    }

    // Has to happen before load(), and so looks ahead through all the words. "-" counts because
    // the lines still to be read may open an editor.
    if (std::find (args.words.begin(), args.words.end(), "editor") != args.words.end() ||
        std::find (args.words.begin(), args.words.end(), "editor-open") != args.words.end() ||
        std::find (args.words.begin(), args.words.end(), "-") != args.words.end())
        EditorWindow::prepareDisplay();
    session.load (argv[1]);
    std::fflush (stdout);
    session.execute (args);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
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
    catch (const std::exception& e)
    {
        // Results printed so far go out before the error, so the two keep their order when both
        // streams go to the same place.
        std::fflush (stdout);
        std::fprintf (stderr, "error: %s\n", e.what());
        return 2;
    }
}

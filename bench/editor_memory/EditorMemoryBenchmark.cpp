// What the first editor leaves in its plug-in process, the drum machine's and the effects processor's. A child process (this program
// with --measure) holds the processor on the simulated instrument, reads its resident size and thread
// count, opens the editor in a window on the desktop until the process settles, closes it, and does
// that four times. The benchmark runs the child with OpenGL and with the software renderer
// (TL_NO_OPENGL=1) and prints each state against the size before the first open, as a ratio to the
// allowance of 15 MB and 2 threads; and once more with OpenGL, closing the framework's display
// connection after each close, to show what the OpenGL driver keeps with it.
#include "gui_harness/VirtualDisplay.h"
#include "gui_ardelon/PluginAudioProcessorEditor.h"
#include "gui_korrim/PluginAudioProcessorEditor.h"
#include "gui_shared/OpenGLRendererParent.h"
#include "support/ArdelonEditorRig.h"
#include "support/KorrimEditorRig.h"
#include "support/TestUtil.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
constexpr int kOpenings = 4;
constexpr double kAllowanceMb = 15.0;
constexpr double kAllowanceThreads = 2.0;

struct Sample
{
    double residentMb = 0;
    int threads = 0;
};

Sample sampleSelf()
{
    Sample s;
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
    {
        if (line.rfind ("VmRSS:", 0) == 0)
            s.residentMb = std::atof (line.c_str() + 6) / 1024.0;
        else if (line.rfind ("Threads:", 0) == 0)
            s.threads = std::atoi (line.c_str() + 8);
    }
    return s;
}

// Resident megabytes of the OpenGL driver's libraries mapped into the process (the software
// rasterizer, its compiler and the dispatch libraries).
double driverLibrariesMb()
{
    std::ifstream smaps ("/proc/self/smaps");
    std::string line;
    bool driver = false;
    double kb = 0;
    while (std::getline (smaps, line))
    {
        if (!line.empty() && std::isxdigit ((unsigned char) line[0]) && line.find ('-') != std::string::npos &&
            line.find (' ') != std::string::npos)
        {
            driver = false;
            for (const char* name : { "libLLVM", "_dri.so", "libgallium", "libGLX_mesa", "libglapi", "libEGL_mesa" })
                driver = driver || line.find (name) != std::string::npos;
        }
        else if (driver && line.rfind ("Rss:", 0) == 0)
            kb += std::atof (line.c_str() + 4);
    }
    return kb / 1024.0;
}

// Messages pumped until the resident size and thread count stay put for half a second (at most 8 s).
Sample settle()
{
    Sample last = sampleSelf();
    int steady = 0;
    for (int i = 0; i < 80 && steady < 5; ++i)
    {
        tltest::pumpMessages (100);
        const Sample now = sampleSelf();
        steady = now.threads == last.threads && std::abs (now.residentMb - last.residentMb) < 0.25 ? steady + 1 : 0;
        last = now;
    }
    return last;
}

// The child: "before", then "open k" and "closed k" for each opening, one sample a line. The editor
// hands the heap's free memory back as its last instance closes. With closeDisplay the child also
// closes the framework's connection to the X display after each close (the next editor opens it
// again): what the OpenGL driver keeps with that connection, which a plug-in cannot close under its
// host (the host's wrapper and the framework's cursors hold on to it).
template <typename Rig, typename Editor, typename UsesOpenGl>
int measure (bool closeDisplay, UsesOpenGl usesOpenGl)
{
    VirtualDisplayAtoms atoms;
    juce::ScopedJuceInitialiser_GUI juce;
    {
        Rig rig;
        rig.waitUntilRead();
        rig.preferences->showWelcome = false;
        const Sample before = settle();
        std::printf ("before %.3f %d\n", before.residentMb, before.threads);
        for (int k = 0; k < kOpenings; ++k)
        {
            {
                auto editor = std::make_unique<Editor> (rig.processor());
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
                rig.tick (1);
                const Sample open = settle();
                std::printf ("open %d %.3f %d %d\n", k, open.residentMb, open.threads, usesOpenGl (*editor) ? 1 : 0);
            }
            if (closeDisplay)
            {
                tltest::pumpMessages (200);
                juce::XWindowSystem::deleteInstance();
                malloc_trim (0);
            }
            const Sample closed = settle();
            std::printf ("closed %d %.3f %d %.3f\n", k, closed.residentMb, closed.threads, driverLibrariesMb());
        }
        std::fflush (stdout);
    }
    return 0;
}

std::string self;

// The child's lines, with OpenGL or without.
std::vector<std::string> runChild (const std::string& kind, bool openGl, bool closeDisplay)
{
    std::vector<std::string> lines;
    int pipeFds[2];
    if (pipe (pipeFds) != 0)
        return lines;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose (&actions, pipeFds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string (*e).rfind (std::string (Korrim::PluginAudioProcessorEditor::noOpenGlVariable) + "=", 0) != 0)
            env.emplace_back (*e);
    if (!openGl)
        env.push_back (std::string (Korrim::PluginAudioProcessorEditor::noOpenGlVariable) + "=1");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    std::string flag = "--measure", which = kind, how = closeDisplay ? "display" : "keep";
    char* argv[] = { self.data(), flag.data(), which.data(), how.data(), nullptr };
    pid_t pid = -1;
    const bool started = posix_spawn (&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy (&actions);
    close (pipeFds[1]);
    FILE* in = fdopen (pipeFds[0], "r");
    char buffer[256];
    while (in != nullptr && std::fgets (buffer, sizeof buffer, in))
        lines.emplace_back (buffer);
    if (in != nullptr)
        fclose (in);
    if (started)
        waitpid (pid, nullptr, 0);
    return lines;
}

void firstEditorMemory (benchmark::State& state)
{
    const std::string kind = state.range (0) == 0 ? "korrim" : "ardelon";
    const bool openGl = state.range (1) != 0;
    const bool closeDisplay = state.range (2) != 0;
    state.SetLabel (kind);
    std::vector<std::string> lines;
    for (auto _ : state)
        lines = runChild (kind, openGl, closeDisplay);
    Sample before;
    bool haveBefore = false;
    int usedOpenGl = 0;
    double worstClosedMb = 0, worstClosedThreads = 0;
    for (const auto& line : lines)
    {
        std::istringstream in (line);
        std::string what;
        in >> what;
        Sample s;
        int k = 0;
        if (what == "before" && in >> s.residentMb >> s.threads)
        {
            before = s;
            haveBefore = true;
            state.counters["before resident_mb"] = s.residentMb;
            state.counters["before threads"] = s.threads;
        }
        else if (haveBefore && (what == "open" || what == "closed") && in >> k >> s.residentMb >> s.threads)
        {
            const std::string key = what + " " + std::to_string (k + 1);
            const double mb = s.residentMb - before.residentMb;
            const double threads = double (s.threads - before.threads);
            state.counters[key + " added_mb"] = mb;
            state.counters[key + " added_threads"] = threads;
            if (what == "open")
                in >> usedOpenGl;
            else
            {
                if (double driverMb = 0; in >> driverMb)
                    state.counters[key + " driver_libraries_mb"] = driverMb;
                state.counters[key + " ratio_to_15_mb"] = mb / kAllowanceMb;
                state.counters[key + " ratio_to_2_threads"] = threads / kAllowanceThreads;
                worstClosedMb = std::max (worstClosedMb, mb);
                worstClosedThreads = std::max (worstClosedThreads, threads);
            }
        }
    }
    if (!haveBefore)
    {
        state.SkipWithError ("the measuring process gave no figures");
        return;
    }
    state.counters["opengl"] = usedOpenGl;
    state.counters["worst_closed ratio_to_15_mb"] = worstClosedMb / kAllowanceMb;
    state.counters["worst_closed ratio_to_2_threads"] = worstClosedThreads / kAllowanceThreads;
}
BENCHMARK (firstEditorMemory)
    ->ArgNames ({ "ardelon", "opengl", "display_closed" })
    ->Args ({ 0, 1, 0 })
    ->Args ({ 0, 0, 0 })
    ->Args ({ 0, 1, 1 })
    ->Args ({ 1, 1, 0 })
    ->Args ({ 1, 0, 0 })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::string (argv[1]) == "--measure")
    {
        const bool closeDisplay = argc > 3 && std::string (argv[3]) == "display";
        if (argc > 2 && std::string (argv[2]) == "ardelon")
            return measure<tltest::ArdelonEditorRig, Ardelon::PluginAudioProcessorEditor> (
                closeDisplay, [] (const Ardelon::PluginAudioProcessorEditor&) { return OpenGLRendererParent::openGlWanted(); });
        return measure<tltest::KorrimEditorRig, Korrim::PluginAudioProcessorEditor> (
            closeDisplay, [] (const Korrim::PluginAudioProcessorEditor& e) { return e.usesOpenGL(); });
    }
    self = argv[0];
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

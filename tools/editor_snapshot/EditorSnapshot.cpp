// Renders toolkit widgets to PNG files without a window, with the house look-and-feel installed.
//
//   editor_snapshot --list
//   editor_snapshot <name> [--size WxH] [--scale S] [--out file.png]
//   editor_snapshot --all <folder> [--scale S]
//   page entries also take [--seed N] [--standalone] [--ticks N]

#include <cstdio>

#include "gui_machine/LogoPart.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_harness/RenderHarness.h"
#include "gui_harness/WidgetGallery.h"
#if TL_SNAPSHOT_GRAPHS
#include "gui_shared/graphs/GraphGallery.h"
#if TL_SNAPSHOT_SYNTH
#include "gui_synth/SynthGallery.h"
#endif
#endif

#if TL_SNAPSHOT_FALTRUM
#include "gui_faltrum/FaltrumGallery.h"
#endif
#if TL_SNAPSHOT_FALTRUM_PAGES
#include "FaltrumPages.h"
#endif
#if TL_SNAPSHOT_FALTRUM_PRESET
#include "FaltrumPresetPages.h"
#include "FaltrumSoundPages.h"
#endif
#if TL_SNAPSHOT_FALTRUM_KIT_PAGES
#include "FaltrumKitPages.h"
#endif
#if TL_SNAPSHOT_FALTRUM_VOICE
#include "FaltrumVoicePages.h"
#endif
#if TL_SNAPSHOT_FALTRUM_EDITOR
#include "FaltrumEditorPages.h"
#endif
#if TL_SNAPSHOT_FALTRUM_FILTERS
#include "FaltrumFilterPages.h"
#endif

#if TL_SNAPSHOT_VESSIK
#include "VessikModulationPages.h"
#endif
#if TL_SNAPSHOT_VESSIK_FX
#include "VessikFxPages.h"
#endif
#if TL_SNAPSHOT_VESSIK_SOUND
#include "VessikSoundPages.h"
#endif
#if TL_SNAPSHOT_VESSIK_KIT
#include "VessikKitPages.h"
#endif
#if TL_SNAPSHOT_VESSIK_TRACK_TAB
#include "VessikTrackTabPage.h"
#endif
#if TL_SNAPSHOT_VESSIK_BROWSER
#include "VessikBrowserPages.h"
#endif
#if TL_SNAPSHOT_VESSIK_FILTERS
#include "VessikFilterPages.h"
#endif
#if TL_SNAPSHOT_VESSIK_EDITOR
#include "VessikEditorPages.h"
#endif
#if TL_SNAPSHOT_PAGES
#include "KorrimPages.h"
#endif
#if TL_SNAPSHOT_CONTROL_PANEL
#include "ControlPanelPages.h"
#endif
#if TL_SNAPSHOT_BRENVIK
#include "BrenvikPages.h"
#include "BrenvikTrackPages.h"
#include "BrenvikEditorPages.h"
#endif
#if TL_SNAPSHOT_ARDELON
#include "ArdelonPages.h"
#endif
#if TL_SNAPSHOT_ARDELON_EDITOR
#include "ArdelonEditorPages.h"
#endif
#if TL_SNAPSHOT_VESSIK_CV
#include "VessikCvPages.h"
#endif
#if TL_SNAPSHOT_ARDELON_WIDGETS
#include "ArdelonWidgetPages.h"
#endif
#if TL_SNAPSHOT_ARDELON_WINDOW
#include "ArdelonWindowPages.h"
#endif

#if TL_SNAPSHOT_STANDALONE
#include "gui_standalone/TestAudioIODeviceType.h"
#include "gui_standalone/zandorix_StandaloneFilterWindow.h"

#include <cstdlib>

namespace
{
/** The dialog's processor: two inputs and two outputs, silent. */
class DialogProcessor : public juce::AudioProcessor
{
public:
    // One stereo bus each way, which agrees with the channel counts of 2 that
    // StandaloneOptionsSheet passes to the dialog's content.
    DialogProcessor()
        : juce::AudioProcessor (
              BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }
    const juce::String getName() const override { return "Snapshot"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // The buffer arrives holding the input, so it has to be cleared; left alone, the input would
    // pass straight through to the output.
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    // Null goes together with hasEditor() returning false below; the two have to change together
    // if this processor ever gets an editor.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // One program rather than none, because some hosts cope badly with a processor that reports
    // zero. Its index is 0 and its name is empty.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Leaves the block empty, and setStateInformation() ignores what it is given, so nothing about
    // the processor carries over between runs.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** The settings dialog's content on the test device type, with the holder it edits. */
class StandaloneOptionsSheet : public juce::Component
{
public:
    StandaloneOptionsSheet()
    {
        // The holder receives the addresses of two members, so both must be constructed before it
        // and stay in place for as long as it exists.
        holder = std::make_unique<zandorix::StandalonePluginHolder> (&settings, &options);
        // The content works on the holder and on the holder's device manager by reference, so the
        // holder has to come first and go last.
        content = std::make_unique<zandorix::StandalonePluginHolder::SettingsComponent> (*holder, holder->getDeviceManager(), 2, 2, 2, 2,
                                                                                         options.maxBufferSize);
        addAndMakeVisible (*content);
    }
    ~StandaloneOptionsSheet() override
    {
        // Content goes before the holder because it refers to it. The member order would lead to
        // the same sequence; the explicit resets keep it right even if the members are rearranged.
        content.reset();
        holder.reset();
    }
    void resized() override { content->setBounds (getLocalBounds()); }

private:
    // Declared ahead of the holder on purpose: members are destroyed in reverse order, so the
    // settings and options outlast the object that points to them.
    juce::PropertySet settings;
    zandorix::StandaloneOptions options;
    std::unique_ptr<zandorix::StandalonePluginHolder> holder;
    std::unique_ptr<zandorix::StandalonePluginHolder::SettingsComponent> content;
};
} // namespace

// The hook by which JUCE's standalone code obtains its processor. It stands outside the unnamed
// namespace because it needs external linkage, and the caller takes ownership of the new object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new DialogProcessor(); }
#endif

namespace
{
// Builds a logo without any artwork file: a filled 10 by 10 rectangle stands for the picture, next
// to the product name. The part takes over the drawable, so nothing is left to free here.
std::unique_ptr<juce::Component> makeLogoPart()
{
    auto logo = std::make_unique<juce::DrawableRectangle>();
    logo->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    logo->setFill (juce::Colour (0xff0078a8));
    return std::make_unique<LogoPart> (std::move (logo), juce::Colour (0xff0078a8), "Korrim");
}

/** Entries of this tool beyond the toolkit's gallery. */
const std::vector<WidgetGallery::Entry>& toolEntries()
{
    // Each row gives name, description, width, height and a function that creates the component.
    // Nothing is built until an entry is rendered. The name is also the default file name and the
    // word typed on the command line, so it has to be unique and usable in a path. The two logo
    // rows differ in width alone, to show how the same part copes with little and with ample room.
    static const std::vector<WidgetGallery::Entry> entries
    {
        { "LogoPart100", "editor header logo at 100 pixels: the name strip shortened", 100, 32, makeLogoPart },
            { "LogoPart300", "editor header logo at 300 pixels", 300, 32, makeLogoPart },
#if TL_SNAPSHOT_STANDALONE
            { "StandaloneOptions", "standalone Audio/MIDI Settings content on the test device type", 450, 640,
              []() -> std::unique_ptr<juce::Component> { return std::make_unique<StandaloneOptionsSheet>(); } },
#endif
    };
    return entries;
}

/** The toolkit's widgets, this tool's own entries, then the shared editor panels' graphs. */
const std::vector<WidgetGallery::Entry>& allEntries()
{
    // Built once, on first use, and not changed afterwards, so the pointers findEntry() hands out
    // stay valid until the program ends. Which galleries take part is decided at build time by the
    // switches below.
    static const std::vector<WidgetGallery::Entry> all = []
    {
        // A copy of the toolkit's list, so appending here leaves the gallery's own entries
        // untouched.
        auto list = WidgetGallery::entries();
        for (const auto& e : toolEntries())
            list.push_back (e);
#if TL_SNAPSHOT_GRAPHS
        // The graph gallery has an entry type of its own, so its fields are copied one by one into
        // the common type. That lets listing, searching and rendering treat both alike.
        for (const auto& e : GraphGallery::entries())
            list.push_back ({ e.name, e.description, e.width, e.height, e.create });
#endif
#if TL_SNAPSHOT_FALTRUM
        // These entries take a seed when they create their component, which the common type has no
        // room for. The wrapper fixes it to 0 and keeps its own copy of the function, so it
        // doesn't depend on the loop variable. A seed from the command line is handled separately
        // in run().
        for (const auto& e : FaltrumGallery::entries())
            list.push_back ({ e.name, e.description, e.width, e.height, [create = e.create] { return create (0); } });
#endif
#if TL_SNAPSHOT_SYNTH
        // Two lists from the same gallery are joined in this order. The gallery's header is
        // included above just when TL_SNAPSHOT_GRAPHS is set as well, so this switch needs that
        // one.
        for (const auto* synth : { &SynthGallery::entries(), &SynthGallery::controlEntries() })
            for (const auto& e : *synth)
                list.push_back ({ e.name, e.description, e.width, e.height, e.create });
#endif
        return list;
    }();
    return all;
}

// Exact, case-sensitive comparison in list order, so of two entries with the same name the first
// would be the one found.
const WidgetGallery::Entry* findEntry (const juce::String& name)
{
    for (const auto& e : allEntries())
        if (name == e.name)
            return &e;
    return nullptr;
}

int usage()
{
    std::fprintf (stderr, "usage: editor_snapshot --list\n"
                          "       editor_snapshot <name> [--size WxH] [--scale S] [--out file.png]\n"
                          "       editor_snapshot --all <folder> [--scale S]\n"
                          "       page entries also take [--seed N] [--standalone] [--ticks N] [--keyboard] [--track N]\n");
    // 2 marks a command line that could not be used; 1 is kept for a request that was understood
    // but failed. Callers return this value directly as the exit code.
    return 2;
}

// Renders one gallery entry at a size the caller has already settled, writes it and reports the
// outcome. Unlike the page sets, entries need no simulated instrument, so no ticks or message loop
// come into it.
bool render (const WidgetGallery::Entry& entry, int w, int h, float scale, const juce::File& out)
{
    // The component lives until the end of this function, so with --all each widget is gone before
    // the next one is created.
    auto component = entry.create();
    const auto image = RenderHarness::snapshot (*component, w, h, scale);
    // The file size is checked as well as the result of writing, so an empty file on disk counts
    // as a failure too.
    if (!RenderHarness::writePng (image, out) || out.getSize() == 0)
    {
        std::fprintf (stderr, "editor_snapshot: could not write %s\n", out.getFullPathName().toRawUTF8());
        return false;
    }
    // Prints the image's own dimensions, not the requested ones, so the effect of the scale can be
    // read from the output.
    std::printf ("%s: %dx%d -> %s\n", entry.name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
    return true;
}

// Carries out one command line and returns the exit code. The first argument is the mode or the
// name; the listing is answered straight away, the remaining options are then parsed and checked,
// and last comes either the whole gallery or a search through the compiled page sets, ending at
// the gallery's entries. The first set that knows the name renders it and returns.
int run (const juce::StringArray& args)
{
    if (args.isEmpty())
        return usage();

    if (args[0] == "--list")
    {
        // Prints name, size and description in columns. A name longer than 24 characters isn't
        // cut, it just pushes the rest of its row to the right.
        for (const auto& e : allEntries())
            std::printf ("%-24s %4dx%-4d %s\n", e.name, e.width, e.height, e.description);
#if TL_SNAPSHOT_PAGES
        // The page sets follow the galleries, each printed with the same format so that the
        // columns line up. Their Page types are separate but share the field names, which is why
        // the loops look alike without a common function. A new set needs a block here and another
        // one in the search further down; with just one of them it would be either hidden from the
        // listing or impossible to render.
        for (const auto& p : KorrimPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK
        for (const auto& p : VessikModulationPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK_SOUND
        for (const auto& p : VessikSoundPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK_TRACK_TAB
        // This set is a single page described by constants instead of a list, so there is no loop
        // and no lookup function.
        std::printf ("%-24s %4dx%-4d %s\n", VessikTrackTabPage::name, VessikTrackTabPage::width, VessikTrackTabPage::height,
                     VessikTrackTabPage::description);
#endif
#if TL_SNAPSHOT_VESSIK_KIT
        for (const auto& p : VessikKitPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK_BROWSER
        for (const auto& p : VessikBrowserPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK_FILTERS
        for (const auto& p : VessikFilterPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK_EDITOR
        for (const auto& p : VessikEditorPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_CONTROL_PANEL
        for (const auto& p : ControlPanelPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_FALTRUM_PAGES
        for (const auto& p : FaltrumPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_FALTRUM_PRESET
        for (const auto& p : FaltrumPresetPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
        for (const auto& p : FaltrumSoundPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_FALTRUM_KIT_PAGES
        for (const auto& p : FaltrumKitPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_FALTRUM_VOICE
        for (const auto& p : FaltrumVoicePages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_FALTRUM_EDITOR
        for (const auto& p : FaltrumEditorPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_FALTRUM_FILTERS
        for (const auto& p : FaltrumFilterPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_BRENVIK
        // Three sets share one switch. They are listed in a different order from the one they are
        // searched in, which makes no difference as long as their names are distinct.
        for (const auto& p : BrenvikPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
        for (const auto& p : BrenvikTrackPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
        for (const auto& p : BrenvikEditorPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_ARDELON
        for (const auto& p : ArdelonPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_ARDELON_EDITOR
        for (const auto& p : ArdelonEditorPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK_FX
        for (const auto& p : VessikFxPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_VESSIK_CV
        for (const auto& p : VessikCvPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_ARDELON_WIDGETS
        for (const auto& p : ArdelonWidgetPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
#if TL_SNAPSHOT_ARDELON_WINDOW
        for (const auto& p : ArdelonWindowPages::pages())
            std::printf ("%-24s %4dx%-4d %s\n", p.name, p.width, p.height, p.description);
#endif
        // Returns before the options are parsed, so further arguments after --list are ignored
        // rather than rejected.
        return 0;
    }

    float scale = 1.0f;
    // 0 means "not given": the page's or entry's own size is then used, separately for width and
    // height.
    int width = 0, height = 0;
    juce::String outPath;
    // A seed of 0 stands for the fixed showcase content in the sets that take one. The option
    // values are parsed for each kind of entry, and those a set doesn't use are silently ignored.
    int seed = 0, ticks = 2, track = 0;
    bool standalone = false, keyboard = false;
    // Starts at 1 because the first argument is the mode or name. An option with a value advances
    // the index itself, and the i + 1 test makes sure the value exists; for a named entry, an
    // option left without its value at the end therefore falls through to the usage text. When an
    // option is repeated, the last one counts.
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--seed" && i + 1 < args.size())
            seed = args[++i].getIntValue();
        else if (args[i] == "--ticks" && i + 1 < args.size())
            ticks = args[++i].getIntValue();
        else if (args[i] == "--track" && i + 1 < args.size())
            track = args[++i].getIntValue();
        else if (args[i] == "--standalone")
            standalone = true;
        else if (args[i] == "--keyboard")
            keyboard = true;
        else if (args[i] == "--scale" && i + 1 < args.size())
            scale = args[++i].getFloatValue();
        else if (args[i] == "--size" && i + 1 < args.size())
        {
            const auto size = args[++i];
            // The separator matches in either case: 800X600 gives 800 and 600. Without one, as in
            // "800", the height becomes 0 and falls back to the default; "x300" likewise sets just
            // the height.
            width = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            height = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();
        }
        else if (args[i] == "--out" && i + 1 < args.size())
            outPath = args[++i];
        else if (args[0] == "--all" && i == 1)
            outPath = args[i];
        else
            return usage();
    }
    // Text that isn't a number reads as 0, so it passes here as "no seed" or "no ticks". Tracks
    // count from 0, so 3 is the last one accepted. The upper limit for ticks equals the one the
    // page renderers clamp to; they raise 0 to 1.
    if (seed < 0 || ticks < 0 || ticks > 1000 || track < 0 || track > 3)
    {
        std::fprintf (stderr, "editor_snapshot: seed, ticks or track out of range\n");
        return 2;
    }
    // Written as a negated range so that a scale that is not a number is refused too, since its
    // comparisons are false. A scale that couldn't be parsed reads as 0 and is refused as well.
    // The limits keep a mistyped size from asking for an enormous image.
    if (!(scale > 0.0f && scale <= 16.0f) || width < 0 || height < 0 || width > 8192 || height > 8192)
    {
        std::fprintf (stderr, "editor_snapshot: size or scale out of range\n");
        return 2;
    }

    // Paths are resolved against the folder the tool was started in. An absolute path passes
    // through getChildFile() unchanged, so both forms work for --out and for the folder.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (args[0] == "--all")
    {
        // The folder is taken as the argument right after --all, or from --out; with neither there
        // is nowhere to write.
        if (outPath.isEmpty())
            return usage();
        const auto folder = cwd.getChildFile (outPath);
        bool ok = true;
        // The render call stands before the && so that it runs even after an earlier failure; with
        // the operands swapped, the first failure would skip the remaining entries. The loop
        // covers the gallery entries at their own sizes, not the page sets, and a --size given
        // here has no effect.
        for (const auto& e : allEntries())
            ok = render (e, e.width, e.height, scale, folder.getChildFile (juce::String (e.name) + ".png")) && ok;
        return ok ? 0 : 1;
    }

#if TL_SNAPSHOT_PAGES
    // From here on each compiled page set is asked for the name in turn, and a null result moves
    // on to the next. Names are compared whole, so one page name being the start of another does
    // no harm. Should two sets share a name, the earlier block would win.
    if (const auto* page = KorrimPages::find (args[0]))
    {
        // Without --out the file is named after the page and lands in the current folder.
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // The braces fill an options structure by position: standalone, seed, ticks, keyboard. The
        // other editor sets use a different order, so a list copied from one block to another can
        // compile and still mean something else.
        const auto image = KorrimPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale,
                                                { standalone, seed, ticks, keyboard });
        // An invalid image is reported apart from a failed write here, so the two causes can be
        // told apart; most blocks below join them in one message.
        if (!image.isValid())
        {
            std::fprintf (stderr, "editor_snapshot: the simulated instrument could not be read\n");
            return 1;
        }
        if (!RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK
    if (const auto* page = VessikModulationPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Takes the ticks but neither seed nor standalone, so these modulation pages look the same
        // whatever is given for those options.
        const auto image =
            VessikModulationPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        // The tests run from left to right and stop at the first failure: an invalid image is not
        // passed on for writing, and the file size is read just after a successful write.
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_TRACK_TAB
    if (args[0] == VessikTrackTabPage::name)
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (VessikTrackTabPage::name) + ".png");
        // The one renderer that receives --track, passed as its first argument and already limited
        // to 0 to 3. The size falls back to the constants of the page.
        const auto image = VessikTrackTabPage::render (track, width > 0 ? width : VessikTrackTabPage::width,
                                                       height > 0 ? height : VessikTrackTabPage::height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", VessikTrackTabPage::name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", VessikTrackTabPage::name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_SOUND
    if (const auto* page = VessikSoundPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Like the modulation pages, these get ticks and no seed.
        const auto image =
            VessikSoundPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_KIT
    if (const auto* page = VessikKitPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Seed comes before ticks in this call, while some sets below take ticks first. Both are
        // plain integers, so the compiler wouldn't notice a swap.
        const auto image =
            VessikKitPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, seed, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_BROWSER
    if (const auto* page = VessikBrowserPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Same argument order as the kit pages: seed, then ticks.
        const auto image =
            VessikBrowserPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, seed, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_EDITOR
    if (const auto* page = VessikEditorPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // The options are positional again, here standalone, keyboard, seed, ticks, which differs
        // from the first block above.
        const auto image = VessikEditorPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale,
                                                      { standalone, keyboard, seed, ticks });
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_FILTERS
    if (const auto* page = VessikFilterPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Seed before ticks here as well; the filter pages of the other instrument further down
        // take no seed.
        const auto image =
            VessikFilterPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, seed, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_CONTROL_PANEL
    if (const auto* page = ControlPanelPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // No ticks or seed are passed on: the control panel renders against its own fake driver
        // and finishes its animations itself. An invalid image shares the message about writing.
        const auto image = ControlPanelPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM_PRESET
    if (const auto* page = FaltrumSoundPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Ticks come first and the seed last, the reverse of the kit, browser and filter blocks
        // above.
        const auto image =
            FaltrumSoundPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks, seed);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render or write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM_PRESET
    // Kept under the same switch as the sound pages but searched after them, while the listing
    // prints these first.
    if (const auto* page = FaltrumPresetPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        const auto image =
            FaltrumPresetPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks, seed);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render or write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM_PAGES
    if (const auto* page = FaltrumPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Ticks alone; a seed on the command line is accepted and then has no effect on these
        // pages.
        const auto image = FaltrumPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render or write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM_KIT_PAGES
    if (const auto* page = FaltrumKitPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        const auto image =
            FaltrumKitPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render or write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM_EDITOR
    if (const auto* page = FaltrumEditorPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // The option order equals the one used for the other synthesizer's editor above:
        // standalone, keyboard, seed, ticks.
        const auto image = FaltrumEditorPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale,
                                                       { standalone, keyboard, seed, ticks });
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render or write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM_VOICE
    if (const auto* page = FaltrumVoicePages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        const auto image =
            FaltrumVoicePages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render or write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM_FILTERS
    if (const auto* page = FaltrumFilterPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        const auto image =
            FaltrumFilterPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render or write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_CV
    if (const auto* page = VessikCvPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Ticks before seed, as with the sound and preset pages.
        const auto image =
            VessikCvPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks, seed);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_ARDELON_WIDGETS
    if (const auto* page = ArdelonWidgetPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Again ticks before seed, unlike the window and editor blocks of the same instrument
        // below, where the seed comes first.
        const auto image =
            ArdelonWidgetPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks, seed);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_VESSIK_FX
    if (const auto* page = VessikFxPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        const auto image = VessikFxPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_ARDELON
    if (const auto* page = ArdelonPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Takes just size and scale, so these pages have no random content and no tick count to
        // adjust.
        const auto image = ArdelonPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not write %s\n", out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_ARDELON_WINDOW
    if (const auto* page = ArdelonWindowPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Seed, ticks, standalone: the flag comes last, and since integers and booleans convert
        // into each other, a wrong order would pass without an error. An invalid image means that
        // the instrument was not read in time or that no component matched the page.
        const auto image = ArdelonWindowPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale,
                                                       seed, ticks, standalone);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_ARDELON_EDITOR
    if (const auto* page = ArdelonEditorPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // The same argument order as the window pages above, so the two blocks can be compared
        // directly.
        const auto image = ArdelonEditorPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale,
                                                       seed, ticks, standalone);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: could not render %s\n", page->name);
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_BRENVIK
    // The sampler's three sets are tried one after the other. Each starts its own simulated
    // instrument, but not before a name has matched, so the failed lookups cost next to nothing.
    if (const auto* page = BrenvikEditorPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // For the whole editor the scale is read as the window's zoom and the size is ignored; the
        // other pages in this set use both as usual. The options here are standalone, keyboard and
        // ticks, with no seed.
        const auto image = BrenvikEditorPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale,
                                                       { standalone, keyboard, ticks });
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: the simulated sampler could not be read or %s not written\n",
                          out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
    if (const auto* page = BrenvikPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // Waits inside the renderer can take several seconds if the instrument doesn't answer,
        // before the invalid image leads to the message below.
        const auto image = BrenvikPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: the simulated sampler could not be read or %s not written\n",
                          out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
    if (const auto* page = BrenvikTrackPages::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (page->name) + ".png");
        // An invalid image from this set means that the instrument could not be read; its renderer
        // has no other early exit.
        const auto image =
            BrenvikTrackPages::render (*page, width > 0 ? width : page->width, height > 0 ? height : page->height, scale, ticks);
        if (!image.isValid() || !RenderHarness::writePng (image, out) || out.getSize() == 0)
        {
            std::fprintf (stderr, "editor_snapshot: the simulated sampler could not be read or %s not written\n",
                          out.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s: %dx%d -> %s\n", page->name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
        return 0;
    }
#endif
#if TL_SNAPSHOT_FALTRUM
    // Has to come before the general search: the same entries are also in allEntries(), but bound
    // to seed 0, so found there they would ignore --seed.
    if (const auto* e = FaltrumGallery::find (args[0]))
    {
        const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (e->name) + ".png");
        // Wraps the entry in the common type with the seed built in, so render() needs no
        // knowledge of seeds. The captured pointer is used while this block is still running.
        const WidgetGallery::Entry seeded { e->name, e->description, e->width, e->height, [e, seed] { return e->create (seed); } };
        return render (seeded, width > 0 ? width : e->width, height > 0 ? height : e->height, scale, out) ? 0 : 1;
    }
#endif
    // Last stop: the toolkit's widgets, this tool's own entries and the other galleries. A name
    // that isn't found here is unknown to this build, which may also mean that its set was not
    // compiled in.
    const auto* entry = findEntry (args[0]);
    if (entry == nullptr)
    {
        std::fprintf (stderr, "editor_snapshot: no widget named \"%s\" (see --list)\n", args[0].toRawUTF8());
        return 1;
    }
    const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (entry->name) + ".png");
    // Turns the success flag into an exit code, 0 for success and 1 for failure, with the same
    // fallback to the entry's own size as for the pages.
    return render (*entry, width > 0 ? width : entry->width, height > 0 ? height : entry->height, scale, out) ? 0 : 1;
}
} // namespace

// Sets up what the components need, runs the command and tears it down in reverse: the
// look-and-feel is installed after JUCE has started and withdrawn before JUCE shuts down.
int main (int argc, char* argv[])
{
    juce::StringArray args;
    // Skips the program's own name and reads the arguments as UTF-8, so names and paths outside
    // ASCII arrive intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

#if TL_SNAPSHOT_STANDALONE
    ::setenv (zandorix::TestAudioIODeviceType::environmentSwitch, "1", 1); // the dialog shows the test device type
#endif
    // Has to exist before the first component and outlast the last one, because it owns the start
    // and shutdown of JUCE's message system.
    juce::ScopedJuceInitialiser_GUI juceInit;
    int result = 0;
    {
        // The inner scope ends the look-and-feel's life before juceInit is destroyed at the end of
        // main.
        LookAndFeelZandorix lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        result = run (args);
        // JUCE keeps just a pointer to the default, so it is reset before the object goes out of
        // scope; otherwise it would be left dangling during shutdown.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    return result;
}

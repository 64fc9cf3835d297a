// Renders toolkit widgets to PNG files without a window, with the house look-and-feel installed.
//
//   editor_snapshot --list
//   editor_snapshot <name> [--size WxH] [--scale S] [--out file.png]
//   editor_snapshot --all <folder> [--scale S]

#include <cstdio>

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_harness/RenderHarness.h"
#include "gui_harness/WidgetGallery.h"
#if TL_SNAPSHOT_GRAPHS
#include "gui_shared/graphs/GraphGallery.h"
#endif

namespace
{
/** The toolkit's widgets, then the shared editor panels' graphs. */
const std::vector<WidgetGallery::Entry>& allEntries()
{
    static const std::vector<WidgetGallery::Entry> all = []
    {
        auto list = WidgetGallery::entries();
#if TL_SNAPSHOT_GRAPHS
        for (const auto& e : GraphGallery::entries())
            list.push_back ({ e.name, e.description, e.width, e.height, e.create });
#endif
        return list;
    }();
    return all;
}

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
                          "       editor_snapshot --all <folder> [--scale S]\n");
    return 2;
}

bool render (const WidgetGallery::Entry& entry, int w, int h, float scale, const juce::File& out)
{
    auto component = entry.create();
    const auto image = RenderHarness::snapshot (*component, w, h, scale);
    if (!RenderHarness::writePng (image, out) || out.getSize() == 0)
    {
        std::fprintf (stderr, "editor_snapshot: could not write %s\n", out.getFullPathName().toRawUTF8());
        return false;
    }
    std::printf ("%s: %dx%d -> %s\n", entry.name, image.getWidth(), image.getHeight(), out.getFullPathName().toRawUTF8());
    return true;
}

int run (const juce::StringArray& args)
{
    if (args.isEmpty())
        return usage();

    if (args[0] == "--list")
    {
        for (const auto& e : allEntries())
            std::printf ("%-24s %4dx%-4d %s\n", e.name, e.width, e.height, e.description);
        return 0;
    }

    float scale = 1.0f;
    int width = 0, height = 0;
    juce::String outPath;
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--scale" && i + 1 < args.size())
            scale = args[++i].getFloatValue();
        else if (args[i] == "--size" && i + 1 < args.size())
        {
            const auto size = args[++i];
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
    if (!(scale > 0.0f && scale <= 16.0f) || width < 0 || height < 0 || width > 8192 || height > 8192)
    {
        std::fprintf (stderr, "editor_snapshot: size or scale out of range\n");
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (args[0] == "--all")
    {
        if (outPath.isEmpty())
            return usage();
        const auto folder = cwd.getChildFile (outPath);
        bool ok = true;
        for (const auto& e : allEntries())
            ok = render (e, e.width, e.height, scale, folder.getChildFile (juce::String (e.name) + ".png")) && ok;
        return ok ? 0 : 1;
    }

    const auto* entry = findEntry (args[0]);
    if (entry == nullptr)
    {
        std::fprintf (stderr, "editor_snapshot: no widget named \"%s\" (see --list)\n", args[0].toRawUTF8());
        return 1;
    }
    const auto out = cwd.getChildFile (outPath.isNotEmpty() ? outPath : juce::String (entry->name) + ".png");
    return render (*entry, width > 0 ? width : entry->width, height > 0 ? height : entry->height, scale, out) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    juce::ScopedJuceInitialiser_GUI juceInit;
    int result = 0;
    {
        LookAndFeelZandorix lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        result = run (args);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    return result;
}

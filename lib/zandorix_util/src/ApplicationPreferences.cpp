/*
 * Keeps the settings of one model name in two layers: the user's own file, which answers first,
 * and a file in the common application data folder that is only read. Changes in the user file
 * arrive as JUCE change messages and are passed on to this object's own listeners under changeId.
 */
#include "zandorix/ApplicationPreferences.h"

#include "win32/KnownFolders.h"

namespace
{
juce::File settingsFile (win32::Csidl folder, const juce::String& modelName)
{
    auto base = win32::SHGetFolderPath (folder);
    if (!base)
        return {};
    return juce::File (juce::String ((*base / "Zandorix Tandemlink").string())).getChildFile (modelName + ".settings");
}

juce::PropertiesFile::Options fileOptions (const juce::String& modelName, bool readOnly)
{
    juce::PropertiesFile::Options options;
    options.applicationName = modelName;
    options.filenameSuffix = "settings";
    options.folderName = "Zandorix Tandemlink";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = ApplicationPreferences::saveDelayMilliseconds;
    options.doNotSave = readOnly;
    return options;
}
} // namespace

const juce::Identifier ApplicationPreferences::changeId { "ApplicationPreferences" };

ApplicationPreferences::ApplicationPreferences (const juce::String& modelName)
{
    commonFile =
        std::make_unique<juce::PropertiesFile> (settingsFile (win32::Csidl::CommonAppData, modelName), fileOptions (modelName, true));
    userFile = std::make_unique<juce::PropertiesFile> (settingsFile (win32::Csidl::AppData, modelName), fileOptions (modelName, false));
    // A key missing from the user file is looked up in the common one. The property set keeps only
    // a raw pointer to it.
    userFile->setFallbackPropertySet (commonFile.get());
    userFile->addChangeListener (this);
}

ApplicationPreferences::~ApplicationPreferences()
{
    userFile->removeChangeListener (this);
    // The user file goes first because it still points at the common file as its fallback.
    userFile.reset();
    commonFile.reset();
}

juce::PropertiesFile& ApplicationPreferences::getUserSettings() { return *userFile; }

juce::PropertiesFile& ApplicationPreferences::getCommonSettings() { return *commonFile; }

void ApplicationPreferences::changeListenerCallback (juce::ChangeBroadcaster*) { sendChangeMessage (changeId); }

#pragma once
// Checks and conversions between the effects processor's containers and their host forms.

#include "ardelon_storage/ArdelonStorageRecords.h"

#include <memory>

namespace Ardelon
{

/** Result codes of the container checks, in the order the checks run (magic, version, size, CRC). */
enum StorageCheck : int
{
    storageSound = 0,
    storageBadMagic = 1,
    storageBadSize = 2,
    storageVersionTooNew = 3,
    storageBadCrc = 4,
};

/** Receives the settings read from the instrument. */
struct UpdateSettingsAsync
{
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void handleResult (const settings_t& settings) = 0;
    };
};

class Serializer
{
public:
    explicit Serializer (UpdateSettingsAsync::Client* settingsClient = nullptr) : client (settingsClient) {}

    /** 0 when a host-order preset container is sound, else its check code. */
    static int test (const Preset_storage_container& container);
    /** Tests the container and, when sound, fills the preset; on a non-zero code the preset is untouched. */
    static int readPreset (preset_t& preset, const Preset_storage_container& container);
    /** A version 3 host-order container of the preset, its CRC over the device-order image. */
    static void writePreset (const preset_t& preset, Preset_storage_container& container);

    /** 0 when a host-order settings container is sound, else its check code. */
    static int testSettings (const Settings_storage_container& container);
    /** Tests the container and, when sound, fills the settings; on a non-zero code they are untouched. */
    static int readSettings (settings_t& settings, const Settings_storage_container& container);

    /** The completion of a settings read: a sound container reaches the client, any other is dropped. */
    void readSettingsContainer (const std::shared_ptr<const Settings_storage_container>& container) const;

private:
    UpdateSettingsAsync::Client* client;
};

} // namespace Ardelon

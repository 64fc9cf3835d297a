/*
 * Builds the key sets for usage events and update checks, the second extending the first.
 */
#include "master/KeyValueSender.h"

#include "app/EngineVersion.h"

#include <juce_cryptography/juce_cryptography.h>

std::string hashedHostIdentifier (const std::string& text)
{
    // An empty identifier gives a fixed marker instead of a hash.
    if (text.empty())
        return "na";
    const juce::SHA256 sha (text.data(), text.size());
    // Sixteen hex digits keep 8 of the hash's 32 bytes.
    return sha.toHexString().removeCharacters (" ").toLowerCase().substring (0, 16).toStdString();
}

KeyValueSender::Keys buildUsageEventKeys (const std::string& hostIdentifier)
{
    return { { "a", "tl" }, { "h", hashedHostIdentifier (hostIdentifier) }, { "v", kEngineVersion } };
}

KeyValueSender::Keys buildUpdateCheckKeys (const std::string& hostIdentifier, bool checkForUpdates)
{
    auto keys = buildUsageEventKeys (hostIdentifier);
    keys["t"] = checkForUpdates ? "1" : "0";
    return keys;
}

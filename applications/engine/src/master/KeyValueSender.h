#pragma once
// Where the master hands its usage events. Queuing only; the sender's own thread does the network
// work.
#include <map>
#include <string>

class KeyValueSender
{
public:
    using Keys = std::map<std::string, std::string>;

    virtual ~KeyValueSender() = default;
    virtual void startThread() = 0;
    /** Asks the thread to end and waits for it (at most 3 s). */
    virtual void stop() = 0;
    virtual void send (const Keys& keys) = 0;
    /** The text the host's identifier is hashed from; empty when unknown. */
    virtual std::string getHostIdentifier() = 0;
};

/** Drops every event: the sender until usage events are wired in. */
class NullKeyValueSender : public KeyValueSender
{
public:
    void startThread() override {}
    void stop() override {}
    void send (const Keys&) override {}
    std::string getHostIdentifier() override { return {}; }
};

/** The first 16 of the 64 lower-case hexadecimal digits of SHA-256 of the text; "na" for an
    empty text. */
std::string hashedHostIdentifier (const std::string& text);
/** a=tl, h, v=2.0.47.1 */
KeyValueSender::Keys buildUsageEventKeys (const std::string& hostIdentifier);
/** The usage keys and t=1 or t=0. */
KeyValueSender::Keys buildUpdateCheckKeys (const std::string& hostIdentifier, bool checkForUpdates);

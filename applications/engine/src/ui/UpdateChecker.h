#pragma once
// Asks the update endpoint's products.json whether a newer version of the product is published.
#include "ui/HttpClient.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

struct UpdateInfo
{
    std::string productName;
    std::string versionName;
    std::string downloadUrl;
    std::string link;
};

/** The product's first Windows version and its page; the product name and empty texts when the
    document does not hold them. */
UpdateInfo parseProductsJson (const std::string& document, const std::string& productName);
/** Components split at '.', each read as atoi does, negatives made positive. */
std::vector<int> parseVersionNumbers (const std::string& version);
bool isNewerVersion (const std::string& candidate, const std::string& current);

class UpdateChecker
{
public:
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;
        /** Called on the checker's worker thread. */
        virtual void onNewVersionAvailable (UpdateInfo info) = 0;
        /** Called on the checker's worker thread, not after an empty answer. */
        virtual void onUpdateCheckFinished() = 0;
    };

    /** endpoint: the address of products.json; empty makes no request. */
    UpdateChecker (std::unique_ptr<HttpClientIfc> client, Subscriber& subscriber, std::string endpoint);
    /** Waits for a running check to end. */
    ~UpdateChecker();

    /** Returns at once; the request runs on a worker thread. */
    void check (const std::string& productName, const std::string& currentVersion);

private:
    void run (const std::string& address, const std::string& productName, const std::string& currentVersion);

    std::unique_ptr<HttpClientIfc> client;
    Subscriber& subscriber;
    std::string releaseEndpoint;
    std::string preReleaseEndpoint;
    std::future<void> task;
};

/*
 * Tests the update check in layers: comparing versions, reading the products document, running the
 * checker, and fetching over HTTP. The checker gets a recording client and does its work off the
 * calling thread; destroying it waits for that work, so the tests close its scope before they read
 * the subscriber. The HttpClient tests use the real client, but only against loopback sockets and
 * local addresses.
 */
#include "UiTestSupport.h"

#include "ui/UpdateChecker.h"

#include "support/TestUtil.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace uitest;

TEST (UpdateCheck, VersionNumbersAndComparison)
{
    // An empty part counts as 0, in the middle as well as after a trailing dot.
    EXPECT_EQ (parseVersionNumbers ("1..2"), (std::vector<int> { 1, 0, 2 }));
    EXPECT_EQ (parseVersionNumbers ("2.0."), (std::vector<int> { 2, 0, 0 }));
    EXPECT_EQ (parseVersionNumbers ("2.0.47.1-beta"), (std::vector<int> { 2, 0, 47, 1 }));
    // The minus sign is dropped, and a part without digits, such as x, becomes 0.
    EXPECT_EQ (parseVersionNumbers (" 3.-4.x"), (std::vector<int> { 3, 4, 0 }));
    // The dot inside the quotes does not split, and the quoted part as a whole reads as 0.
    EXPECT_EQ (parseVersionNumbers ("\"1.2\".3"), (std::vector<int> { 0, 3 })); // a quoted section is one token
    EXPECT_TRUE (parseVersionNumbers ("").empty());

    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        { "2.0.48", "2.0.47.1", true },  { "2.0.47.1.0", "2.0.47.1", true },
        { "2.1", "2.0.47.1", true },     { "2.0.47.1", "2.0.47.1", false },
        { "2.0.47", "2.0.47.1", false }, { "2.0.47.1-beta", "2.0.47.1", false },
        { "10.0", "9.9.9", true },       { "", "2.0.47.1", false },
        { "1.99", "2.0", false },        { "99999999999.0", "2.0.47.1", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.candidate, c.current), c.newer) << c.candidate << " against " << c.current;
}

TEST (UpdateCheck, ProductsDocumentIsReadAsPublished)
{
    const std::string doc = R"({"products":[
        {"product_name":"tandemlink","link":"https://x/lower","versions":{"windows":[{"version_name":"9.0"}]}},
        {"product_name":"Tandemlink","link":"https://x/first","versions":{"windows":[
            {"version_name":"2.0.48","download_url":"https://x/a.exe"},{"version_name":"3.0"}]}},
        {"product_name":"Tandemlink","link":"https://x/second","versions":{"windows":[{"version_name":"5.0"}]}}]})";
    // The name is matched with regard to case, the first matching product wins, and within it the
    // first windows entry. Versions 9.0, 3.0 and 5.0 are there to show up if any of these choices
    // changes.
    const auto info = parseProductsJson (doc, "Tandemlink");
    EXPECT_EQ (info.productName, "Tandemlink");
    EXPECT_EQ (info.versionName, "2.0.48");
    EXPECT_EQ (info.downloadUrl, "https://x/a.exe");
    EXPECT_EQ (info.link, "https://x/first");

    EXPECT_EQ (
        parseProductsJson (R"({"products":[{"product_name":"Tandemlink","versions":{"windows":[{"version_name":2.5}]}}]})", "Tandemlink")
            .versionName,
        "2.5");

    // Whatever is wrong with the document, the result carries the requested name and nothing else.
    // Even the link "l" is withheld when there is no version to go with it.
    const char* withoutVersion[] = {
        "",
        "not json",
        "[]",
        R"({"products":{}})",
        R"({"products":[{"product_name":"TANDEMLINK"}]})",
        R"({"products":[{"product_name":"Tandemlink","link":"l"}]})",
        R"({"products":[{"product_name":"Tandemlink","versions":{}}]})",
        R"({"products":[{"product_name":"Tandemlink","versions":{"windows":[]}}]})",
        R"({"products":[7,"x",{"product_name":1}]})",
        "{\"products\":[{\"product_name\":\"Tandemlink\xff\"}]}", // not UTF-8
    };
    for (const char* d : withoutVersion)
    {
        const auto i = parseProductsJson (d, "Tandemlink");
        EXPECT_EQ (i.productName, "Tandemlink") << d;
        EXPECT_TRUE (i.versionName.empty() && i.downloadUrl.empty() && i.link.empty()) << d;
    }
}

namespace
{
class RecordingSubscriber : public UpdateChecker::Subscriber
{
public:
    // Locked because the call may come from the checker's worker thread.
    void onNewVersionAvailable (UpdateInfo info) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        found.push_back (info);
    }
    void onUpdateCheckFinished() override { ++finished; }

    std::mutex mutex;
    std::vector<UpdateInfo> found;
    std::atomic<int> finished { 0 };
};

// The checker is given the subscriber by reference, so the subscriber must be declared before it
// and outlive it.
std::unique_ptr<UpdateChecker> makeChecker (std::shared_ptr<RecordingHttpClient::Shared> shared, RecordingSubscriber& s,
                                            std::string endpoint)
{
    return std::make_unique<UpdateChecker> (std::make_unique<RecordingHttpClient> (shared), s, std::move (endpoint));
}
} // namespace

TEST (UpdateCheck, DeeplyNestedDocumentIsRefusedWithoutParsing)
{
    // A megabyte of brackets would recurse once per level in the parser.
    const std::string nested = std::string (HttpClient::maxBodyBytes / 2, '[') + std::string (HttpClient::maxBodyBytes / 2, ']');
    // Half the size limit in opening brackets makes 524288 levels.
    EXPECT_TRUE (parseProductsJson (nested, "Tandemlink").versionName.empty());
    // The link text holds 100 brackets that must not count. The 60 real arrays, inside three
    // enclosing levels, are still accepted.
    std::string deepProduct = R"({"products":[{"product_name":"Tandemlink","link":")" + std::string (100, '[') + R"(","x":)";
    deepProduct += std::string (60, '[') + std::string (60, ']');
    deepProduct += R"(,"versions":{"windows":[{"version_name":"2.0.48"}]}}]})";
    EXPECT_EQ (parseProductsJson (deepProduct, "Tandemlink").versionName, "2.0.48"); // brackets inside texts do not count
}

TEST (UpdateCheck, NumberLongerThanA64BitIntegerIsRefusedWithoutParsing)
{
    // The parser gathers a number's digits (fraction included) in one 64-bit integer and its exponent in
    // an int, without a check.
    const std::string product = R"({"products":[{"product_name":"Tandemlink","x":)";
    // The tail carries a valid version, so an empty versionName means the whole document was
    // refused, and 2.0.48 means it was parsed.
    const std::string tail = R"(,"versions":{"windows":[{"version_name":"2.0.48"}]}}]})";
    // Nineteen twos would still fit in a signed 64-bit integer, so this is refused for its length
    // and not for its value.
    EXPECT_TRUE (parseProductsJson (product + std::string (19, '2') + tail, "Tandemlink").versionName.empty());
    // Digits on both sides of the point count together: 5 + 5 makes ten, which is refused, while
    // the nine digits below pass.
    EXPECT_TRUE (
        parseProductsJson (product + "-" + std::string (5, '2') + "." + std::string (5, '2') + tail, "Tandemlink").versionName.empty());
    EXPECT_EQ (parseProductsJson (product + std::string (9, '2') + tail, "Tandemlink").versionName, "2.0.48");
    // The ten-digit exponent 2222222222 is above 2147483647, the largest 32-bit int.
    EXPECT_TRUE (parseProductsJson (product + "1e" + std::string (10, '2') + tail, "Tandemlink").versionName.empty());
    // The parser reads whatever follows a minus as the number's first digit: a text's digits then run on unchecked.
    EXPECT_TRUE (parseProductsJson (product + "-\"" + std::string (60, '6') + "\"" + tail, "Tandemlink").versionName.empty());
    // A minus followed by a space is not refused in itself; the single digit after it stays within
    // the limit.
    EXPECT_EQ (parseProductsJson (product + "- 5" + tail, "Tandemlink").versionName, "2.0.48");
    // A NUL would end the validity check before the parser stops reading.
    EXPECT_TRUE (parseProductsJson (std::string ("[-\0", 3) + std::string (18, '2') + "]", "Tandemlink").versionName.empty());
    // Digits inside texts are not numbers.
    EXPECT_EQ (parseProductsJson (product + "\"" + std::string (40, '2') + "\"" + tail, "Tandemlink").versionName, "2.0.48");
}

TEST (UpdateCheck, CheckerReportsFromItsWorker)
{
    struct Case
    {
        std::string body;
        size_t found;
        int finished;
    };
    // The finished call comes whether or not a newer version was found, and also for an answer
    // that is not JSON. The second case offers the version already installed, so nothing is found.
    const Case cases[] = {
        { R"({"products":[{"product_name":"Tandemlink","link":"https://x/p","versions":{"windows":[{"version_name":"2.0.48"}]}}]})", 1, 1 },
        { R"({"products":[{"product_name":"Tandemlink","link":"https://x/p","versions":{"windows":[{"version_name":"2.0.47.1"}]}}]})", 0,
          1 },
        { "<html>error</html>", 0, 1 },
        { "", 0, 0 }, // an empty answer reports nothing
    };
    for (const auto& c : cases)
    {
        auto shared = std::make_shared<RecordingHttpClient::Shared>();
        shared->body = c.body;
        RecordingSubscriber subscriber;
        {
            auto checker = makeChecker (shared, subscriber, "https://updates.test/products.json");
            checker->check ("Tandemlink", "2.0.47.1");
        } // deletion waits for the task
        // Each case makes exactly one request, including those whose answer is of no use.
        EXPECT_EQ (shared->snapshot(), (std::vector<std::string> { "https://updates.test/products.json" }));
        EXPECT_EQ (subscriber.found.size(), c.found) << c.body;
        EXPECT_EQ (subscriber.finished.load(), c.finished) << c.body;
        if (c.found == 1)
        {
            EXPECT_EQ (subscriber.found[0].link, "https://x/p");
        }
    }
}

TEST (UpdateCheck, NoEndpointMakesNoRequest)
{
    auto shared = std::make_shared<RecordingHttpClient::Shared>();
    // The body is not empty on purpose: an empty answer would leave finished at 0 as well, and a
    // request made by mistake would be harder to notice.
    shared->body = "{}";
    RecordingSubscriber subscriber;
    {
        auto checker = makeChecker (shared, subscriber, "");
        checker->check ("Tandemlink", "2.0.47.1");
    }
    EXPECT_TRUE (shared->snapshot().empty());
    EXPECT_EQ (subscriber.finished.load(), 0);
}

TEST (HttpClientScheme, OnlyHttpsAddressesAreRequested)
{
    // A plain listener on loopback: a refused address must never reach it.
    juce::StreamingSocket listener;
    // Port 0 lets the system choose a free port, which is read back below.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto port = juce::String (listener.getBoundPort());
    HttpClient client;
    for (const auto& url : { "http://127.0.0.1:" + port + "/products.json", "ftp://127.0.0.1:" + port + "/products.json",
                             juce::String ("file:///etc/hostname"), "127.0.0.1:" + port, juce::String ("https://"), juce::String() })
    {
        EXPECT_EQ (client.get (url.toStdString()), "") << url;
        // Waits up to 50 ms for a connection; 0 means that none came in. An empty body alone would
        // not prove this, since a failed request gives one too.
        EXPECT_EQ (listener.waitUntilReady (true, 50), 0) << "connection seen for " << url;
    }
    // The scheme is matched without regard to case, but both slashes are required.
    EXPECT_TRUE (HttpClient::isHttpsUrl ("HTTPS://host/x"));
    EXPECT_FALSE (HttpClient::isHttpsUrl ("https:/host"));
}

TEST (HttpClientScheme, FailedHttpsRequestGivesEmptyBody)
{
    // A loopback port nobody listens on: connection refused at once.
    int port = 0;
    {
        // The probe only finds a free port. Its scope ends before the request so that the socket
        // is closed and nothing listens there any more.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        port = probe.getBoundPort();
    }
    HttpClient client;
    EXPECT_EQ (client.get ("https://127.0.0.1:" + std::to_string (port) + "/products.json"), "");
}

TEST (HttpClientScheme, BodiesAreCutAtOneMebibyte)
{
    // Two chunks make 800 KiB and fit. The third would make 1200 KiB, so only its first 224 KiB
    // are kept and false reports the cut.
    const std::string chunk (400 * 1024, 'x');
    std::string body;
    EXPECT_TRUE (HttpClient::appendBounded (body, chunk.data(), chunk.size()));
    EXPECT_TRUE (HttpClient::appendBounded (body, chunk.data(), chunk.size()));
    EXPECT_FALSE (HttpClient::appendBounded (body, chunk.data(), chunk.size()));
    EXPECT_EQ (body.size(), HttpClient::maxBodyBytes);
    EXPECT_FALSE (HttpClient::appendBounded (body, "y", 1));
    // Adding nothing to a full body succeeds, because no byte is lost.
    EXPECT_TRUE (HttpClient::appendBounded (body, "", 0));
    EXPECT_EQ (body.size(), HttpClient::maxBodyBytes);
}

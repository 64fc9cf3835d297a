#include "ui/UpdateChecker.h"

#include "zandorix/ZandorixLogger.h"

#include <juce_core/juce_core.h>

#include <cctype>
#include <cstdlib>

namespace
{
int readLikeAtoi (const std::string& token)
{
    size_t i = 0;
    while (i < token.size() && std::isspace ((unsigned char) token[i]))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    long long value = 0;
    for (; i < token.size() && std::isdigit ((unsigned char) token[i]); ++i)
        value = std::min<long long> (value * 10 + (token[i] - '0'), 2147483647LL);
    (void) negative; // the sign is dropped: negatives become their absolute value
    return (int) value;
}

std::string text (const juce::var& v) { return v.toString().toStdString(); }

// The framework's JSON parser recurses once per nesting level, and reads a number's digits into a
// 64-bit integer without an overflow check: a downloaded document nested deeper than any products
// list could be, or with a number of more digits than the parser can gather safely, is refused
// before parsing.
constexpr int maxJsonDepth = 64;
constexpr int maxJsonDigits = 9; // digits of one number, fraction and exponent included (its exponent is an int)

bool documentWithinLimits (const std::string& document)
{
    int depth = 0;
    int digits = 0;
    bool inString = false;
    for (size_t i = 0; i < document.size(); ++i)
    {
        const char c = document[i];
        // A number runs over its sign, point and exponent; the parser gathers all its digits in one integer.
        const bool inNumber = !inString && ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E');
        digits = inNumber ? digits + ((c >= '0' && c <= '9') ? 1 : 0) : 0;
        if (digits > maxJsonDigits)
            return false;
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '-')
        {
            // The parser takes whatever follows a minus (after white space) as its first digit.
            size_t next = i + 1;
            while (next < document.size() &&
                   (document[next] == ' ' || document[next] == '\t' || document[next] == '\n' || document[next] == '\r'))
                ++next;
            if (next >= document.size() || document[next] < '0' || document[next] > '9')
                return false;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonDepth)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}
} // namespace

std::vector<int> parseVersionNumbers (const std::string& version)
{
    std::vector<int> numbers;
    if (version.empty())
        return numbers;
    std::string token;
    bool quoted = false;
    for (char c : version)
    {
        if (c == '"')
            quoted = !quoted;
        if (c == '.' && !quoted)
        {
            numbers.push_back (readLikeAtoi (token));
            token.clear();
        }
        else
            token += c;
    }
    numbers.push_back (readLikeAtoi (token));
    return numbers;
}

bool isNewerVersion (const std::string& candidate, const std::string& current)
{
    const auto a = parseVersionNumbers (candidate);
    const auto b = parseVersionNumbers (current);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return a.size() > b.size();
}

UpdateInfo parseProductsJson (const std::string& document, const std::string& productName)
{
    UpdateInfo info;
    info.productName = productName;
    // A NUL ends the validity check early while the parser reads on: no JSON text contains one.
    if (document.find ('\0') != std::string::npos)
        return info;
    if (!juce::CharPointer_UTF8::isValidString (document.data(), (int) std::min<size_t> (document.size(), 0x7fffffff)) ||
        !documentWithinLimits (document))
        return info;
    juce::var root;
    if (juce::JSON::parse (juce::String::fromUTF8 (document.data(), (int) document.size()), root).failed())
        return info;
    const auto* products = root.getProperty ("products", {}).getArray();
    if (!root.isObject() || products == nullptr)
        return info;
    const juce::String wanted = juce::String::fromUTF8 (productName.c_str());
    for (const auto& product : *products)
    {
        if (!product.isObject() || !product.hasProperty ("product_name") || product["product_name"].toString() != wanted)
            continue;
        const auto versions = product["versions"];
        const auto* windows = versions.isObject() ? versions["windows"].getArray() : nullptr;
        if (windows == nullptr || windows->isEmpty())
            return info;
        const auto& first = windows->getReference (0);
        info.versionName = text (first["version_name"]);
        info.downloadUrl = text (first["download_url"]);
        info.link = text (product["link"]);
        return info;
    }
    return info;
}

UpdateChecker::UpdateChecker (std::unique_ptr<HttpClientIfc> client_, Subscriber& subscriber_, std::string endpoint)
    : client (std::move (client_)), subscriber (subscriber_), releaseEndpoint (endpoint), preReleaseEndpoint (endpoint)
{
}

UpdateChecker::~UpdateChecker()
{
    if (task.valid())
        task.wait();
}

void UpdateChecker::check (const std::string& productName, const std::string& currentVersion)
{
    const auto address = currentVersion.find ('-') != std::string::npos ? preReleaseEndpoint : releaseEndpoint;
    if (task.valid())
        task.wait();
    task = std::async (std::launch::async, [this, address, productName, currentVersion] { run (address, productName, currentVersion); });
}

void UpdateChecker::run (const std::string& address, const std::string& productName, const std::string& currentVersion)
{
    if (address.empty())
    {
        TL_LOG_DEBUG ("Update check: no update endpoint is set");
        return;
    }
    const auto body = client->get (address);
    if (body.empty())
        return;
    const auto info = parseProductsJson (body, productName);
    if (isNewerVersion (info.versionName, currentVersion))
        subscriber.onNewVersionAvailable (info);
    subscriber.onUpdateCheckFinished();
}

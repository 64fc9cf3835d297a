/*
 * Fetches a page over https with libcurl and returns its body as a string. A request passes the
 * scheme check, then the one-time library set-up, and then runs on a handle of its own, blocking
 * the caller until it ends. Received data goes through a write callback that enforces the size
 * cap.
 */
#include "ui/HttpClient.h"

#include "zandorix/ZandorixLogger.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace
{
struct Body
{
    std::string text;
};

// Returning fewer bytes than were offered makes curl stop with CURLE_WRITE_ERROR, which get()
// tells apart from real failures.
size_t appendBody (char* data, size_t size, size_t count, void* user)
{
    const size_t bytes = size * count;
    // 0 ends the transfer once the cap is reached
    return HttpClient::appendBounded (static_cast<Body*> (user)->text, data, bytes) ? bytes : 0;
}

void initialiseCurlOnce()
{
    // call_once keeps simultaneous first requests from running the global set-up twice.
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}
} // namespace

bool HttpClient::appendBounded (std::string& body, const char* data, std::size_t bytes)
{
    // The comparison comes first because the unsigned subtraction would wrap for a body already
    // over the cap.
    const size_t room = body.size() < maxBodyBytes ? maxBodyBytes - body.size() : 0;
    body.append (data, std::min (bytes, room));
    return bytes <= room;
}

bool HttpClient::isHttpsUrl (const std::string& url)
{
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    // The cast matters: tolower is undefined for negative char values.
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower ((unsigned char) url[i]) != scheme[i])
            return false;
    return true;
}

std::string HttpClient::get (const std::string& url)
{
    if (!isHttpsUrl (url))
    {
        TL_LOG_DEBUG ("HttpClient: refused a request that is not https");
        return {};
    }
    initialiseCurlOnce();
    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);
    if (curl == nullptr)
        return {};
    Body body;
    curl_easy_setopt (curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt (curl.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt (curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt (curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt (curl.get(), CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    // Keeps curl from using signals for time-outs, which is unsuitable in a threaded program.
    curl_easy_setopt (curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEDATA, &body);
    if (!trusted.empty())
    {
        // With the search directory cleared as well, only the given file counts.
        curl_easy_setopt (curl.get(), CURLOPT_CAINFO, trusted.c_str());
        curl_easy_setopt (curl.get(), CURLOPT_CAPATH, nullptr);
    }
    const auto result = curl_easy_perform (curl.get());
    // A full body marks the deliberate stop: with 576 bytes of room and 1000 arriving, 576 are
    // kept and the cut text is returned. Other errors drop partial text.
    if (result == CURLE_WRITE_ERROR && body.text.size() == maxBodyBytes)
        TL_LOG_DEBUG ("HttpClient: body cut at {} bytes", maxBodyBytes);
    else if (result != CURLE_OK)
        return {};
    return body.text;
}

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

size_t appendBody (char* data, size_t size, size_t count, void* user)
{
    auto& body = *static_cast<Body*> (user);
    const size_t bytes = size * count;
    const size_t room = HttpClient::maxBodyBytes - body.text.size();
    body.text.append (data, std::min (bytes, room));
    return bytes <= room ? bytes : 0; // 0 ends the transfer once the cap is reached
}

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}
} // namespace

bool HttpClient::isHttpsUrl (const std::string& url)
{
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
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
    curl_easy_setopt (curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEDATA, &body);
    const auto result = curl_easy_perform (curl.get());
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && body.text.size() == maxBodyBytes))
        return {};
    return body.text;
}

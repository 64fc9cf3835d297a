#pragma once
// HTTP GET for the update check and the usage events.
#include <cstddef>
#include <string>
#include <utility>

class HttpClientIfc
{
public:
    virtual ~HttpClientIfc() = default;
    /** The body of the answer (also of an error status); empty when the request failed. */
    virtual std::string get (const std::string& url) = 0;
};

/** libcurl, https only (also for every redirect), 10 s time-out, bodies cut at 1 MiB. */
class HttpClient : public HttpClientIfc
{
public:
    static constexpr long timeoutSeconds = 10;
    static constexpr std::size_t maxBodyBytes = 1024 * 1024;

    /** trustedCertificates: a PEM file of the only certificates to trust (tests); empty: the system's. */
    explicit HttpClient (std::string trustedCertificates = {}) : trusted (std::move (trustedCertificates)) {}

    std::string get (const std::string& url) override;

    /** Appends what fits below maxBodyBytes; false once data had to be dropped. */
    static bool appendBounded (std::string& body, const char* data, std::size_t bytes);
    /** True when the address starts with "https://" (scheme compared without case). */
    static bool isHttpsUrl (const std::string& url);

private:
    std::string trusted;
};

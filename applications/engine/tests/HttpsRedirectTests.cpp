// The update check's HTTP client against a loopback TLS server of the test's own, with a certificate
// made for the run and trusted by this client alone: a redirect from https to http is refused and
// never reaches the http address; one to https is followed.
#include "ui/HttpClient.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
/** A listening loopback socket on a free port. */
struct Listener
{
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof a) == 0 && ::listen (fd, 8) == 0 &&
            ::getsockname (fd, reinterpret_cast<sockaddr*> (&a), &n) == 0)
            port = ntohs (a.sin_port);
    }
    ~Listener() { ::close (fd); }
    /** Whether a peer is waiting to be accepted. */
    bool hasPeer() const
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, 0) == 1;
    }
};

/** A self-signed certificate for 127.0.0.1 with its key, as PEM files in a folder of the test's own. */
struct Certificate
{
    std::filesystem::path folder, cert, key;
    bool ok = false;
    Certificate()
    {
        folder = std::filesystem::temp_directory_path() / ("tl-https-" + std::to_string (::getpid()));
        std::filesystem::create_directories (folder);
        cert = folder / "cert.pem";
        key = folder / "key.pem";
        EVP_PKEY* pkey = EVP_EC_gen ("P-256");
        X509* x = X509_new();
        if (pkey && x)
        {
            X509_set_version (x, 2); // v3: the extensions below
            ASN1_INTEGER_set (X509_get_serialNumber (x), 1);
            X509_gmtime_adj (X509_getm_notBefore (x), -60);
            X509_gmtime_adj (X509_getm_notAfter (x), 3600);
            X509_set_pubkey (x, pkey);
            X509_NAME* name = X509_get_subject_name (x);
            X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*> ("127.0.0.1"), -1, -1, 0);
            X509_set_issuer_name (x, name);
            X509V3_CTX ctx;
            X509V3_set_ctx_nodb (&ctx);
            X509V3_set_ctx (&ctx, x, x, nullptr, nullptr, 0);
            bool extensions = true;
            for (const auto& [nid, value] :
                 std::map<int, const char*> { { NID_subject_alt_name, "IP:127.0.0.1" }, { NID_basic_constraints, "critical,CA:TRUE" } })
            {
                X509_EXTENSION* e = X509V3_EXT_conf_nid (nullptr, &ctx, nid, value);
                extensions = extensions && e != nullptr && X509_add_ext (x, e, -1) == 1;
                X509_EXTENSION_free (e);
            }
            FILE* c = std::fopen (cert.c_str(), "w");
            FILE* k = std::fopen (key.c_str(), "w");
            ok = extensions && X509_sign (x, pkey, EVP_sha256()) > 0 && c && k && PEM_write_X509 (c, x) == 1 &&
                 PEM_write_PrivateKey (k, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
            if (c)
                std::fclose (c);
            if (k)
                std::fclose (k);
        }
        X509_free (x);
        EVP_PKEY_free (pkey);
    }
    ~Certificate()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
};

/** Serves every TLS connection on its own thread: the answer for the request's path, else 404. */
class TlsServer
{
public:
    TlsServer (const Certificate& c, std::map<std::string, std::string> answers) : answers (std::move (answers))
    {
        ctx = SSL_CTX_new (TLS_server_method());
        ready = ctx && listener.port != 0 && SSL_CTX_use_certificate_file (ctx, c.cert.c_str(), SSL_FILETYPE_PEM) == 1 &&
                SSL_CTX_use_PrivateKey_file (ctx, c.key.c_str(), SSL_FILETYPE_PEM) == 1;
        if (ready)
            thread = std::thread ([this] { serve(); });
    }
    ~TlsServer()
    {
        stopping = true;
        ::shutdown (listener.fd, SHUT_RDWR);
        if (thread.joinable())
            thread.join();
        SSL_CTX_free (ctx);
    }
    int port() const { return listener.port; }
    bool ready = false;
    std::atomic<int> requests { 0 };

private:
    void serve()
    {
        // A client that hangs up mid-handshake (one that does not trust the certificate) is an error
        // of that connection: the server's writes raise no SIGPIPE, which would end the program.
        sigset_t pipeSignal;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);
        while (!stopping)
        {
            pollfd p { listener.fd, POLLIN, 0 };
            if (::poll (&p, 1, 100) != 1 || stopping)
                continue;
            const int peer = ::accept4 (listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            SSL* ssl = SSL_new (ctx);
            SSL_set_fd (ssl, peer);
            if (SSL_accept (ssl) == 1)
            {
                std::string request;
                char buffer[2048];
                while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384)
                {
                    const int n = SSL_read (ssl, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    request.append (buffer, size_t (n));
                }
                ++requests;
                const auto start = request.find (' ') + 1;
                const std::string path = request.substr (start, request.find (' ', start) - start);
                const auto it = answers.find (path);
                const std::string reply = it != answers.end() ? it->second : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
                SSL_write (ssl, reply.data(), int (reply.size()));
                SSL_shutdown (ssl);
            }
            SSL_free (ssl);
            ::close (peer);
        }
    }

    Listener listener;
    std::map<std::string, std::string> answers;
    SSL_CTX* ctx = nullptr;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

std::string redirectTo (const std::string& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}
} // namespace

TEST (HttpsRedirects, ToHttpIsRefusedAndNeverReachesTheHttpAddressToHttpsIsFollowed)
{
    Certificate certificate;
    ASSERT_TRUE (certificate.ok);
    Listener plain; // an http address that must see no connection
    ASSERT_NE (plain.port, 0);
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string (plain.port) + "/products.json";
    std::map<std::string, std::string> answers {
        { "/products.json", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]" },
        { "/to-http", redirectTo (plainUrl) },
    };
    TlsServer server (certificate, answers);
    ASSERT_TRUE (server.ready);
    const std::string base = "https://127.0.0.1:" + std::to_string (server.port());
    // The server answers this one too, now that its port is known.
    TlsServer redirecting (certificate, { { "/to-https", redirectTo (base + "/products.json") }, { "/to-http", redirectTo (plainUrl) } });
    ASSERT_TRUE (redirecting.ready);
    const std::string other = "https://127.0.0.1:" + std::to_string (redirecting.port());

    HttpClient client (certificate.cert.string());
    EXPECT_EQ (client.get (base + "/products.json"), "[]") << "the test's certificate is trusted";
    EXPECT_EQ (client.get (other + "/to-https"), "[]") << "an https redirect is followed";
    EXPECT_EQ (client.get (other + "/to-http"), "");
    EXPECT_EQ (client.get (base + "/to-http"), "");
    EXPECT_FALSE (plain.hasPeer()) << "a redirect reached the http address";
    EXPECT_EQ (server.requests.load(), 3);
    EXPECT_EQ (redirecting.requests.load(), 2);
    // Without the test's certificate the same server is not trusted.
    EXPECT_EQ (HttpClient().get (base + "/products.json"), "");
}

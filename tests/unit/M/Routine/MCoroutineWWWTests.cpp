// Web request routines against a small HTTP server that the test runs on 127.0.0.1.
#include "RoutineFixture.h"

#include "M/Routine/MCoroutineWWW.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace testing_m;
using M::COROUTINE_STATE;

namespace {

using Clock = std::chrono::steady_clock;

// Answers one request per connection: "/missing" with 404, "/slow" after 150 ms, "/endless" with a
// body streamed until the client hangs up, "/huge" with a Content-Length of 1 GiB, anything else
// with 200 and a body "echo:" + the request's body. Records every request. Stops by itself after
// 20 s, or when destroyed.
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        // A header that arrives twice keeps only its last value, because ReadRequest assigns by
        // name.
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    // Binding to port 0 lets the kernel pick a free port, and getsockname reads the choice back
    // into m_port, so Url is usable once the constructor returns. If bind or listen fails, the
    // test is marked failed and no thread starts; the destructor copes with that.
    LocalHttpServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0) {
            ADD_FAILURE() << "the test server could not listen on 127.0.0.1";
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, in the body, when m_port is set and the members declared after m_thread
        // (the mutex and the request list) already exist. A client that connects before Serve
        // first polls waits in the listen backlog.
        m_thread = std::thread([this] { Serve(); });
    }
    // The join comes before the close so that Serve never polls a descriptor that is already
    // closed. An idle Serve notices m_stop within its 20 ms poll, but a ReadRequest in progress
    // does not look at the flag and ends by its own deadline.
    ~LocalHttpServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listen >= 0) ::close(m_listen);
    }

    std::string Url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(m_port) + target; }
    // Returns a copy taken under the lock, so a test can inspect it while the server thread goes
    // on appending.
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    // Clients are handled one after another on this thread, so a slow answer delays the next
    // connection. The deadline is checked between connections only.
    void Serve() {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!m_stop && Clock::now() < deadline) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) continue;
            Handle(client);
            ::close(client);
        }
    }

    // Reads until the headers and Content-Length bytes of body have arrived (or 5 s passed).
    static bool ReadRequest(int client, Request& out) {
        std::string data;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // npos means that the blank line ending the headers has not arrived yet.
        size_t headerEnd = std::string::npos;
        size_t contentLength = 0;
        char buffer[4096];
        while (Clock::now() < deadline) {
            // The 4 is the length of the blank-line marker. For "GET / HTTP/1.1\r\n\r\n",
            // headerEnd is 14 and contentLength 0, so 18 bytes complete the request.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            // A client that hangs up before the request is complete yields false, and Handle then
            // neither records nor answers it.
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
            // The search covers all data received so far, so a marker split over two recv calls is
            // still found. The headers are parsed once, when it first appears.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                size_t lineStart = data.find("\r\n") + 2;
                const std::string requestLine = data.substr(0, lineStart - 2);
                out.method = requestLine.substr(0, requestLine.find(' '));
                // The target lies between the first and the last space. In "GET /scores?level=3
                // HTTP/1.1" it starts at 4 and the last space is at 19, which gives 19 - 3 - 1 =
                // 15 characters.
                out.target = requestLine.substr(out.method.size() + 1, requestLine.rfind(' ') - out.method.size() - 1);
                while (lineStart < headerEnd) {
                    // For the last header this finds headerEnd itself, and the step of 2 then
                    // takes lineStart past it and ends the loop.
                    const size_t lineEnd = data.find("\r\n", lineStart);
                    const std::string line = data.substr(lineStart, lineEnd - lineStart);
                    const size_t colon = line.find(':');
                    std::string name = line.substr(0, colon);
                    // Header names are case-insensitive in HTTP; one case lets the tests look them
                    // up directly. The cast to unsigned char is needed because tolower is
                    // undefined for negative values.
                    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    out.headers[name] = value;
                    lineStart = lineEnd + 2;
                }
                // Without this header contentLength stays 0 and the body is taken as empty.
                if (auto it = out.headers.find("content-length"); it != out.headers.end()) contentLength = std::stoul(it->second);
            }
        }
        if (headerEnd == std::string::npos) return false;
        out.body = data.substr(headerEnd + 4, contentLength);
        return true;
    }

    // The request is recorded before any byte of the answer is sent, so a test that has seen the
    // response also finds its request in Requests().
    void Handle(int client) {
        Request request;
        if (!ReadRequest(client, request)) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        // Both targets stream the same chunks and differ in the head: "/huge" announces its size
        // up front, while "/endless" gives none, so its excess shows only in the bytes received.
        if (request.target == "/endless" || request.target == "/huge") {
            const std::string head = request.target == "/huge" ? "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n"
                                                                : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
            const std::string chunk(4096, 'x');
            // MSG_NOSIGNAL makes a send to a client that hung up return an error; otherwise
            // SIGPIPE would end the test process.
            bool open = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            // Longer than the 5 s of RunUntilDone, so a client that ignores its limit fails the
            // test before the server gives up.
            const auto until = Clock::now() + std::chrono::seconds(8);
            while (open && !m_stop && Clock::now() < until) open = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
            return;
        }
        std::string status = "200 OK";
        std::string body = "echo:" + request.body;
        if (request.target == "/missing") {
            status = "404 Not Found";
            body = "no such page";
        } else if (request.target == "/slow") {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        const std::string response = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nX-Server: local\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        // One send may take only part of the response, so the loop continues from what was
        // accepted.
        size_t sent = 0;
        while (sent < response.size()) {
            const ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    // Atomic because the test's thread sets it while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Request> m_requests;
};

// Googletest builds a new fixture for each test, so every test has its own server, port and empty
// request list.
class WebRequestTest : public RoutineTest {
protected:
    // Runs frames until the routine is no longer running; false when that took over 5 s.
    bool RunUntilDone(const M::IMCoroutine& routine) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (routine.state() == COROUTINE_STATE::PROCESSING) {
            if (Clock::now() > deadline) return false;
            // Gives the transfer real time between frames instead of spinning through them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frames(1);
        }
        return true;
    }
    LocalHttpServer server;
};

// Copies by length, so zero bytes inside the string survive.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST_F(WebRequestTest, GetAndPostReachTheServerAsBuilt) {
    rt::WebForm form;
    form.AddField("name", "Ann Lee");
    // The '&' and '=' would split the field if sent as they are; the form case expects them as %26
    // and %3D, and the space in the name as '+'.
    form.AddField("score", "42&x=1");
    struct Case {
        const char* name;
        std::shared_ptr<M::MCoroutineWWW> routine;
        M::MCoroutineWWW::WWWType type;
        std::string method, target, contentType, body, token;
    };
    // The explicit length keeps the embedded zero: 3 + 1 + 4 + 1 = 9 bytes. Without it the string
    // would end after "raw".
    const std::string raw("raw\0body\x01", 9);
    // An empty contentType or token means that the header is not checked for that case.
    const Case cases[] = {
        {"GET", std::make_shared<M::MCoroutineWWW>(server.Url("/scores?level=3")), M::MCoroutineWWW::WWWType::NONE, "GET",
         "/scores?level=3", "", "", ""},
        {"raw POST", std::make_shared<M::MCoroutineWWW>(server.Url("/raw"), Bytes(raw)), M::MCoroutineWWW::WWWType::POST_ONLY,
         "POST", "/raw", "application/octet-stream", raw, ""},
        {"POST with headers",
         std::make_shared<M::MCoroutineWWW>(server.Url("/json"), Bytes(R"({"a":1})"),
                                            std::map<std::string, std::string>{{"X-Token", "t0k3n"}, {"Content-Type", "application/json"}}),
         M::MCoroutineWWW::WWWType::POST_HEADER, "POST", "/json", "application/json", R"({"a":1})", "t0k3n"},
        {"form POST", std::make_shared<M::MCoroutineWWW>(server.Url("/form"), form), M::MCoroutineWWW::WWWType::FORM, "POST",
         "/form", "application/x-www-form-urlencoded", "name=Ann+Lee&score=42%26x%3D1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int done = 0;
        c.routine->OnComplete([&](M::IMCoroutine*) { ++done; });
        EXPECT_EQ(c.routine->wwwType(), c.type);
        c.routine->Start();
        ASSERT_TRUE(RunUntilDone(*c.routine));
        EXPECT_EQ(c.routine->state(), COROUTINE_STATE::DONE);
        EXPECT_EQ(done, 1);
        ASSERT_NE(c.routine->www(), nullptr);
        EXPECT_EQ(c.routine->www()->error(), "");
        EXPECT_EQ(c.routine->www()->responseCode(), 200);
        EXPECT_EQ(c.routine->www()->text(), "echo:" + c.body);
        // The server sends "X-Server", so this also requires that response headers can be found by
        // their lower-case name.
        EXPECT_EQ(c.routine->www()->responseHeaders().at("x-server"), "local");

        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        const auto& got = requests.back();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.target, c.target);
        EXPECT_EQ(got.body, c.body);
        if (!c.contentType.empty()) {
            EXPECT_EQ(got.headers.at("content-type"), c.contentType);
        }
        if (!c.token.empty()) {
            EXPECT_EQ(got.headers.at("x-token"), c.token);
        }
    }
    // One request per case: nothing was sent twice.
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(WebRequestTest, StartDoesNotWaitForTheResponse) {
    auto routine = std::make_shared<M::MCoroutineWWW>(server.Url("/slow"));
    const auto before = Clock::now();
    routine->Start();
    // The server holds this answer back for 150 ms, so a Start that waited for it could not return
    // within 100 ms.
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(routine->state(), COROUTINE_STATE::PROCESSING);
    ASSERT_TRUE(RunUntilDone(*routine));
    EXPECT_EQ(routine->www()->text(), "echo:");
}

TEST_F(WebRequestTest, ErrorStatusesAndFailedTransfersAreDoneToo) {
    // A port nobody listens on: bind one, note it, close it.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    // The kernel chose this port for the probe socket, which never listened, so a connection to it
    // is refused.
    const std::string closedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    ::close(probe);

    struct Case {
        const char* name;
        std::string url;
        long code;
        bool failed;
    };
    // A 404 is a complete HTTP answer, so error() stays empty and only the code tells. The other
    // two get no HTTP response at all, hence code 0 and an error text.
    const Case cases[] = {
        {"404", server.Url("/missing"), 404, false},
        {"connection refused", closedUrl, 0, true},
        {"not http", "file:///etc/hostname", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto routine = std::make_shared<M::MCoroutineWWW>(c.url);
        routine->Start();
        ASSERT_TRUE(RunUntilDone(*routine));
        EXPECT_EQ(routine->state(), COROUTINE_STATE::DONE);
        EXPECT_EQ(routine->www()->responseCode(), c.code);
        EXPECT_EQ(!routine->www()->error().empty(), c.failed) << routine->www()->error();
    }
}

TEST_F(WebRequestTest, StopAbortsAndANewStartSendsANewRequest) {
    auto routine = std::make_shared<M::MCoroutineWWW>(server.Url("/slow"));
    routine->Start();
    // Stop follows at once, so the first request may or may not reach the server; the test
    // therefore does not count requests. If it did, the second waits its turn behind it, well
    // within the 5 s.
    routine->Stop();
    EXPECT_EQ(routine->www(), nullptr);
    routine->Start();
    ASSERT_TRUE(RunUntilDone(*routine));
    EXPECT_EQ(routine->www()->responseCode(), 200);
    EXPECT_EQ(routine->ToString(), "[MCoroutineWWW: uri=" + server.Url("/slow") + "]");
}

TEST_F(WebRequestTest, AGivenRequestIsUsedAsItIs) {
    auto request = rt::WebRequest::Post(server.Url("/given"), Bytes("abc"), {{"Content-Type", "text/plain"}});
    auto routine = std::make_shared<M::MCoroutineWWW>(request);
    routine->Start();
    ASSERT_TRUE(RunUntilDone(*routine));
    // Compares addresses: the routine must work on the caller's object, not on a copy, so the
    // response can be read through either.
    EXPECT_EQ(routine->www(), request.get());
    EXPECT_EQ(request->text(), "echo:abc");
    EXPECT_EQ(server.Requests().back().headers.at("content-type"), "text/plain");
}

TEST_F(WebRequestTest, AResponsePastItsLimitFailsNamingTheLimit) {
    for (const char* target : {"/endless", "/huge"}) {
        SCOPED_TRACE(target);
        auto request = rt::WebRequest::Get(server.Url(target));
        // This is the 65536 in the expected message. Sixteen chunks of 4096 bytes just fill it, so
        // on "/endless" the seventeenth goes past it.
        request->maxResponseBytes = 64 * 1024;
        auto routine = std::make_shared<M::MCoroutineWWW>(request);
        routine->Start();
        ASSERT_TRUE(RunUntilDone(*routine)) << "a server that never stops sending must not hold the request";
        EXPECT_EQ(request->error(), "the response is larger than the limit of 65536 bytes");
        // The part received before the limit must not show up as a usable text.
        EXPECT_TRUE(request->text().empty());
    }
    // Built only to read its default, 16 * 1048576 = 16777216 bytes; it is never started.
    auto request = rt::WebRequest::Get(server.Url("/small"));
    EXPECT_EQ(request->maxResponseBytes, 16u << 20) << "the stated default";
}

} // namespace

#pragma once
// WebRequest: one HTTP(S) GET or POST, sent without blocking the frame (libcurl's multi interface).
//
//   auto request = rt::WebRequest::Get("http://127.0.0.1:8080/scores");
//   request->Send();
//   ... once a frame:  if (request->isDone()) use(request->responseCode(), request->text());
//
// isDone() advances the transfer by whatever the sockets have ready and never waits; the request
// is done when the response has been read completely or the transfer failed (error() then says
// why; a response with an error status such as 404 is not a failure). Only http and https URLs are
// accepted, redirects are followed (at most 5), and a transfer that takes longer than
// `timeoutSeconds` fails. A response (headers and body) larger than `maxResponseBytes` fails with
// an error naming the limit, as soon as it is announced or reached. Dispose() aborts a transfer (the request then counts as done, with the
// error "aborted"). Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {

// Named text fields, posted as application/x-www-form-urlencoded in the order they were added.
class WebForm {
public:
    void AddField(std::string name, std::string value) { m_fields.emplace_back(std::move(name), std::move(value)); }
    const std::vector<std::pair<std::string, std::string>>& fields() const { return m_fields; }

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

class WebRequest {
public:
    enum class Method { Get, Post };

    // A GET of `url`.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A POST of `body` with the given request headers; without a "Content-Type" header the body is
    // sent as application/octet-stream.
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body,
                                            std::map<std::string, std::string> headers = {});
    // A POST of the form's fields, URL-encoded.
    static std::shared_ptr<WebRequest> PostForm(std::string url, const WebForm& form);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    // Starts the transfer; later calls do nothing.
    void Send();
    bool sent() const { return m_sent; }
    // Advances the transfer without waiting; true once it has finished, failed or was aborted.
    bool isDone();
    // Aborts a transfer in progress and frees its connection.
    void Dispose();

    const std::string& url() const { return m_url; }
    Method method() const { return m_method; }
    // The HTTP status of the response (0 before it or when the transfer failed).
    long responseCode() const { return m_responseCode; }
    // The response body.
    const std::string& text() const { return m_text; }
    // Response headers, names in lower case (the last of repeated headers wins).
    const std::map<std::string, std::string>& responseHeaders() const { return m_responseHeaders; }
    // Why the transfer failed; empty when it succeeded or is still running.
    const std::string& error() const { return m_error; }

    // Seconds a whole transfer may take, set before Send.
    long timeoutSeconds = 60;
    // Bytes of headers and body a response may have, set before Send (16 MiB by default).
    size_t maxResponseBytes = 16u << 20;

private:
    struct Transfer;
    WebRequest(std::string url, Method method);
    void Finish(int curlResult);
    // libcurl's callbacks: never throw; returning less than given stops the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* self) noexcept;
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) noexcept;
    bool Admit(size_t bytes);

    std::string m_url;
    Method m_method = Method::Get;
    std::string m_body;
    std::map<std::string, std::string> m_headers;
    bool m_sent = false;
    bool m_done = false;
    long m_responseCode = 0;
    std::string m_text;
    std::map<std::string, std::string> m_responseHeaders;
    std::string m_error;
    std::string m_callbackFault; // why a callback stopped the transfer (a limit, no memory)
    size_t m_received = 0;       // header and body bytes of the response so far
    std::unique_ptr<Transfer> m_transfer;
};

} // namespace rt

/*
 * Runs one HTTP request on curl's multi interface without a thread of its own. Send configures the
 * transfer and starts it, and repeated isDone calls move it forward, so progress depends on the
 * caller polling. During those polls curl calls OnHeader and OnBody, which collect the response
 * under one shared byte limit. Finish then stores the status or the error and releases the curl
 * handles; Dispose ends a request early.
 */
#include "rt/device/WebRequest.h"

#include "rt/device/WebRequestText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace rt {

namespace {

void GlobalInitOnce() {
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
}

// Strips blanks and line ends: " text/html\r\n" becomes "text/html", and a string of nothing else
// becomes empty.
std::string Trim(const std::string& s) {
    const size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const size_t end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

} // namespace

struct WebRequest::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The order matters: curl wants the easy handle detached before either handle is cleaned up,
    // and the header list must outlive the easy handle that points to it.
    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        if (headers) curl_slist_free_all(headers);
    }
};

WebRequest::WebRequest(std::string url, Method method) : m_url(std::move(url)), m_method(method) {}

WebRequest::~WebRequest() = default;

void WebRequest::Send() {
    // A request can be sent once; later calls do nothing, even after a failure.
    if (m_sent) return;
    m_sent = true;
    GlobalInitOnce();
    m_transfer = std::make_unique<Transfer>();
    Transfer& t = *m_transfer;
    t.multi = curl_multi_init();
    t.easy = curl_easy_init();
    if (!t.multi || !t.easy) {
        m_error = "the HTTP client could not be created";
        m_done = true;
        m_transfer.reset();
        return;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes, so a server cannot lead the request to another
    // protocol.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxResponseBytes)); // an announced size
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    if (m_method == Method::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying, so m_body must not change until the transfer
        // ends. The explicit size lets the body contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, m_body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body.size()));
    }
    for (const auto& [name, value] : m_headers) {
        const std::string line = name + ": " + value;
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    // The body goes with the headers: no waiting for a "100 Continue" first.
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    curl_multi_add_handle(t.multi, e);
    isDone(); // begins connecting now
}

bool WebRequest::isDone() {
    // Before Send this answers false; after completion it keeps answering true without touching
    // curl.
    if (m_done || !m_transfer) return m_done;
    int running = 0;
    const CURLMcode polled = curl_multi_perform(m_transfer->multi, &running);
    if (polled != CURLM_OK) {
        m_error = curl_multi_strerror(polled);
        m_done = true;
        m_transfer.reset();
        return true;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_transfer->multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) {
            Finish(msg->data.result);
            // Finish destroys the transfer, and with it the message and the multi handle, so the
            // loop must not read another message.
            break;
        }
    }
    return m_done;
}

void WebRequest::Finish(int curlResult) {
    const auto result = static_cast<CURLcode>(curlResult);
    // CURLE_OK means that the exchange completed, whatever the status: a 404 ends here with
    // m_responseCode 404 and no error set.
    if (result == CURLE_OK) {
        curl_easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &m_responseCode);
    } else {
        m_responseCode = 0;
        // A callback that stops the transfer leaves curl with only a general write error, so the
        // reason kept in m_callbackFault is used first.
        if (!m_callbackFault.empty() || result == CURLE_FILESIZE_EXCEEDED) {
            m_error = !m_callbackFault.empty() ? m_callbackFault
                                               : "the response is larger than the limit of " + std::to_string(maxResponseBytes) + " bytes";
            m_text.clear(); // never half a body
        } else {
            m_error = m_transfer->errorBuffer[0] ? std::string(m_transfer->errorBuffer) : std::string(curl_easy_strerror(result));
        }
    }
    m_done = true;
    m_transfer.reset();
}

void WebRequest::Dispose() {
    if (m_transfer && !m_done) {
        m_error = "aborted";
        m_done = true;
    }
    m_transfer.reset();
}

// Counts a response's bytes against the limit; false (with the fault kept) once it is passed.
bool WebRequest::Admit(size_t bytes) {
    // Compares with the room left, so the sum cannot overflow. With a limit of 100 and 90
    // received, 10 more bytes pass and 11 are refused. Headers, body and redirect responses all
    // draw on the same count.
    if (bytes > maxResponseBytes - std::min(m_received, maxResponseBytes)) {
        m_callbackFault = "the response is larger than the limit of " + std::to_string(maxResponseBytes) + " bytes";
        return false;
    }
    m_received += bytes;
    return true;
}

// Returning fewer bytes than were offered makes curl abort the transfer. Exceptions are caught
// here because they must not cross curl's C code.
size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) noexcept {
    auto* request = static_cast<WebRequest*>(self);
    const size_t bytes = size * count;
    try {
        if (!request->Admit(bytes)) return 0;
        request->m_text.append(data, bytes);
        return bytes;
    } catch (...) {
        request->m_callbackFault = "the response could not be held in memory";
        return 0;
    }
}

// curl delivers one complete header line per call, so a line can be parsed without buffering.
size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) noexcept {
    auto* request = static_cast<WebRequest*>(self);
    const size_t bytes = size * count;
    try {
        if (!request->Admit(bytes)) return 0;
        const std::string line(data, bytes);
        if (line.rfind("HTTP/", 0) == 0) {
            request->m_responseHeaders.clear(); // a new response (after a redirect)
        } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
            // Splits at the first colon only: "X-Time: 10:30" gives the value "10:30". A repeated
            // name keeps its last value, and the blank line that ends the headers has no colon and
            // is skipped.
            request->m_responseHeaders[detail::LowerAscii(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        }
        return bytes;
    } catch (...) {
        request->m_callbackFault = "the response could not be held in memory";
        return 0;
    }
}

} // namespace rt

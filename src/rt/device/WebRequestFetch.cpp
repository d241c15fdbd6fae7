// WebRequest in the browser build: the browser's fetch (emscripten's fetch API), asynchronous, its
// results taken in by isDone() on the main thread. The desktop build uses WebRequest.cpp (libcurl).
#include "rt/device/WebRequest.h"

#include "rt/device/WebRequestText.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace rt {

// One fetch in flight. The browser's callbacks hold this object, not the request: a request that
// is disposed (or destroyed) first only lets go of it, and the last callback frees both.
struct WebRequest::Transfer {
    // Whichever side comes second frees this: ~Transfer when finished is already set, otherwise
    // OnDone when it finds abandoned set. fetch is null until OnDone stores it, so read it only
    // once finished is true.
    struct Link {
        bool finished = false;
        bool abandoned = false;
        emscripten_fetch_t* fetch = nullptr;
    };
    Link* link = nullptr;
    std::vector<std::string> headerText; // name, value, ..., kept alive while the fetch starts
    ~Transfer() {
        if (!link) return;
        if (link->finished) {
            emscripten_fetch_close(link->fetch);
            delete link;
        } else {
            link->abandoned = true; // the callback closes it
        }
    }
    static void OnDone(emscripten_fetch_t* fetch) {
        auto* l = static_cast<Link*>(fetch->userData);
        l->finished = true;
        l->fetch = fetch;
        if (l->abandoned) {
            emscripten_fetch_close(fetch);
            delete l;
        }
    }
};

WebRequest::WebRequest(std::string url, Method method) : m_url(std::move(url)), m_method(method) {}

WebRequest::~WebRequest() = default;

void WebRequest::Send() {
    if (m_sent) return;
    m_sent = true;
    if (m_url.rfind("http://", 0) != 0 && m_url.rfind("https://", 0) != 0) {
        m_error = "only http and https addresses are fetched";
        m_done = true;
        return;
    }
    m_transfer = std::make_unique<Transfer>();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, m_method == Method::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Zero or negative seconds become 1000 ms, because a timeout of 0 would mean no limit.
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(timeoutSeconds, 1L) * 1000);
    // Both outcomes share one callback because isDone() tells them apart by status. A 404 arrives
    // through onerror yet still counts as a response.
    attr.onsuccess = &Transfer::OnDone;
    attr.onerror = &Transfer::OnDone;
    for (const auto& [name, value] : m_headers) {
        m_transfer->headerText.push_back(name);
        m_transfer->headerText.push_back(value);
    }
    // Pointers are taken only after headerText is complete: a later push_back could move the
    // strings and leave them dangling. The null entry ends the name, value list.
    std::vector<const char*> headers;
    for (const std::string& text : m_transfer->headerText) headers.push_back(text.c_str());
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    if (m_method == Method::Post) {
        attr.requestData = m_body.data();
        attr.requestDataSize = m_body.size();
    }
    m_transfer->link = new Transfer::Link();
    attr.userData = m_transfer->link;
    emscripten_fetch(&attr, m_url.c_str());
}

bool WebRequest::isDone() {
    // Before Send there is no transfer and m_done is false, so the answer is false; after the end
    // this returns true without touching the freed fetch.
    if (m_done || !m_transfer) return m_done;
    Transfer::Link& link = *m_transfer->link;
    if (!link.finished) return false;
    emscripten_fetch_t* fetch = link.fetch;
    m_responseCode = fetch->status;
    // Status 0 means no HTTP response came back, so text and headers stay empty.
    if (fetch->status == 0) {
        m_error = std::string("the request failed (") + fetch->statusText + ")";
    } else if (fetch->numBytes > maxResponseBytes) {
        m_error = "the response is larger than the limit of " + std::to_string(maxResponseBytes) + " bytes";
        // The status was already copied above; clearing it keeps the rule that a failed transfer
        // reports 0.
        m_responseCode = 0;
    } else {
        m_text.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        const size_t length = emscripten_fetch_get_response_headers_length(fetch);
        // The extra byte holds the terminating null that the call writes after the headers.
        std::string raw(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
        size_t start = 0;
        while (start < length) {
            // A last line without a newline makes find return npos, which min cuts to length so
            // the loop still ends.
            const size_t end = std::min(raw.find('\n', start), length);
            const std::string line = raw.substr(start, end - start);
            if (const size_t colon = line.find(':'); colon != std::string::npos) {
                auto trim = [](const std::string& s) {
                    const size_t b = s.find_first_not_of(" \t\r\n");
                    if (b == std::string::npos) return std::string();
                    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
                };
                // Only the first colon splits, so a value may contain more of them. "Content-Type:
                // text/html\r" is stored as "content-type" with "text/html", the trim dropping the
                // carriage return.
                m_responseHeaders[detail::LowerAscii(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
            }
            start = end + 1;
        }
    }
    m_done = true;
    // This closes the fetch and frees its data, so it must follow the copying of body and headers.
    m_transfer.reset();
    return true;
}

void WebRequest::Dispose() {
    // A request that already finished keeps its result and error; one never sent is left
    // unchanged.
    if (m_transfer && !m_done) {
        m_error = "aborted";
        m_done = true;
    }
    m_transfer.reset();
}

} // namespace rt

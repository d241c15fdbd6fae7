// How a WebRequest is made, the same in both builds; sending it is WebRequest.cpp (libcurl, the
// desktop) or WebRequestFetch.cpp (the browser's fetch).
#include "rt/device/WebRequest.h"

#include "rt/device/WebRequestText.h"

#include <algorithm>

namespace rt {

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Method::Get));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body, std::map<std::string, std::string> headers) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Method::Post));
    request->m_body.assign(body.begin(), body.end());
    request->m_headers = std::move(headers);
    // The map's keys are case-sensitive, so a caller's "content-type" has to be found by its
    // lower-case form, or a second content type would be added beside it.
    const bool hasContentType = std::any_of(request->m_headers.begin(), request->m_headers.end(),
                                            [](const auto& h) { return detail::LowerAscii(h.first) == "content-type"; });
    if (!hasContentType) request->m_headers["Content-Type"] = "application/octet-stream";
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, const WebForm& form) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Method::Post));
    for (const auto& [name, value] : form.fields()) {
        // Each field adds at least "=", so the body is empty only before the first one, even if
        // names and values are empty. Fields ("a b", "1&2") and ("c", "") give "a+b=1%262&c=".
        if (!request->m_body.empty()) request->m_body += '&';
        request->m_body += detail::FormEncode(name) + "=" + detail::FormEncode(value);
    }
    request->m_headers["Content-Type"] = "application/x-www-form-urlencoded";
    return request;
}

} // namespace rt

#pragma once
// MCoroutineWWW: sends a web request when it starts and waits until the request is done.
//
//   auto get = std::make_shared<M::MCoroutineWWW>("http://127.0.0.1:8080/news");
//   get->OnComplete([get](M::IMCoroutine*) { Show(get->www()->text()); });
//   get->Start();
//
// What Start sends, by constructor: (url) a GET; (url, postData) a POST of the bytes as
// application/octet-stream; (url, postData, headers) the same with those request headers (a
// "Content-Type" among them replaces the default); (url, form) a POST of the form's fields,
// URL-encoded; (request) the given request, sent if it was not yet. The request is polled once per
// step, without blocking. After the routine is DONE, www() holds the response (status, body,
// error; a failed transfer is done too, with its error). Stop and Dispose abort and drop the
// request, so a new Start sends a new one. Auto-starting.

#include "M/Routine/MCoroutine.h"
#include "rt/device/WebRequest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace M {

class MCoroutineWWW : public MCoroutine {
public:
    enum class WWWType : int32_t { NONE = 0, POST_ONLY = 1, POST_HEADER = 2, FORM = 3 };

    explicit MCoroutineWWW(std::string url);
    MCoroutineWWW(std::string url, std::vector<uint8_t> postData);
    MCoroutineWWW(std::string url, std::vector<uint8_t> postData, std::map<std::string, std::string> headers);
    MCoroutineWWW(std::string url, rt::WebForm form);
    explicit MCoroutineWWW(std::shared_ptr<rt::WebRequest> request);

    bool IsAutoStart() const override { return true; }
    bool MoveNext() override;
    void Dispose() override;
    std::string ToString() const override { return "[MCoroutineWWW: uri=" + _url + "]"; }

    // The request of the current or last run, or null.
    rt::WebRequest* www() const { return _www.get(); }
    WWWType wwwType() const { return _wwwType; }

protected:
    void StartAdditional() override;
    void StopAdditional() override;

private:
    std::shared_ptr<rt::WebRequest> _www;
    std::string _url;
    std::vector<uint8_t> _postData;
    rt::WebForm _form;
    std::map<std::string, std::string> _headers;
    WWWType _wwwType = WWWType::NONE;
};

} // namespace M

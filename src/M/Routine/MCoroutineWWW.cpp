/*
 * Sends a web request on Start and polls it until it is done. The constructor used decides the
 * kind of request, which is built only when the routine starts. A request that finishes stays held
 * after completion; stopping a running routine or disposing it releases the request.
 */
#include "M/Routine/MCoroutineWWW.h"

namespace M {

MCoroutineWWW::MCoroutineWWW(std::string url) : _url(std::move(url)), _wwwType(WWWType::NONE) {}

MCoroutineWWW::MCoroutineWWW(std::string url, std::vector<uint8_t> postData)
    : _url(std::move(url)), _postData(std::move(postData)), _wwwType(WWWType::POST_ONLY) {}

MCoroutineWWW::MCoroutineWWW(std::string url, std::vector<uint8_t> postData, std::map<std::string, std::string> headers)
    : _url(std::move(url)), _postData(std::move(postData)), _headers(std::move(headers)), _wwwType(WWWType::POST_HEADER) {}

MCoroutineWWW::MCoroutineWWW(std::string url, rt::WebForm form)
    : _url(std::move(url)), _form(std::move(form)), _wwwType(WWWType::FORM) {}

MCoroutineWWW::MCoroutineWWW(std::shared_ptr<rt::WebRequest> request) : _www(std::move(request)) {
    // The URL is kept because a Stop while running drops the request, and the next Start has to
    // build one from _url.
    if (_www) _url = _www->url();
}

void MCoroutineWWW::StartAdditional() {
    // A request handed to the constructor, or left from a run that ended as DONE, is used again as
    // it is.
    if (!_www) {
        switch (_wwwType) {
        case WWWType::NONE: _www = rt::WebRequest::Get(_url); break;
        case WWWType::FORM: _www = rt::WebRequest::PostForm(_url, _form); break;
        case WWWType::POST_ONLY: _www = rt::WebRequest::Post(_url, _postData); break;
        case WWWType::POST_HEADER: _www = rt::WebRequest::Post(_url, _postData, _headers); break;
        }
    }
    _www->Send();
}

void MCoroutineWWW::StopAdditional() {
    if (_www) _www->Dispose();
    _www.reset();
}

bool MCoroutineWWW::MoveNext() {
    if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
    if (_www && !_www->isDone()) return true;
    return Complete();
}

void MCoroutineWWW::Dispose() {
    Stop();
    _doneHandler = nullptr;
    // Stop releases the request only if the routine was running, so one kept by a finished routine
    // is released here; after a running one the pointer is already null.
    if (_www) _www->Dispose();
    _www.reset();
    _form = rt::WebForm();
    _headers.clear();
}

} // namespace M

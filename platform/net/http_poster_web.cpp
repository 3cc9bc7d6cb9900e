// The browser carries a POST with the page's fetch(): asynchronous by nature, so the request runs
// while the frames go on and Poll reads its outcome from the page's side. sendBeacon hands a last
// batch to the browser when the page is hidden.
#include "platform/net/http_poster.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace velmora::platform {

namespace {

// Outcomes live in a table on the page's side, keyed by request number, until Poll takes them.
EM_JS(void, velmora_http_post, (int id, const char* url, const char* body, int length,
                                const char* contentType, int timeoutMs), {
  var table = Module.velmoraHttp || (Module.velmoraHttp = {});
  var bytes = HEAPU8.slice(body, body + length);
  var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
  var timer = controller ? setTimeout(function() { controller.abort(); }, timeoutMs) : 0;
  table[id] = null;
  fetch(UTF8ToString(url), {
    method: 'POST', body: bytes, headers: {'Content-Type': UTF8ToString(contentType)},
    signal: controller ? controller.signal : undefined, keepalive: length < 60000
  }).then(function(r) {
    return r.text().then(function(t) { table[id] = {status: r.status, body: t, error: ""}; });
  }).catch(function(e) {
    table[id] = {status: 0, body: "", error: String(e)};
  }).finally(function() { clearTimeout(timer); });
});

// 0: not in yet; else the status (or -1 for no answer); body and error copied out as C texts.
EM_JS(int, velmora_http_take, (int id, char** body, char** error), {
  var table = Module.velmoraHttp || {};
  var outcome = table[id];
  if (!outcome) return 0;
  delete table[id];
  function copy(text) {
    var size = lengthBytesUTF8(text) + 1;
    var at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
  }
  HEAPU32[body >> 2] = copy(outcome.body);
  HEAPU32[error >> 2] = copy(outcome.error);
  return outcome.status > 0 ? outcome.status : -1;
});

EM_JS(int, velmora_http_beacon, (const char* url, const char* body, int length,
                                 const char* contentType), {
  if (typeof navigator === 'undefined' || !navigator.sendBeacon) return 0;
  var blob = new Blob([HEAPU8.slice(body, body + length)], {type: UTF8ToString(contentType)});
  return navigator.sendBeacon(UTF8ToString(url), blob) ? 1 : 0;
});

}  // namespace

struct HttpPoster::State {
  int next = 0;
  int current = 0;  // 0: none under way
};

HttpPoster::HttpPoster() : state_(new State) {}

HttpPoster::~HttpPoster() { delete state_; }

bool HttpPoster::Start(const std::string& url, std::string body, const std::string& contentType,
                       double timeoutSeconds) {
  if (state_->current != 0) return false;
  state_->current = ++state_->next;
  velmora_http_post(state_->current, url.c_str(), body.data(), static_cast<int>(body.size()),
                    contentType.c_str(), static_cast<int>(timeoutSeconds * 1000));
  return true;
}

bool HttpPoster::Busy() const { return state_->current != 0; }

std::optional<HttpAnswer> HttpPoster::Poll() {
  if (state_->current == 0) return std::nullopt;
  char* body = nullptr;
  char* error = nullptr;
  const int status = velmora_http_take(state_->current, &body, &error);
  if (status == 0) return std::nullopt;
  state_->current = 0;
  HttpAnswer answer{status > 0 ? status : 0, body ? body : "", error ? error : ""};
  std::free(body);
  std::free(error);
  return answer;
}

// A page cannot block: the answer arrives between frames or not at all.
std::optional<HttpAnswer> HttpPoster::Wait(double) { return Poll(); }

bool HttpPoster::SendWhileLeaving(const std::string& url, const std::string& body,
                                  const std::string& contentType) {
  return velmora_http_beacon(url.c_str(), body.data(), static_cast<int>(body.size()),
                             contentType.c_str()) != 0;
}

}  // namespace velmora::platform

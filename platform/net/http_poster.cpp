/*
 * Carries one HTTP POST at a time on a background thread, so the caller is not held up by the
 * network. Start leaves a request in the shared state and wakes the worker, which performs it
 * through libcurl and stores the answer there. Poll or Wait then takes that answer out, and only
 * this makes room for the next Start. One mutex guards the request, the answer and the flags, and
 * one condition variable signals in both directions.
 */
#include "platform/net/http_poster.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace velmora::platform {

namespace {

// The few libcurl calls a POST needs, from the shared library loaded on first use: linked, its
// dozen dependencies (TLS, HTTP/2, LDAP, SSH ...) would load at every start of the game.
struct Curl {
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
  void (*slistFreeAll)(curl_slist*) = nullptr;
  const char* (*easyStrerror)(CURLcode) = nullptr;
  std::string error;

  // The load runs once per process, and its result is kept even on failure, so a missing library
  // is not looked for again. When error is set, function pointers may be null: check it before
  // calling through them.
  static const Curl& Get() {
    static const Curl curl = Load();
    return curl;
  }

 private:
  static Curl Load() {
    Curl c;
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      c.error = "libcurl is not installed (libcurl.so.4: " + std::string(::dlerror()) + ")";
      return c;
    }
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(library, name));
      if (!fn && c.error.empty()) c.error = std::string("libcurl lacks ") + name;
    };
    get(c.easyInit, "curl_easy_init");
    get(c.easySetopt, "curl_easy_setopt");
    get(c.easyPerform, "curl_easy_perform");
    get(c.easyGetinfo, "curl_easy_getinfo");
    get(c.easyCleanup, "curl_easy_cleanup");
    get(c.slistAppend, "curl_slist_append");
    get(c.slistFreeAll, "curl_slist_free_all");
    get(c.easyStrerror, "curl_easy_strerror");
    return c;
  }
};

// Returning less than it was given makes libcurl abort the transfer with an error. The total may
// reach exactly 1048576 bytes; the chunk that would pass that is dropped whole, while earlier
// chunks stay in the body.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  auto* body = static_cast<std::string*>(out);
  // An answer is a short acknowledgement; a server that talks on is cut off.
  if (body->size() + size * count > (std::size_t{1} << 20)) return 0;
  body->append(data, size * count);
  return size * count;
}

struct Request {
  std::string url, body, contentType;
  double timeoutSeconds = 10;
};

HttpAnswer Perform(const Request& request) {
  const Curl& curl = Curl::Get();
  HttpAnswer answer;
  if (!curl.error.empty()) {
    answer.error = curl.error;
    return answer;
  }
  if (!request.url.starts_with("http://") && !request.url.starts_with("https://")) {
    answer.error = "not an http or https address: " + request.url;
    return answer;
  }
  CURL* handle = curl.easyInit();
  if (!handle) {
    answer.error = "libcurl could not start a request";
    return answer;
  }
  curl_slist* headers = curl.slistAppend(nullptr, ("Content-Type: " + request.contentType).c_str());
  headers = curl.slistAppend(headers, "Expect:");  // no 100-continue round trip
  const long timeoutMs = static_cast<long>(request.timeoutSeconds * 1000);
  curl.easySetopt(handle, CURLOPT_URL, request.url.c_str());
  curl.easySetopt(handle, CURLOPT_POST, 1L);
  // libcurl keeps this pointer without copying, so the request must outlive easyPerform. The
  // explicit size lets a body contain zero bytes.
  curl.easySetopt(handle, CURLOPT_POSTFIELDS, request.body.data());
  curl.easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl.easySetopt(handle, CURLOPT_HTTPHEADER, headers);
  curl.easySetopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
  // Connecting counts within the total limit: 10 seconds gives 10000 ms overall and 5000 to
  // connect, 2 seconds gives 2000 for both.
  curl.easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 5000L));
  // Keeps libcurl from using signals for timeouts, which is unsuitable off the main thread.
  curl.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Only the two web protocols, also after a redirect; none is followed.
  curl.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  curl.easySetopt(handle, CURLOPT_WRITEDATA, &answer.body);
  const CURLcode code = curl.easyPerform(handle);
  // A 404 or 500 also arrives here, with its status and an empty error; error is for transfers
  // that failed.
  if (code == CURLE_OK) {
    long status = 0;
    curl.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
  } else {
    answer.error = curl.easyStrerror(code);
  }
  curl.slistFreeAll(headers);
  curl.easyCleanup(handle);
  return answer;
}

}  // namespace

// busy spans Start until the answer is collected, not just the transfer.
struct HttpPoster::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Request> pending;
  std::optional<HttpAnswer> answer;
  bool busy = false;
  bool stopping = false;
  std::thread worker;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || pending.has_value(); });
      if (!pending) return;  // stopping, nothing left to carry
      Request request = std::move(*pending);
      // A moved-from optional still holds a value; without the reset the loop would run the
      // emptied request again.
      pending.reset();
      // Unlocked during the transfer, so Busy and Poll return at once meanwhile.
      lock.unlock();
      HttpAnswer result = Perform(request);
      lock.lock();
      answer = std::move(result);
      changed.notify_all();
      if (stopping) return;
    }
  }
};

HttpPoster::HttpPoster() : state_(new State) {
  state_->worker = std::thread([s = state_] { s->Run(); });
}

// Drops a request not yet taken, but waits for one in flight, up to its timeout. The join must
// precede the delete because the worker uses the state.
HttpPoster::~HttpPoster() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->pending.reset();
  }
  state_->changed.notify_all();
  state_->worker.join();
  delete state_;
}

// Returns false, changing nothing, while an earlier answer is still uncollected.
bool HttpPoster::Start(const std::string& url, std::string body, const std::string& contentType,
                       double timeoutSeconds) {
  std::lock_guard lock(state_->mutex);
  if (state_->busy) return false;
  state_->busy = true;
  state_->answer.reset();
  state_->pending = Request{url, std::move(body), contentType, timeoutSeconds};
  state_->changed.notify_all();
  return true;
}

bool HttpPoster::Busy() const {
  std::lock_guard lock(state_->mutex);
  return state_->busy;
}

std::optional<HttpAnswer> HttpPoster::Poll() {
  std::lock_guard lock(state_->mutex);
  if (!state_->busy || !state_->answer) return std::nullopt;
  state_->busy = false;
  return std::exchange(state_->answer, std::nullopt);
}

std::optional<HttpAnswer> HttpPoster::Wait(double seconds) {
  std::unique_lock lock(state_->mutex);
  if (!state_->busy) return std::nullopt;
  // On a time-out busy stays set and the request goes on, so a later Poll or Wait can still
  // collect it.
  state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                           [&] { return state_->answer.has_value(); });
  if (!state_->answer) return std::nullopt;
  state_->busy = false;
  return std::exchange(state_->answer, std::nullopt);
}

bool HttpPoster::SendWhileLeaving(const std::string&, const std::string&, const std::string&) {
  return false;
}

}  // namespace velmora::platform

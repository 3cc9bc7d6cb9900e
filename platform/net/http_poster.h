#pragma once
// HttpPoster: one HTTP or HTTPS POST at a time, carried out off the calling thread, so that a
// frame never waits on the network. Start hands a request over and returns at once; Poll, called
// every frame, gives the answer once it is in.
//
// The desktop carries the request on a worker thread through libcurl, loaded on first use (a run
// that never posts loads nothing; one without libcurl gets a failed answer saying so). The
// browser build uses the page's fetch(); there SendWhileLeaving hands a body to
// navigator.sendBeacon, which delivers it even once the page is gone (no answer comes back).
// Use one poster from one thread (the game's main thread).

#include <optional>
#include <string>

namespace velmora::platform {

struct HttpAnswer {
  /// The HTTP status; 0 when no answer came (unreachable, time-out, refused), `error` says why.
  int status = 0;
  std::string body;
  std::string error;
};

class HttpPoster {
 public:
  HttpPoster();
  /// Waits for a request under way to end (its time-out bounds that), then stops the worker.
  ~HttpPoster();
  HttpPoster(const HttpPoster&) = delete;
  HttpPoster& operator=(const HttpPoster&) = delete;

  /// Starts a POST of `body` to `url` (http:// or https://) with `contentType`, giving up after
  /// `timeoutSeconds` in all. False (nothing started) while another request is under way.
  bool Start(const std::string& url, std::string body, const std::string& contentType,
             double timeoutSeconds);
  /// Whether a request is under way (its answer not yet taken by Poll or Wait).
  [[nodiscard]] bool Busy() const;
  /// The answer of the request under way once it is in (given once), else nothing.
  [[nodiscard]] std::optional<HttpAnswer> Poll();
  /// Waits at most `seconds` for the answer (for a last delivery at quit; never in a frame).
  [[nodiscard]] std::optional<HttpAnswer> Wait(double seconds);

  /// Hands `body` to the browser to deliver while the page is being hidden or closed; false where
  /// there is no such way (the desktop) or the browser refused it. No answer is ever known.
  static bool SendWhileLeaving(const std::string& url, const std::string& body,
                               const std::string& contentType);

 private:
  struct State;
  State* state_;
};

}  // namespace velmora::platform

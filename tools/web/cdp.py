"""A small Chrome DevTools protocol client over --remote-debugging-pipe (no browser download, no
websocket library): Debian's chromium is started with the pipe on its file descriptors 3 (commands
in) and 4 (replies and events out), each message one JSON text ended by a NUL byte.

    with Browser(user_data_dir) as browser:
        page = browser.open_page()
        page.call("Page.navigate", url=...)
        page.wait_for(lambda: ..., timeout=30)
"""
import json
import os
import selectors
import shutil
import subprocess
import time


def find_chromium():
    for name in (os.environ.get("VELMORA_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class CdpError(RuntimeError):
    pass


class Browser:
    def __init__(self, user_data_dir, window_size=(540, 960), extra_args=()):
        self.user_data_dir = user_data_dir
        self.window_size = window_size
        self.extra_args = list(extra_args)
        self.proc = None
        self.next_id = 0
        self.buffer = b""
        self.events = []  # (sessionId, method, params) not yet taken
        self.listeners = []  # callables(sessionId, method, params)
        self.stderr_path = os.path.join(user_data_dir, "chromium.log")

    def __enter__(self):
        chromium = find_chromium()
        if not chromium:
            raise CdpError("chromium not found on PATH (set VELMORA_CHROMIUM)")
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        args = [chromium, "--headless=new", "--remote-debugging-pipe",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                f"--user-data-dir={self.user_data_dir}", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-quic", "--disable-features=Translate,MediaRouter",
                "--autoplay-policy=user-gesture-required",
                f"--window-size={self.window_size[0]},{self.window_size[1]}"]
        # Chromium refuses to start as root unless its sandbox is off.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")
        args += self.extra_args + ["about:blank"]

        def child_fds():
            # Through fresh numbers first, in case a pipe end already is 3 or 4. Descriptors are
            # closed after this runs, except those in pass_fds.
            commands, replies = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(commands, 3)
            os.dup2(replies, 4)

        self.stderr = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.stderr, stderr=self.stderr,
                                     preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.write_fd = to_browser_w
        self.read_fd = from_browser_r
        os.set_blocking(self.read_fd, False)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.read_fd, selectors.EVENT_READ)
        return self

    def __exit__(self, *exc):
        try:
            self.send("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.write_fd)
        os.close(self.read_fd)
        self.stderr.close()

    def send(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self.write_fd, data)
            data = data[written:]
        return self.next_id

    def pump(self, timeout):
        """Reads what arrived within `timeout` seconds; returns the decoded messages."""
        messages = []
        if self.proc.poll() is not None:
            raise CdpError(f"chromium exited with code {self.proc.returncode} (see {self.stderr_path})")
        for _ in self.selector.select(timeout):
            try:
                chunk = os.read(self.read_fd, 1 << 20)
            except BlockingIOError:
                continue
            if not chunk:
                raise CdpError("chromium closed the pipe")
            self.buffer += chunk
        while b"\0" in self.buffer:
            raw, self.buffer = self.buffer.split(b"\0", 1)
            message = json.loads(raw)
            if "method" in message:
                for listener in self.listeners:
                    listener(message.get("sessionId"), message["method"], message.get("params", {}))
            messages.append(message)
        return messages

    def call(self, method, session=None, timeout=30, **params):
        wanted = self.send(method, session, **params)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for message in self.pump(0.1):
                if message.get("id") == wanted:
                    if "error" in message:
                        raise CdpError(f"{method}: {message['error']}")
                    return message.get("result", {})
        raise CdpError(f"{method}: no answer within {timeout} s")

    def open_page(self):
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        return Page(self, session)


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        self.console = []  # console texts in arrival order
        browser.listeners.append(self._on_event)
        self.call("Runtime.enable")
        self.call("Page.enable")

    def _on_event(self, session, method, params):
        if session != self.session:
            return
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append(text)
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.console.append("exception: " + str(details.get("exception", {}).get("description", details.get("text"))))

    def call(self, method, timeout=30, **params):
        return self.browser.call(method, self.session, timeout, **params)

    def evaluate(self, expression, timeout=30):
        result = self.call("Runtime.evaluate", timeout, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise CdpError(f"{expression}: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    def wait_for(self, condition, timeout, step=0.1):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            self.browser.pump(step)
        return condition()

    def navigate(self, url):
        self.console.clear()
        self.call("Page.navigate", url=url)

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id)] in CSS pixels."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for x, y, i in points])

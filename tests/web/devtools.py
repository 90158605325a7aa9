"""A small driver for headless Chromium over its DevTools protocol, with nothing but the
standard library: it starts the browser, speaks the protocol's WebSocket, and offers what the
browser tests need (load a page, evaluate, wait for a condition, touch, screenshots, cut the
network, console lines)."""

import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time


class DevToolsError(RuntimeError):
    pass


class WebSocket:
    """A client WebSocket, text frames only, enough for the DevTools protocol."""

    def __init__(self, host, port, path):
        self.sock = socket.create_connection((host, port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise DevToolsError("the browser closed the DevTools connection")
            answer += chunk
        head, _, self.buffer = answer.partition(b"\r\n\r\n")
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise DevToolsError("no WebSocket upgrade: " + head.decode(errors="replace"))

    def send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        n = len(data)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self.sock.sendall(header + mask + masked)

    def _frame(self):
        """(fin, opcode, payload) of the first whole frame in the buffer, taken out; or None."""
        b = self.buffer
        if len(b) < 2:
            return None
        n, at = b[1] & 0x7F, 2
        if n == 126:
            if len(b) < 4:
                return None
            n, at = struct.unpack(">H", b[2:4])[0], 4
        elif n == 127:
            if len(b) < 10:
                return None
            n, at = struct.unpack(">Q", b[2:10])[0], 10
        if len(b) < at + n:
            return None
        self.buffer = b[at + n:]
        return bool(b[0] & 0x80), b[0] & 0x0F, b[at:at + n]

    def receive(self, timeout):
        """The next text message, or None when `timeout` seconds pass without one."""
        deadline = time.time() + timeout
        message = b""
        while True:
            frame = self._frame()
            if frame is None:
                remaining = deadline - time.time()
                if remaining <= 0 and not message:
                    return None
                self.sock.settimeout(max(remaining, 0.001) if not message else 30)
                try:
                    chunk = self.sock.recv(1 << 16)
                except socket.timeout:
                    if message:
                        raise DevToolsError("the browser stopped in the middle of a message")
                    return None
                if not chunk:
                    raise DevToolsError("the browser closed the DevTools connection")
                self.buffer += chunk
                continue
            fin, opcode, payload = frame
            if opcode == 8:
                raise DevToolsError("the browser closed the DevTools connection")
            if opcode in (0, 1, 2):
                message += payload
                if fin:
                    return message.decode()


class Browser:
    """Headless Chromium with one page; close() ends it and removes its profile."""

    def __init__(self, width=450, height=800, scale=1, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="kaiwa-chromium-")
        binary = shutil.which("chromium") or shutil.which("chromium-browser")
        if not binary:
            raise DevToolsError("no chromium on PATH")
        args = [binary, "--headless=new", "--remote-debugging-port=0",
                f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required", f"--window-size={width},{height}",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding"]
        # Chromium refuses to run as root inside its sandbox.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args += list(extra_args)
        self.process = subprocess.Popen(args + ["about:blank"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise DevToolsError("chromium did not open its DevTools port")
            time.sleep(0.05)
        time.sleep(0.05)
        with open(port_file) as f:
            port, path = f.read().split("\n")[:2]
        last = None
        for host in ("::1", "127.0.0.1"):
            try:
                self.ws = WebSocket(host, int(port), path)
                break
            except OSError as e:
                last = e
        else:
            self.close()
            raise DevToolsError(f"cannot reach the DevTools port: {last}")
        self.next_id = 0
        self.events = []
        self.console = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Network"):
            self.send(f"{domain}.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale,
                   "mobile": True})
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True})

    def call(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.time() + timeout
        while time.time() < deadline:
            text = self.ws.receive(max(0.01, deadline - time.time()))
            if text is None:
                break
            reply = json.loads(text)
            if reply.get("id") == ident:
                if "error" in reply:
                    raise DevToolsError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self._event(reply)
        raise DevToolsError(f"{method}: no answer in {timeout} s")

    def send(self, method, params=None, timeout=60):
        """A command to the page's session."""
        return self.call(method, params, self.session, timeout)

    def _event(self, message):
        method = message.get("method")
        if method == "Runtime.consoleAPICalled":
            params = message["params"]
            text = " ".join(str(a.get("value", a.get("description", "")))
                            for a in params.get("args", []))
            self.console.append(text)
        elif method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {})
                                .get("description", details.get("text", "")))
        elif method:
            self.events.append(message)

    def pump(self, seconds=0.0):
        """Takes in the events that arrived, waiting up to `seconds` for more."""
        deadline = time.time() + seconds
        while True:
            text = self.ws.receive(max(deadline - time.time(), 0.0))
            if text is None:
                return
            self._event(json.loads(text))

    def evaluate(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise DevToolsError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=60, step=0.05):
        """Polls `expression` until it is truthy; its value, or DevToolsError on time-out."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.evaluate(expression)
            except DevToolsError as e:
                # A document on its way out answers nothing; its successor will.
                if "navigated or closed" not in str(e) and "context" not in str(e):
                    raise
                value = None
            if value:
                return value
            self.pump(step)
        raise DevToolsError(f"waited {timeout} s for {expression}; console:\n" +
                            "\n".join(self.console[-30:]))

    def before_each_load(self, script):
        """Runs `script` in every document of the page before its own scripts."""
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def _navigate(self, method, params):
        """Runs a navigation and returns once the new document is the one evaluated."""
        self.console.clear()
        try:
            self.evaluate("window.kaiwaDriverMark = 1")
        except DevToolsError:
            pass
        self.send(method, params)
        self.wait_for("window.kaiwaDriverMark === undefined", 60)

    def load(self, url):
        self._navigate("Page.navigate", {"url": url})

    def reload(self):
        self._navigate("Page.reload", {"ignoreCache": False})

    def tap(self, x, y):
        """One finger down and up at (x, y) in CSS pixels, as a phone's touch screen sends."""
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        point = [{"x": x, "y": y, "id": 1}]
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.pump(0.05)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def offline(self, cut=True):
        self.send("Network.emulateNetworkConditions",
                  {"offline": cut, "latency": 0, "downloadThroughput": -1,
                   "uploadThroughput": -1})

    def close(self):
        if getattr(self, "process", None) and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

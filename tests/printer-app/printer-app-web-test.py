#!/usr/bin/env python3
"""The Printer Application's web interface in a real browser.

Debian's Chromium runs headless with a fresh profile and is driven over its
DevTools protocol on a pipe (--remote-debugging-pipe: JSON messages ended by a
zero byte on file descriptors 3 and 4), so nothing beyond Debian's packages is
needed. The test takes screenshots of the printer's page and of its printing
defaults form, then changes the paper loaded in the first tray on the media
form, as an administrator would, and reads the tray's new media back over
IPP; the default media stays, as the default tray is the PPD's Auto.

Skips (exit status 77) when Chromium is not installed.
"""

import argparse
import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import papp_support as ps  # noqa: E402

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
                  "--window-size=1200,1600"]


class Browser:
    """Headless Chromium spoken to over the DevTools pipe."""

    def __init__(self, chromium):
        self.profile = tempfile.mkdtemp(prefix="qv-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def wire_pipes():
            # The browser reads fd 3 and writes fd 4; copies first, since the
            # pipes may already sit on those numbers.
            reading, writing = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        # fds 3 and 4 are kept through the closing of inherited descriptors,
        # which happens after wire_pipes.
        self.process = subprocess.Popen(
            [chromium, *CHROMIUM_FLAGS, f"--user-data-dir={self.profile}", "about:blank"],
            pass_fds=(3, 4, to_browser_r, from_browser_w), preexec_fn=wire_pipes,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise AssertionError("Chromium did not answer in time")
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise AssertionError("Chromium closed its DevTools pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=False, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise AssertionError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_event(self, name, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events:
                if event.get("method") == name:
                    self.events.remove(event)
                    return event
            self.events.append(self._read_message(deadline))

    def open(self, url):
        self.call("Page.navigate", {"url": url}, session=True)
        self.wait_loaded(url)

    def wait_loaded(self, url_prefix, timeout=30):
        """Waits until a page from `url_prefix` has loaded completely."""
        deadline = time.monotonic() + timeout
        check = ("document.readyState === 'complete' && location.href.startsWith(%s)"
                 % json.dumps(url_prefix))
        while not self.evaluate(check):
            if time.monotonic() > deadline:
                raise AssertionError("the page did not load: " + url_prefix)
            time.sleep(0.1)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                           session=True)
        return result.get("result", {}).get("value")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"}, session=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except AssertionError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def check_screenshot(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(b"\x89PNG\r\n\x1a\n") and len(data) > 10000, f"{path}: no page image"


def media_attributes(app):
    """The printer's default media and the media loaded in its trays."""
    test = ps.write_test(app.root, "media-default", """
{
  OPERATION Get-Printer-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword requested-attributes media-default,media-ready
  STATUS successful-ok
}
""")
    return app.ipp(test, verbose=True).stdout


def main():
    parser = argparse.ArgumentParser()
    for name in ("--source", "--app", "--cipher-config"):
        parser.add_argument(name, required=True)
    parser.add_argument("--screenshots", default=os.getcwd())
    args = parser.parse_args()
    chromium = shutil.which("chromium")
    if chromium is None:
        ps.skip("Debian's chromium is not installed")

    app = ps.PrinterApp(args.source, args.app, args.cipher_config)
    browser = None
    try:
        browser = Browser(chromium)
        base = f"http://localhost:{app.port}/talverin"

        # 1. The printer's page and its printing defaults form.
        browser.open(base)
        text = browser.evaluate("document.body.innerText")
        assert "TALVERIN 770" in text, text
        printer_png = os.path.join(args.screenshots, "printer-app-printer.png")
        browser.screenshot(printer_png)
        check_screenshot(printer_png)
        browser.open(base + "/printing")
        assert browser.evaluate("document.querySelectorAll('form select').length") > 3
        assert browser.evaluate("!!document.querySelector('[name=\"box-number\"]')"), \
            "the document box is missing from the defaults form"
        defaults_png = os.path.join(args.screenshots, "printer-app-defaults.png")
        browser.screenshot(defaults_png)
        check_screenshot(defaults_png)

        # 2. US Letter into the first tray, through the media form. The
        #    default tray is the PPD's Auto, so the default media stays A4.
        assert "media-ready (1setOf keyword) = iso_a4_210x297mm," in media_attributes(app)
        browser.open(base + "/media")
        chosen = browser.evaluate("""(() => {
            const size = document.querySelector('select[name="ready0-size"]');
            if (!size) return false;
            size.value = 'na_letter_8.5x11in';
            size.dispatchEvent(new Event('change'));
            size.form.submit();
            return true;
        })()""")
        assert chosen, "no paper-size choice for the first tray on the media form"
        time.sleep(0.5)
        browser.wait_loaded(base + "/media")
        banner = browser.evaluate("document.body.innerText")
        media = media_attributes(app)
        assert "media-ready (1setOf keyword) = na_letter_8.5x11in," in media, (
            "the first tray's media did not change:\n" + media + "\n" + banner)
        assert "media-default (keyword) = iso_a4_210x297mm" in media, media
        app.stop()
    except BaseException:
        print(app.output()[-6000:])
        raise
    finally:
        if browser is not None:
            browser.close()
        app.cleanup()
    print("printer-app web interface: all checks passed")


if __name__ == "__main__":
    main()

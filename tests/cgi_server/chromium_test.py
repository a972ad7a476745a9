#!/usr/bin/env python3
"""A real browser against pages that write client input into html.

Chromium, headless, loads a start page under lighttpd on 127.0.0.1 with a
query value that tries to run script. The start page sets that value as a
cookie and posts it at once, as a form field and beside an upload whose
file name tries the same, in a multipart body to the show page. The show
page writes the field, the cookie and the upload's name into html text,
into attribute values and into strings of an inline script (in the js
language there). From the DOM the browser dumps, the test shows that the
page's own script ran and received every value whole, and that no payload
ran: a payload that ran would have marked the document. Browser and
server are stopped on every path. Exits 77 (skipped) when chromium,
lighttpd or curl is not installed.
"""
import argparse
import html
import os
import re
import shutil
import signal
import subprocess
import sys
import urllib.parse

from lighttpd_server import Lighttpd_site, lighttpd_program

# Each payload marks the document with data-pwned if it ever runs.
MARK = "document.documentElement.setAttribute('data-pwned','%s')"
PAYLOAD = ("</script><script>" + MARK % "script-tag" + "</script>"
           "<img src=x onerror=\"" + MARK % "text" + "\">"
           "\"><img src=x onerror=" + MARK % "attribute" + ">"
           "';" + MARK % "js-single" + ";'\";" + MARK % "js-double" + ";//")
# An upload's name is cut after its last slash, so this one has none.
UPLOAD_NAME = "<img src=x onerror=" + MARK % "upload" + ">.txt"
# A file value's name is in the file-spec language: written into html it
# shows its special characters as _XX.
UPLOAD_NAME_IN_HTML = "".join("_%02X" % ord(c) if c in "*?'\"<>|:\\" else c for c in UPLOAD_NAME)

START = """@main[]
$cookie:c[$form:t]
<!DOCTYPE html>
<html><body>
<form id="form" method="post" enctype="multipart/form-data" action="/show.z">
<input type="text" name="t" value="$form:t">
<input type="file" name="up" id="up">
</form>
<script>
var files = new DataTransfer();
files.items.add(new File(['upload body'], '^taint[js][$form:n]', {type: 'text/plain'}));
document.getElementById('up').files = files.files;
document.getElementById('form').submit();
</script>
</body></html>
"""

SHOW = """@main[]
<!DOCTYPE html>
<html><body>
<p id="field-text">$form:t</p>
<p id="cookie-text">$cookie:c</p>
<p id="upload-text">$form:up.name</p>
<input id="field-attribute" value="$form:t" title='$form:t'>
<input id="cookie-attribute" value="$cookie:c">
<input id="upload-attribute" value="$form:up.name">
<pre id="from-script"></pre>
<script>
var field = '^taint[js][$form:t]';
var cookie = "^taint[js][$cookie:c]";
var upload = '^taint[js][$form:up.name]';
var values = [field, cookie, upload,
              document.getElementById('field-attribute').value,
              document.getElementById('field-attribute').title,
              document.getElementById('cookie-attribute').value,
              document.getElementById('upload-attribute').value,
              document.getElementById('field-text').textContent,
              document.getElementById('cookie-text').textContent,
              document.getElementById('upload-text').textContent];
document.getElementById('from-script').textContent = values.join('\\n');
document.body.setAttribute('data-script-ran', 'yes');
</script>
</body></html>
"""


def chromium_program():
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


def dump_dom(url):
    """The DOM chromium dumps for url; the browser's process group is
    killed on every path."""
    command = [chromium_program(), "--headless", "--dump-dom", "--disable-gpu",
               "--user-data-dir=" + os.environ["BROWSER_PROFILE"]]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    browser = subprocess.Popen(command + [url], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        out, _ = browser.communicate(timeout=60)
        return out.decode("utf-8", "replace")
    finally:
        try:
            os.killpg(browser.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        browser.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorvel", required=True)
    args = parser.parse_args()
    if not chromium_program() or not lighttpd_program() or not shutil.which("curl"):
        print("chromium, lighttpd or curl is not installed: skipped")
        return 77
    with Lighttpd_site(args.zorvel, {"start.z": START, "show.z": SHOW}) as site:
        os.environ["BROWSER_PROFILE"] = os.path.join(site.tmp, "profile")
        query = urllib.parse.urlencode({"t": PAYLOAD, "n": UPLOAD_NAME})
        dom = dump_dom(site.url("/start.z?" + query))
        failures = []
        # The payloads' own text is in the DOM as text; a payload that ran
        # shows as an attribute of the html element.
        root_tag = re.search(r"<html[^>]*>", dom)
        if not root_tag or "data-pwned" in root_tag.group(0):
            failures.append("a payload ran: %s" % (root_tag.group(0) if root_tag else "no html element"))
        if 'data-script-ran="yes"' not in dom:
            failures.append("the show page's own script did not run")
        shown = re.search(r'<pre id="from-script">(.*?)</pre>', dom, re.S)
        values = html.unescape(shown.group(1)).split("\n") if shown else []
        expected = ([PAYLOAD, PAYLOAD, UPLOAD_NAME] + [PAYLOAD] * 3 + [UPLOAD_NAME_IN_HTML] +
                    [PAYLOAD, PAYLOAD, UPLOAD_NAME_IN_HTML])
        if values != expected:
            failures.append("values seen by the page's script:\n%r\nexpected:\n%r" % (values, expected))
        for failure in failures:
            print(failure)
        if failures:
            print(dom)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs the built interpreter as a CGI program under a real lighttpd.

The server listens on 127.0.0.1 on a free port and serves a temporary
document root. Every ".z" request is rewritten to /cgi-bin/zorvel (a link
to the built binary) with the page's path after it, so the interpreter gets
DOCUMENT_ROOT, PATH_INFO and PATH_TRANSLATED as from any web server's CGI
action. curl fetches a page, a HEAD, byte ranges of a file that a script
sends from disk, a download and a page that raises an error; status,
headers and body are compared. The server is stopped in every case.
Exits 77 (skipped) when lighttpd or curl is not installed.
"""
import argparse
import email.utils
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

FILE_SIZE = 1000
FILE_DATA = bytes((i * 7 + 3) % 256 for i in range(FILE_SIZE))

PAGES = {
    "page.z": "@main[]\n$response:x-greeting[hello there]\nHello,   world!\n",
    "file.z": "@main[]\n$response:body[$.file[data.bin]]\n",
    "download.z": "@main[]\n$response:download[$.file[data.bin] $.name[report.pdf]]\n",
    "error.z": "@main[]\nbefore\n^throw[test.failure;the source;the comment]\n",
}

CONFIG = """\
server.document-root = "{root}"
server.bind = "127.0.0.1"
server.port = {port}
server.modules = ("mod_rewrite", "mod_setenv", "mod_cgi")
server.errorlog = "{tmp}/lighttpd-error.log"
server.pid-file = "{tmp}/lighttpd.pid"
url.rewrite-once = ("^(/[^?]*\\.z)(\\?.*)?$" => "/cgi-bin/zorvel$1$2")
setenv.add-environment = ("CGI_ZORVEL_LOG" => "{tmp}/zorvel.log")
$HTTP["url"] =~ "^/cgi-bin/" {{ cgi.assign = ("/zorvel" => "") }}
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, server, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if server.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


class Response:
    def __init__(self, raw):
        head, _, self.body = raw.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        self.status = int(lines[0].split()[1])
        self.headers = {}
        self.header_names = []
        for line in lines[1:]:
            name, _, value = line.partition(":")
            self.header_names.append(name.strip())
            self.headers[name.strip().lower()] = value.strip()


def fetch(port, path, *options):
    raw = subprocess.run(["curl", "-s", "-S", "-i", "--max-time", "20", *options,
                          "http://127.0.0.1:%d%s" % (port, path)],
                         check=True, stdout=subprocess.PIPE).stdout
    return Response(raw)


class Checker:
    def __init__(self):
        self.failures = []

    def equal(self, what, got, expected):
        if got != expected:
            self.failures.append("%s: got %r, expected %r" % (what, got, expected))


def run_checks(port, root, tmp, check):
    page = fetch(port, "/page.z")
    check.equal("page status", page.status, 200)
    check.equal("page content-type", page.headers.get("content-type"), "text/html")
    check.equal("page header", page.headers.get("x-greeting"), "hello there")
    check.equal("page body", page.body, b"Hello, world!")
    check.equal("page content-length", page.headers.get("content-length"), str(len(page.body)))

    head = fetch(port, "/page.z", "-I")
    check.equal("head status", head.status, 200)
    check.equal("head content-length", head.headers.get("content-length"), str(len(page.body)))
    check.equal("head body", head.body, b"")

    modified = email.utils.formatdate(os.stat(os.path.join(root, "data.bin")).st_mtime, usegmt=True)
    whole = fetch(port, "/file.z")
    check.equal("file status", whole.status, 200)
    check.equal("file accept-ranges", whole.headers.get("accept-ranges"), "bytes")
    check.equal("file content-type", whole.headers.get("content-type"), "application/octet-stream")
    check.equal("file disposition", whole.headers.get("content-disposition"), "inline; filename=data.bin")
    check.equal("file last-modified", whole.headers.get("last-modified"), modified)
    check.equal("file body", whole.body, FILE_DATA)

    first = fetch(port, "/file.z", "-H", "Range: bytes=0-99")
    check.equal("range status", first.status, 206)
    check.equal("range content-range", first.headers.get("content-range"), "bytes 0-99/1000")
    check.equal("range content-length", first.headers.get("content-length"), "100")
    check.equal("range body", first.body, FILE_DATA[:100])

    last = fetch(port, "/file.z", "-H", "Range: bytes=-100")
    check.equal("suffix status", last.status, 206)
    check.equal("suffix content-range", last.headers.get("content-range"), "bytes 900-999/1000")
    check.equal("suffix body", last.body, FILE_DATA[900:])

    outside = fetch(port, "/file.z", "-H", "Range: bytes=2000-3000")
    check.equal("outside status", outside.status, 416)

    download = fetch(port, "/download.z")
    check.equal("download status", download.status, 200)
    check.equal("download disposition", download.headers.get("content-disposition"),
                "attachment; filename=report.pdf")
    check.equal("download body", download.body, FILE_DATA)

    error = fetch(port, "/error.z")
    script = os.path.join(root, "error.z")
    message = "/error.z: %s(3:2): 'the source' the comment [test.failure]" % script
    check.equal("error status", error.status, 200)
    check.equal("error content-type", error.headers.get("content-type"), "text/plain")
    check.equal("error body", error.body.decode("latin-1"), message)
    with open(os.path.join(tmp, "zorvel.log"), encoding="latin-1") as log:
        logged = log.read()
    check.equal("error logged", message in logged, True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorvel", required=True)
    args = parser.parse_args()
    lighttpd = shutil.which("lighttpd") or ("/usr/sbin/lighttpd" if os.path.exists("/usr/sbin/lighttpd") else None)
    if not lighttpd or not shutil.which("curl"):
        print("lighttpd or curl is not installed: skipped")
        return 77

    tmp = tempfile.mkdtemp(prefix="zorvel-lighttpd-")
    server = None
    try:
        root = os.path.join(tmp, "www")
        os.makedirs(os.path.join(root, "cgi-bin"))
        os.symlink(os.path.abspath(args.zorvel), os.path.join(root, "cgi-bin", "zorvel"))
        for name, text in PAGES.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        with open(os.path.join(root, "data.bin"), "wb") as f:
            f.write(FILE_DATA)
        os.utime(os.path.join(root, "data.bin"), (946684800, 946684800))

        for attempt in range(5):
            port = free_port()
            config = os.path.join(tmp, "lighttpd.conf")
            with open(config, "w") as f:
                f.write(CONFIG.format(root=root, port=port, tmp=tmp))
            server = subprocess.Popen([lighttpd, "-D", "-f", config], stdin=subprocess.DEVNULL)
            if wait_for_port(port, server):
                break
            server.kill()
            server.wait()
            server = None
        if not server:
            print("lighttpd did not start")
            with open(os.path.join(tmp, "lighttpd-error.log")) as log:
                print(log.read())
            return 1

        check = Checker()
        run_checks(port, root, tmp, check)
        for failure in check.failures:
            print(failure)
        return 1 if check.failures else 0
    finally:
        if server:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

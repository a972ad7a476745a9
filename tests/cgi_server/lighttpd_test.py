#!/usr/bin/env python3
"""Runs the built interpreter as a CGI program under a real lighttpd.

The server listens on 127.0.0.1 on a free port and serves a temporary
document root. Every ".z" request is rewritten to /cgi-bin/zorvel (a link
to the built binary) with the page's path after it, so the interpreter gets
DOCUMENT_ROOT, PATH_INFO and PATH_TRANSLATED as from any web server's CGI
action. curl fetches a page, a HEAD, byte ranges of a file that a script
sends from disk, a download, a page that raises an error, and multipart
uploads (fields, a binary file with NUL bytes sent back unchanged); status,
headers and body are compared. The server is stopped in every case.
Exits 77 (skipped) when lighttpd or curl is not installed.
"""
import argparse
import email.utils
import os
import shutil
import subprocess
import sys
import tempfile

from lighttpd_server import Lighttpd_site, lighttpd_program

FILE_SIZE = 1000
FILE_DATA = bytes((i * 7 + 3) % 256 for i in range(FILE_SIZE))

PAGES = {
    "page.z": "@main[]\n$response:x-greeting[hello there]\nHello,   world!\n",
    "file.z": "@main[]\n$response:body[$.file[data.bin]]\n",
    "download.z": "@main[]\n$response:download[$.file[data.bin] $.name[report.pdf]]\n",
    "error.z": "@main[]\nbefore\n^throw[test.failure;the source;the comment]\n",
    "upload.z": "@main[]\n$response:content-type[text/plain]\n"
                "title=$form:title|tags=^eval($form:tables.tag)|name=$form:up.name|size=$form:up.size|"
                "second=$form:files.up.1.name/$form:files.up.1.size|query=$form:q\n",
    "upload_back.z": "@main[]\n$response:download[$form:up]\n",
}

# An upload holding NUL bytes, CR LF pairs and text that looks like a boundary.
UPLOAD_DATA = (b"\x00\r\n--" + bytes(range(256)) + b"\r\n\r\n") * 2000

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

    upload_file = os.path.join(tmp, "upload.bin")
    with open(upload_file, "wb") as f:
        f.write(UPLOAD_DATA)
    empty_file = os.path.join(tmp, "empty.txt")
    open(empty_file, "wb").close()
    form = ["-F", "title=Hello <world>", "-F", "tag=one", "-F", "tag=two", "-F", "q=from body",
            "-F", "up=@%s;filename=c:\\dir\\photo.bin" % upload_file, "-F", "up=@%s" % empty_file]
    upload = fetch(port, "/upload.z?q=from%20query", *form)
    check.equal("upload status", upload.status, 200)
    check.equal("upload fields", upload.body.decode("latin-1"),
                "title=Hello &lt;world&gt;|tags=2|name=photo.bin|size=%d|second=empty.txt/0|query=from query"
                % len(UPLOAD_DATA))
    back = fetch(port, "/upload_back.z", "-F", "up=@%s;filename=back.bin" % upload_file)
    check.equal("upload sent back", back.body == UPLOAD_DATA, True)
    check.equal("upload sent back disposition", back.headers.get("content-disposition"),
                "attachment; filename=back.bin")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zorvel", required=True)
    args = parser.parse_args()
    if not lighttpd_program() or not shutil.which("curl"):
        print("lighttpd or curl is not installed: skipped")
        return 77
    pages = dict(PAGES)
    pages["data.bin"] = FILE_DATA
    with Lighttpd_site(args.zorvel, pages) as site:
        os.utime(os.path.join(site.root, "data.bin"), (946684800, 946684800))
        check = Checker()
        run_checks(site.port, site.root, site.tmp, check)
        for failure in check.failures:
            print(failure)
        return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())

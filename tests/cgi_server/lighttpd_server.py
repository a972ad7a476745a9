"""A lighttpd on 127.0.0.1 that runs the built interpreter as a CGI program.

Used by the CGI server tests: `Lighttpd_site(zorvel, pages)` makes a
temporary document root holding the pages (name -> text or bytes), links
/cgi-bin/zorvel to the binary, rewrites every ".z" request to it (so the
interpreter gets DOCUMENT_ROOT, PATH_INFO and PATH_TRANSLATED as from any web
server's CGI action), and starts lighttpd on a free port. As a context
manager it stops the server and removes the folder on every path.
"""
import os
import shutil
import socket
import subprocess
import tempfile
import time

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


def lighttpd_program():
    """The lighttpd binary, or None when it is not installed."""
    found = shutil.which("lighttpd")
    if found:
        return found
    return "/usr/sbin/lighttpd" if os.path.exists("/usr/sbin/lighttpd") else None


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


def stop_process(process):
    """Terminates a child process and waits for it; kills it when it lingers."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Lighttpd_site:
    def __init__(self, zorvel, pages):
        self.zorvel = os.path.abspath(zorvel)
        self.pages = pages
        self.tmp = None
        self.server = None
        self.port = None

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="zorvel-lighttpd-")
        try:
            self.root = os.path.join(self.tmp, "www")
            os.makedirs(os.path.join(self.root, "cgi-bin"))
            os.symlink(self.zorvel, os.path.join(self.root, "cgi-bin", "zorvel"))
            for name, content in self.pages.items():
                with open(os.path.join(self.root, name), "wb") as f:
                    f.write(content if isinstance(content, bytes) else content.encode())
            self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start(self):
        for _ in range(5):
            port = free_port()
            config = os.path.join(self.tmp, "lighttpd.conf")
            with open(config, "w") as f:
                f.write(CONFIG.format(root=self.root, port=port, tmp=self.tmp))
            server = subprocess.Popen([lighttpd_program(), "-D", "-f", config], stdin=subprocess.DEVNULL)
            if wait_for_port(port, server):
                self.server, self.port = server, port
                return
            stop_process(server)
        log = os.path.join(self.tmp, "lighttpd-error.log")
        text = open(log).read() if os.path.exists(log) else ""
        raise RuntimeError("lighttpd did not start\n" + text)

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def __exit__(self, *exception):
        stop_process(self.server)
        self.server = None
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

"""vellix serve for a test: started in a fresh HOME on a free port, its address read from its
output, and ended (SIGTERM, then SIGKILL) on every path. The vellix binary is $VELLIX."""
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import urllib.parse

VELLIX = os.environ.get("VELLIX", "vellix")
START_TIMEOUT = 30


class Home:
    """A fresh HOME with vellix's first run done: the note set MyNotes, code MYN."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="vellix-web-")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        self.env["HOME"] = self.path
        self.vellix("sets")

    def vellix(self, *args, stdin=None):
        done = subprocess.run([VELLIX, *args], env=self.env, input=stdin, capture_output=True,
                              text=True, timeout=120)
        if done.returncode != 0:
            raise AssertionError(f"vellix {' '.join(args)} failed ({done.returncode}): {done.stderr}")
        return done.stdout

    def import_notes(self, notes):
        """Saves (code, ref, text) notes through vellix import, sets made as needed."""
        lines = "".join(json.dumps({"code": c, "set": f"Set{c}", "ref": r, "text": t}) + "\n"
                        for c, r, t in notes)
        self.vellix("import", "--create-sets", "-", stdin=lines)

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Server:
    """vellix serve in home; address is the printed address with its token."""

    def __init__(self, home, extra_env=None, args=()):
        env = dict(home.env, **(extra_env or {}))
        self.process = subprocess.Popen([VELLIX, "serve", "--port", "0", *args], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        lines = queue.Queue()

        def read():
            for line in self.process.stdout:
                lines.put(line)
            lines.put("")  # the end: vellix serve ended

        threading.Thread(target=read, daemon=True).start()
        try:
            line = lines.get(timeout=START_TIMEOUT)
        except queue.Empty:
            self.stop()
            raise AssertionError(f"vellix serve printed no address within {START_TIMEOUT} s")
        if "http://" not in line:
            problem = self.stop()
            raise AssertionError(f"vellix serve printed {line!r}, not an address: {problem}")
        self.address = line[line.index("http://"):].strip()
        parts = urllib.parse.urlsplit(self.address)
        self.port = parts.port
        self.token = urllib.parse.parse_qs(parts.query)["token"][0]
        self.origin = f"http://127.0.0.1:{self.port}"

    def stop(self):
        """Ends the server; its standard error."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.stderr.read()

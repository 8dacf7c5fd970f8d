#!/usr/bin/env python3
"""Compile, list and open speed of Paginor's e-books against zip and unzip.

Run it after the build, from the top of the repository:

    python3 bench/speed_bench.py [--bin build/bin] [--runs 5] [--work DIR] [--only STEPS]

It makes its books in WORK (default $TMPDIR/paginor-bench, kept for the next run) from Python
3.11's HTML documentation (Debian's python3.11-doc; installed when missing and run as root):

    one    one page with what it loads: the documentation's index and its _static folder
    10mb   the documentation's first files in name order, up to 10 MB
    docs   the documentation, links resolved (about 1,060 files, 67 MB)
    330mb  five renamed copies of it side by side (about 5,300 files, 330 MB)
    20k    20,000 generated small pages in 40 folders

and prints medians over RUNS runs, each pair of programs run one after the other in turns:
  compile  `bindwork compile` against `zip -9 -r -q` on the same folder, enciphering off and on,
           and the size of the book's archive against the zip file; enciphered, against zip of
           the book's own enciphered pages (enciphered text compresses far less than plain text,
           so the plain folder's zip is no measure for it); and the same against one run of
           7-Zip's deflate at its highest setting, `7z a -tzip -mx=9` (Debian's p7zip-full;
           installed when missing and run as root);
  report   what the compile's report (the check of the book's links) adds to `bindwork compile`:
           the compile against the same with --no-link-check, and the problems it found;
  list     `BOOK --list` against `unzip -tq BOOK`;
  open     the time from starting a book to its start page's load event, each book against the
           one-page book and against webengine_probe (a plain Qt WebEngine program) showing the
           same start page from the corpus's files (under Xvfb when there is no display; once
           loaded, the start page asks this script's own HTTP server on 127.0.0.1 for a picture),
           and that the book leaves nothing in its temporary folder when it is ended right after;
  export   `BOOK --export-pdf OUT.pdf` (the start page to a PDF, without a window), each book
           against the one-page book and against `webengine_probe --export-pdf` on the same page;
and the peak memory (largest resident size) of each.
"""

import argparse
import http.server
import os
import random
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import threading
import time

DOCS = "/usr/share/doc/python3.11/html"
MB = 1 << 20
# Once the start page has loaded it asks for a picture, which the books let pages do without the
# reader (an address given to the desktop would wait for a click), as any browser would.
SIGNAL_PORT = 47613
SIGNAL_SCRIPT = (
    "<script>window.addEventListener('load', function () {"
    f" new Image().src = 'http://127.0.0.1:{SIGNAL_PORT}/first-page?' + Date.now(); }});"
    "</script>\n"
)
CORPORA = ["one", "10mb", "docs", "330mb", "20k"]
# Matched against the paths the pages land at, which begin with the corpus's folder: "/index.html"
# alone would pick the last of the documentation's many.
START_PAGES = {
    "one": "/index.html",
    "10mb": "10mb/index.html",
    "docs": "docs/index.html",
    "330mb": "part1/index.html",
    "20k": "/index.html",
}


def ensure_package(present, package):
    """Installs the Debian package when `present` (a path) is missing and this runs as root."""
    if os.path.exists(present):
        return
    if os.geteuid() != 0:
        sys.exit(f"{present} is missing: install Debian's {package} first.")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.call(["apt-get", "install", "-y", "-q", package], env=env) != 0:
        subprocess.check_call(["apt-get", "update", "-q"], env=env)
        subprocess.check_call(["apt-get", "install", "-y", "-q", package], env=env)


def add_signal(page):
    with open(page, "a", encoding="utf-8") as out:
        out.write(SIGNAL_SCRIPT)


def make_corpora(work):
    corpora = os.path.join(work, "corpora")
    # Named after what the corpora hold, so that corpora an older version made are made anew.
    done = os.path.join(corpora, f".complete-picture-signal-{SIGNAL_PORT}-20k-chapters-linked")
    if os.path.exists(done):
        return corpora
    shutil.rmtree(corpora, ignore_errors=True)
    os.makedirs(corpora)
    ensure_package(DOCS, "python3.11-doc")

    docs = os.path.join(corpora, "docs")
    shutil.copytree(DOCS, docs, symlinks=False)
    add_signal(os.path.join(docs, "index.html"))

    large = os.path.join(corpora, "330mb")
    for part in range(1, 6):
        shutil.copytree(docs, os.path.join(large, f"part{part}"))

    small = os.path.join(corpora, "10mb")
    total = 0
    for root, dirs, files in os.walk(docs):
        dirs.sort()
        for name in sorted(files):
            source = os.path.join(root, name)
            size = os.path.getsize(source)
            if total + size > 10 * MB:
                continue
            target = os.path.join(small, os.path.relpath(source, docs))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(source, target)
            total += size
    shutil.copyfile(os.path.join(docs, "index.html"), os.path.join(small, "index.html"))

    many = os.path.join(corpora, "20k")
    rng = random.Random(12)
    words = "lamp tower keeper sea night light ship rock wave storm harbour bell".split()
    for i in range(20000):
        folder = os.path.join(many, f"chapter{i // 500:02d}")
        os.makedirs(folder, exist_ok=True)
        paragraphs = "".join(
            "<p>" + " ".join(rng.choice(words) for _ in range(rng.randint(20, 80))) + "</p>\n"
            for _ in range(rng.randint(2, 12))
        )
        # The next page may open the next chapter's folder; the last leads back to the start.
        following = f"page{i + 1:05d}.html"
        if i + 1 == 20000:
            following = "../index.html"
        elif (i + 1) // 500 != i // 500:
            following = f"../chapter{(i + 1) // 500:02d}/{following}"
        with open(os.path.join(folder, f"page{i:05d}.html"), "w", encoding="utf-8") as out:
            out.write(
                f"<html><head><title>Page {i}</title></head><body><h1>Page {i}</h1>\n"
                f'{paragraphs}<a href="{following}">next</a></body></html>\n'
            )
    with open(os.path.join(many, "index.html"), "w", encoding="utf-8") as out:
        out.write('<html><body><a href="chapter00/page00000.html">Begin</a></body></html>\n')
    add_signal(os.path.join(many, "index.html"))

    # The same start page as the large books', so that the opening compares book sizes alone.
    one = os.path.join(corpora, "one")
    os.makedirs(one)
    shutil.copyfile(os.path.join(docs, "index.html"), os.path.join(one, "index.html"))
    shutil.copytree(os.path.join(docs, "_static"), os.path.join(one, "_static"))

    open(done, "w").close()
    return corpora


def folder_size(folder):
    count = total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            count += 1
            total += os.path.getsize(os.path.join(root, name))
    return count, total


def run(command, env=None, cwd=None, stdout=subprocess.DEVNULL):
    """Runs the command to its end; returns its wall time, peak resident size in MB, exit code
    and processor time (user and system) in seconds.

    The kernel carries a process's peak across exec, so a child's counts this script's own size
    when it was started: the script holds no archive's entry list, which keeps it far below the
    programs it measures."""
    start = time.monotonic()
    # Not a pipe: nobody reads it, and a long report would fill it and stop the program.
    process = subprocess.Popen(command, env=env, cwd=cwd, stdout=stdout, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return (seconds, usage.ru_maxrss / 1024.0, process.returncode,
            usage.ru_utime + usage.ru_stime)


def interleaved(runs, a, b):
    """Runs a and b in turns (b first every other time); returns both lists of results."""
    first, second = [], []
    for i in range(runs):
        if i % 2 == 0:
            first.append(a())
            second.append(b())
        else:
            second.append(b())
            first.append(a())
    return first, second


def median(results, index=0):
    return statistics.median(r[index] for r in results)


class Bench:
    def __init__(self, args):
        self.bin = os.path.abspath(args.bin)
        self.runs = args.runs
        self.work = os.path.abspath(args.work)
        self.env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        for name in ("config", "tmp", "runtime", "out"):
            os.makedirs(os.path.join(self.work, name), exist_ok=True)
        os.chmod(os.path.join(self.work, "runtime"), 0o700)
        self.env.update(
            XDG_CONFIG_HOME=os.path.join(self.work, "config"),
            XDG_RUNTIME_DIR=os.path.join(self.work, "runtime"),
            TMPDIR=os.path.join(self.work, "tmp"),
        )
        self.corpora = make_corpora(self.work)

    def book(self, corpus):
        return os.path.join(self.work, "out", corpus, "book.exe")

    def compile(self, corpus, encrypt, extra=(), stderr_file=None):
        out = os.path.dirname(self.book(corpus))
        os.makedirs(out, exist_ok=True)
        command = [
            os.path.join(self.bin, "bindwork"), "compile", "--recurse", "--yes",
            "--source", os.path.join(self.corpora, corpus),
            "--target", self.book(corpus),
            "--start", START_PAGES[corpus],
            "--encrypt" if encrypt else "--no-encrypt",
        ] + list(extra)
        if stderr_file:
            with open(stderr_file, "w") as err:
                subprocess.check_call(command, env=self.env, stdout=subprocess.DEVNULL,
                                      stderr=err)
            return None
        result = run(command, env=self.env)
        if result[2] != 0:
            sys.exit(f"bindwork compile failed on {corpus}")
        return result

    def zip(self, corpus):
        target = os.path.join(self.work, "out", corpus + ".zip")
        if os.path.exists(target):
            os.unlink(target)  # zip would update it instead
        return run(["zip", "-9", "-r", "-q", target, "."], cwd=os.path.join(self.corpora, corpus))

    def seven_zip(self, folder, name):
        """7-Zip's deflate at its highest setting into a ZIP file, once: it takes many times
        zip's time. Its time and the file's size."""
        target = os.path.join(self.work, "out", name + ".7z.zip")
        if os.path.exists(target):
            os.unlink(target)  # 7z would update it instead
        result = run(["7z", "a", "-tzip", "-mx=9", "-bd", "-bso0", "-bsp0", target, "."],
                     cwd=folder)
        if result[2] != 0:
            sys.exit(f"7z failed on {folder}")
        return result[0], os.path.getsize(target)

    def enciphered_pages(self, corpus):
        """The enciphered book's archive unpacked: the bytes it holds, for zip and 7z to pack."""
        folder = os.path.join(self.work, "out", corpus + "-enciphered")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        # unzip warns (exit 1) of the program in front of the archive.
        if run(["unzip", "-q", "-o", self.book(corpus), "-d", folder])[2] not in (0, 1):
            sys.exit(f"unzip could not unpack {self.book(corpus)}")
        return folder

    def archive_size(self, corpus):
        """From the archive's end record (the book's archive has no comment): the central
        directory's offset and size, counted from the archive's start, and the record itself."""
        book = self.book(corpus)
        with open(book, "rb") as data:
            data.seek(-22, os.SEEK_END)
            end = data.read(22)
        if end[:4] != b"PK\x05\x06":
            sys.exit(f"{book} ends in no ZIP end record")
        directory_size, directory_offset = struct.unpack("<II", end[12:20])
        return directory_offset + directory_size + len(end)

    def compile_step(self, corpora):
        print("\n== compile: bindwork compile against zip -9 -r -q (medians of %d) and against "
              "7z a -tzip -mx=9 (one run)" % self.runs)
        print("(cpu: the processor time of both, user and system, whatever else the machine runs;")
        print(" times against zip and 7z on the source folder; enciphered, the sizes are against")
        print(" zip and 7z of the book's own enciphered pages, the bytes its archive holds)")
        print(f"{'corpus':8} {'files':>6} {'MB':>6} | {'enc':3} {'compile s':>9} {'zip s':>7} "
              f"{'ratio':>6} {'cpu':>5} | {'peak MB':>7} | {'archive MB':>10} {'zip MB':>7} "
              f"{'ratio':>6} | {'7z s':>6} {'ratio':>6} {'7z MB':>7} {'ratio':>6}")
        for corpus in corpora:
            source = os.path.join(self.corpora, corpus)
            files, size = folder_size(source)
            seven_seconds, seven_plain = self.seven_zip(source, corpus)
            # Enciphering off last: that book is the one list and open read.
            for encrypt in (True, False):
                ours, theirs = interleaved(
                    self.runs, lambda: self.compile(corpus, encrypt), lambda: self.zip(corpus))
                archive = self.archive_size(corpus)
                zipped = os.path.getsize(os.path.join(self.work, "out", corpus + ".zip"))
                seven = seven_plain
                if encrypt:
                    pages = self.enciphered_pages(corpus)
                    zip_name = os.path.join(self.work, "out", corpus + "-enciphered.zip")
                    if os.path.exists(zip_name):
                        os.unlink(zip_name)
                    run(["zip", "-9", "-r", "-q", zip_name, "."], cwd=pages)
                    zipped = os.path.getsize(zip_name)
                    seven = self.seven_zip(pages, corpus + "-enciphered")[1]
                    shutil.rmtree(pages)
                print(f"{corpus:8} {files:6d} {size / MB:6.1f} | {'on' if encrypt else 'off':3} "
                      f"{median(ours):9.2f} {median(theirs):7.2f} "
                      f"{median(ours) / median(theirs):6.2f} "
                      f"{median(ours, 3) / median(theirs, 3):5.2f} | {median(ours, 1):7.1f} | "
                      f"{archive / MB:10.2f} {zipped / MB:7.2f} {archive / zipped:6.3f} | "
                      f"{seven_seconds:6.1f} {median(ours) / seven_seconds:6.3f} "
                      f"{seven / MB:7.2f} {archive / seven:6.3f}", flush=True)

    def report_step(self, corpora):
        print("\n== report: bindwork compile against the same with --no-link-check "
              "(medians of %d)" % self.runs)
        print(f"{'corpus':8} {'with s':>7} {'without s':>9} {'adds':>6} | {'with cpu':>8} "
              f"{'without':>7} {'adds':>6} | problems found")
        for corpus in corpora:
            ours, theirs = interleaved(
                self.runs, lambda: self.compile(corpus, False),
                lambda: self.compile(corpus, False, ["--no-link-check"]))
            log = os.path.join(self.work, "out", corpus + "-report.txt")
            self.compile(corpus, False, stderr_file=log)
            kinds = {}
            with open(log, encoding="utf-8", errors="replace") as lines:
                for line in lines:
                    parts = line.split(": ")
                    if len(parts) >= 3 and not line.startswith("["):
                        kinds[parts[1]] = kinds.get(parts[1], 0) + 1
            found = ", ".join(f"{n} {k}" for k, n in sorted(kinds.items())) or "none"
            print(f"{corpus:8} {median(ours):7.2f} {median(theirs):9.2f} "
                  f"{median(ours) / median(theirs) - 1:6.1%} | {median(ours, 3):8.2f} "
                  f"{median(theirs, 3):7.2f} {median(ours, 3) / median(theirs, 3) - 1:6.1%} | "
                  f"{found}", flush=True)

    def list_step(self, corpora):
        print("\n== list: BOOK --list against unzip -tq BOOK (medians of %d)" % self.runs)
        print(f"{'corpus':8} {'list s':>8} {'unzip s':>8} {'ratio':>6} | {'peak MB':>7}")
        for corpus in corpora:
            book = self.book(corpus)
            ours, theirs = interleaved(
                self.runs,
                lambda: run([book, "--list"], env=self.env),
                lambda: run(["unzip", "-tq", book], env=self.env))
            if any(r[2] != 0 for r in ours):
                print(f"{corpus}: {book} --list reports damage")
            print(f"{corpus:8} {median(ours):8.3f} {median(theirs):8.3f} "
                  f"{median(ours) / median(theirs):6.2f} | {median(ours, 1):7.1f}", flush=True)

    def start_page(self, corpus):
        """The start page in the corpus's folder: the book's start page, unpacked."""
        folder = os.path.join(self.corpora, corpus)
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in files:
                path = os.path.join(root, name)
                if path.endswith(START_PAGES[corpus]):
                    return path
        sys.exit(f"{corpus}: no start page in {folder}")

    def open_book(self, corpus, display_env, probe=False):
        """Starts the book, waits for its start page's load, ends it; the time to the page."""
        tmp = display_env["TMPDIR"]
        self.first_page.clear()
        start = time.monotonic()
        command = ([os.path.join(self.bin, "webengine_probe"), self.start_page(corpus)] if probe
                   else [self.book(corpus)])
        process = subprocess.Popen(command, env=display_env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = None
        while time.monotonic() - start < 120 and process.poll() is None:
            if self.first_page.wait(0.05):
                seconds = self.first_page.at - start
                break
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        _, _, usage = os.wait4(process.pid, 0)
        left = sum(len(files) for _, _, files in os.walk(tmp))
        if seconds is None:
            sys.exit(f"{corpus}: the start page never loaded")
        return seconds, usage.ru_maxrss / 1024.0, left

    def open_env(self):
        env = dict(self.env, QTWEBENGINE_DISABLE_SANDBOX="1",
                   TMPDIR=os.path.join(self.work, "viewtmp"))
        os.makedirs(env["TMPDIR"], exist_ok=True)
        return env

    def open_step(self, corpora):
        self.first_page = FirstPageSignal()
        env = self.open_env()
        env["DISPLAY"] = os.environ["DISPLAY"]
        print("\n== open: start to the start page's load event, against the one-page book and "
              "against webengine_probe on the same page (medians of %d)" % self.runs)
        self.against_one_and_probe(self.open_book, corpora, env, "first s")

    def export_pdf(self, corpus, env, probe=False):
        """Writes the start page to a PDF; the time and peak memory, and the files left."""
        target = os.path.join(self.work, "out", corpus + ("-probe" if probe else "") + ".pdf")
        if os.path.exists(target):
            os.unlink(target)
        command = ([os.path.join(self.bin, "webengine_probe"), "--export-pdf", target,
                    self.start_page(corpus)] if probe
                   else [self.book(corpus), "--export-pdf", target])
        result = run(command, env=env)
        if result[2] != 0 or not os.path.getsize(target):
            sys.exit(f"{corpus}: {' '.join(command)} wrote no PDF")
        left = sum(len(files) for _, _, files in os.walk(env["TMPDIR"]))
        return result[0], result[1], left

    def export_step(self, corpora):
        env = self.open_env()
        print("\n== export: BOOK --export-pdf against the one-page book and against "
              "webengine_probe --export-pdf on the same page (medians of %d)" % self.runs)
        self.against_one_and_probe(self.export_pdf, corpora, env, "export s")

    def against_one_and_probe(self, measure, corpora, env, heading):
        """Prints `measure` (corpus, env, probe) of each book against the one-page book's and the
        probe's on the same page, the three run in turns."""
        print(f"{'corpus':8} {heading:>8} {'one s':>8} {'ratio':>6} {'probe s':>8} {'ratio':>6} | "
              f"{'peak MB':>7} {'probe MB':>8} | {'files left':>10}")
        measure("one", env)  # warms Chromium's files
        measure("one", env, probe=True)
        for corpus in corpora:
            programs = [lambda: measure(corpus, env), lambda: measure(corpus, env, probe=True)]
            if corpus != "one":
                programs.append(lambda: measure("one", env))
            ours, probe, *one = rotated(self.runs, *programs)
            one = one[0] if one else ours
            left = max(r[2] for r in ours + one)
            print(f"{corpus:8} {median(ours):8.3f} {median(one):8.3f} "
                  f"{median(ours) / median(one):6.2f} {median(probe):8.3f} "
                  f"{median(ours) / median(probe):6.2f} | {median(ours, 1):7.1f} "
                  f"{median(probe, 1):8.1f} | {left:10d}", flush=True)

class FirstPageSignal(threading.Event):
    """Set, with the time in `at`, when a start page asks the server for its picture."""

    def __init__(self):
        super().__init__()
        self.at = None
        signal_ = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if not signal_.is_set():
                    signal_.at = time.monotonic()
                    signal_.set()
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", SIGNAL_PORT), Handler)
        except OSError as error:
            sys.exit(f"Cannot listen on 127.0.0.1:{SIGNAL_PORT} for the start pages: {error}")
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()


def rotated(runs, *programs):
    """Runs the programs in turns, each run beginning with the next one; a list of results each."""
    results = [[] for _ in programs]
    for i in range(runs):
        for k in range(len(programs)):
            which = (i + k) % len(programs)
            results[which].append(programs[which]())
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default=os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                       "paginor-bench"))
    parser.add_argument("--only", default="compile,report,list,open,export",
                        help="steps to run, from compile, report, list, open, export")
    parser.add_argument("--corpora", default=",".join(CORPORA),
                        help="corpora to run, from " + ", ".join(CORPORA))
    args = parser.parse_args()
    steps = args.only.split(",")
    corpora = args.corpora.split(",")
    if "open" in steps and not os.environ.get("DISPLAY"):
        if shutil.which("xvfb-run") is None:
            sys.exit("There is no display and no xvfb-run: install xvfb or leave out open.")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x900x24",
                               sys.executable] + sys.argv)

    if "compile" in steps:
        ensure_package("/usr/bin/7z", "p7zip-full")
    bench = Bench(args)
    print(f"Paginor speed, {os.cpu_count()} cores, {args.runs} runs, books in {bench.work}")
    if "compile" in steps:
        bench.compile_step(corpora)
    if "report" in steps:
        bench.report_step(corpora)
    # A book made by an older build carries an older viewer: it would be measured, not this one.
    built = max(os.path.getmtime(os.path.join(bench.bin, program))
                for program in ("bindwork", "browser"))
    for corpus in set(corpora + (["one"] if {"open", "export"} & set(steps) else [])):
        if not os.path.exists(bench.book(corpus)) or os.path.getmtime(bench.book(corpus)) < built:
            bench.compile(corpus, False)
    if "list" in steps:
        bench.list_step(corpora)
    if "open" in steps:
        bench.open_step(corpora)
    if "export" in steps:
        bench.export_step(corpora)


if __name__ == "__main__":
    main()

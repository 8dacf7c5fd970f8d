#!/usr/bin/env python3
"""What a portable e-book costs against an ordinary one: its size, and the time from starting it
to its start page written by --export-pdf, on its first start (an empty cache: the runtime is
unpacked) and on later starts.

Run it after the build and `cmake --build build --target portable-runtime`, from the top of the
repository:

    python3 bench/portable_bench.py [--bin build/bin] [--runs 5] [--book examples/sample-book]

The books and the caches live in a scratch folder that is removed at the end. Each row runs its
two books one after the other in turns and prints the medians.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MB = 1000 * 1000


def timed(command, env):
    start = time.monotonic()
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--book", default="examples/sample-book")
    args = parser.parse_args()
    bindwork = os.path.abspath(os.path.join(args.bin, "bindwork"))
    work = tempfile.mkdtemp(prefix="paginor-portable-bench-")
    try:
        for name in ("config", "cache", "tmp"):
            os.makedirs(os.path.join(work, name))
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_CACHE_HOME=os.path.join(work, "cache"), TMPDIR=os.path.join(work, "tmp"),
                   QT_QPA_PLATFORM="offscreen", QTWEBENGINE_DISABLE_SANDBOX="1")
        books = {}
        for kind in ("ordinary", "portable"):
            books[kind] = os.path.join(work, kind)
            subprocess.run([bindwork, "compile", "--source", os.path.abspath(args.book),
                            "--target", books[kind], "--start", "index.html", "--no-encrypt",
                            "--no-password"] + (["--portable"] if kind == "portable" else []),
                           env=env, check=True, stderr=subprocess.DEVNULL)
        sizes = {kind: os.path.getsize(book) for kind, book in books.items()}
        print(f"Portable e-books, {os.cpu_count()} cores, {args.runs} runs, book {args.book}")
        print(f"size: ordinary {sizes['ordinary'] / MB:.1f} MB, portable "
              f"{sizes['portable'] / MB:.1f} MB ({sizes['portable'] / 2**20:.1f} MiB)")

        pdf = os.path.join(work, "start.pdf")
        cache = env["XDG_CACHE_HOME"]

        def ordinary():
            return timed([books["ordinary"], "--export-pdf", pdf], env)

        def first():
            shutil.rmtree(cache)
            os.makedirs(cache)
            return timed([books["portable"], "--export-pdf", pdf], env)

        def later():
            return timed([books["portable"], "--export-pdf", pdf], env)

        print(f"\n{'start':24} {'portable s':>10} {'ordinary s':>10} {'ratio':>6}")
        ordinary()  # warms the system's libraries
        for label, portable in (("first (empty cache)", first), ("later", later)):
            ours, theirs = [], []
            for _ in range(args.runs):
                ours.append(portable())
                theirs.append(ordinary())
            a, b = statistics.median(ours), statistics.median(theirs)
            print(f"{label:24} {a:10.2f} {b:10.2f} {a / b:6.2f}", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

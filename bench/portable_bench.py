#!/usr/bin/env python3
"""What a portable e-book costs against an ordinary one: its size against the 75 MB goal (with its
MIDI music, and without, when it carries the runtime without fluidsynth), the time
from starting it to its start page written by --export-pdf, on its first start (an empty cache:
the runtime is unpacked) and on later starts, and the cache's size after books with three
different runtimes have run (the cache keeps the two most recently used).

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
GOAL_MB = 75
MIDI_PATTERNS = ("*.mid", "*.midi", "*.rmi", "*.kar", "*.MID", "*.MIDI", "*.RMI", "*.KAR")


def timed(command, env):
    start = time.monotonic()
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(root, name)) for root, _, names in os.walk(folder)
               for name in names if not os.path.islink(os.path.join(root, name)))


def cache_after_three_runtimes(args, bindwork, work, env, pdf, source):
    """Three runtimes that differ in one file, packed fast from the build's gathered tree (the
    runtime without fluidsynth), each beside a copy of bindwork; a book of each, from `source`
    without MIDI music, is started in turn."""
    tree = os.path.join(os.path.dirname(os.path.abspath(args.bin)), "portable-runtime-tree")
    pack = os.path.join(os.path.abspath(args.bin), "pack_runtime")
    if not os.path.isdir(tree):
        print(f"\ncache after three runtimes: skipped, no gathered runtime in {tree}")
        return
    shutil.rmtree(env["XDG_CACHE_HOME"])
    os.makedirs(env["XDG_CACHE_HOME"])
    marker = os.path.join(tree, "share", "bench-variant")
    try:
        for variant in range(3):
            with open(marker, "w") as out:
                out.write(f"variant {variant}\n")
            folder = os.path.join(work, f"variant{variant}")
            os.makedirs(folder)
            os.link(bindwork, os.path.join(folder, "bindwork"))
            subprocess.run([pack, tree, os.path.join(folder, "portable-runtime"), "1"], check=True)
            book = os.path.join(folder, "book")
            subprocess.run([os.path.join(folder, "bindwork"), "compile", "--portable", "--source",
                            source, "--target", book, "--start", "index.html",
                            "--no-encrypt", "--no-password"], env=env, check=True,
                           stderr=subprocess.DEVNULL)
            timed([book, "--export-pdf", pdf], env)
    finally:
        os.remove(marker)
    cache = os.path.join(env["XDG_CACHE_HOME"], "paginor")
    runtimes = [name for name in os.listdir(cache) if os.path.isdir(os.path.join(cache, name))]
    print(f"\ncache after three runtimes: {len(runtimes)} runtime folders, "
          f"{folder_bytes(cache) / MB:.0f} MB")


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
        # The same book without its MIDI music carries the runtime without fluidsynth.
        quiet = os.path.join(work, "without-midi")
        shutil.copytree(os.path.abspath(args.book), quiet,
                        ignore=shutil.ignore_patterns(*MIDI_PATTERNS))
        books = {}
        for kind, source in (("ordinary", args.book), ("portable", args.book),
                             ("portable without MIDI", quiet)):
            books[kind] = os.path.join(work, kind.replace(" ", "-"))
            subprocess.run([bindwork, "compile", "--source", os.path.abspath(source),
                            "--target", books[kind], "--start", "index.html", "--no-encrypt",
                            "--no-password"] + (["--portable"] if kind != "ordinary" else []),
                           env=env, check=True, stderr=subprocess.DEVNULL)
        sizes = {kind: os.path.getsize(book) for kind, book in books.items()}
        print(f"Portable e-books, {os.cpu_count()} cores, {args.runs} runs, book {args.book}, "
              f"load average {os.getloadavg()[0]:.2f}")
        print(f"size: ordinary {sizes['ordinary'] / MB:.1f} MB, goal {GOAL_MB} MB")
        for kind in ("portable", "portable without MIDI"):
            print(f"  {kind:22} {sizes[kind] / MB:5.1f} MB ({sizes[kind] / 2**20:.1f} MiB): "
                  f"{'met' if sizes[kind] < GOAL_MB * MB else 'missed'}")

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
        cache_after_three_runtimes(args, bindwork, work, env, pdf, quiet)
        print(f"load average at the end {os.getloadavg()[0]:.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The figures of the README, each against a floor program built with the same toolchain and run
in the same prepared Wine prefix, in one run:
  - size of the stripped Velmora.exe (64-bit and 32-bit) against floor.exe;
  - time from process start to the main window being visible, median of N starts;
  - Ctrl+L to the lock window visible and Enter (the right password) to it gone, median of N
    rounds, against floor_lock.exe, which does the same in the message that brings the key;
  - while locked: CPU seconds against floor_lock.exe's lock window (the two timers), and peak
    memory against floor_timers.exe (and floor_look.exe, which shows what Velmora's look costs).
Prints a plain table (and the raw samples). See bench/README.md for the method.

Settings: VELMORA_WIN64_BIN (build/win64/bin), VELMORA_WIN32_BIN (build/win32-i686/bin),
VELMORA_BENCH_ROOT (build/bench), VELMORA_BENCH_HEADSTART (2 s, the least head start of the
driver), VELMORA_BENCH_DISPLAY (use that X display).
"""
from __future__ import annotations

import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from figures import FLOOR, Row, measure_keys, measure_locked, measure_sizes, measure_startup  # noqa: E402
from session import REPO, BenchError, Session, note, use_harness_environment  # noqa: E402


def positive(text: str) -> int:
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"not a positive whole number: {text!r}")
    return int(text)


def parse_options() -> argparse.Namespace:
    parser = argparse.ArgumentParser(prog="bench/run.py", description="Velmora's figures against floor programs.")
    parser.add_argument("--starts", type=positive, default=11, metavar="N", help="counted starts of each program")
    parser.add_argument("--rounds", type=positive, default=11, metavar="N", help="counted lock rounds of each")
    parser.add_argument("--locked-seconds", type=positive, default=30, metavar="S",
                        help="time each program is measured locked")
    parser.add_argument("--skip-keys", action="store_true", help="leave out lock and unlock")
    parser.add_argument("--skip-locked", action="store_true", help="leave out CPU and memory while locked")
    parser.add_argument("--two-monitors", action="store_true",
                        help="Velmora full screen (全屏) on two monitors, without Wine's virtual desktop: "
                             "its lock covers the second monitor")
    return parser.parse_args()


def format_value(value: object, decimals: int) -> str:
    if value is None:
        return "-"
    if isinstance(value, tuple):
        return "-".join(format_value(part, decimals) for part in value)
    if isinstance(value, int):
        return str(value)
    return f"{value:.{decimals}f}"


def print_table(rows: list[Row]) -> None:
    line = "{:<52} {:>12} {:>12} {:>9}  {}"
    print(line.format("figure", "Velmora", "floor", "ratio", "floor program"))
    print(line.format("-" * 52, "-" * 12, "-" * 12, "-" * 9, "-" * 13))
    for row in rows:
        numbers = all(isinstance(value, (int, float)) for value in (row.velmora, row.floor))
        ratio = f"{row.velmora / row.floor:.2f}" if numbers and row.floor > 0 else "-"
        print(line.format(row.figure, format_value(row.velmora, row.decimals), format_value(row.floor, row.decimals),
                          ratio, row.floor_program))


def load_average() -> str:
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def cpu_model() -> str:
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            return line.split(": ", 1)[1]
    return "unknown CPU"


def setting(name: str, default: Path) -> Path:
    return Path(os.environ.get(name) or default)


def main() -> int:
    options = parse_options()
    win64_bin = setting("VELMORA_WIN64_BIN", REPO / "build" / "win64" / "bin")
    win32_bin = setting("VELMORA_WIN32_BIN", REPO / "build" / "win32-i686" / "bin")
    root = setting("VELMORA_BENCH_ROOT", REPO / "build" / "bench").resolve()
    least_headstart = float(os.environ.get("VELMORA_BENCH_HEADSTART") or 2)
    display = os.environ.get("VELMORA_BENCH_DISPLAY", "")
    builds = {"x86_64": ("x86_64-w64-mingw32", win64_bin), "i686": ("i686-w64-mingw32", win32_bin)}

    for triple, _ in builds.values():
        if not shutil.which(f"{triple}-strip"):
            raise BenchError(f"'{triple}-strip' is not installed")
    for needed in (*(bin / "Velmora.exe" for _, bin in builds.values()),
                   *(bin / "bench" / FLOOR.name for _, bin in builds.values()),
                   win64_bin / "e2e" / "vdrive.exe"):
        if not needed.is_file():
            raise BenchError(f"no {needed} (build first: cmake -S . -B build -G Ninja && cmake --build build)")
    root.mkdir(parents=True, exist_ok=True)
    (root / "programs.log").write_text("")

    sizes = measure_sizes(builds, root / "stripped")
    velmora_exe = use_harness_environment()
    load_before = load_average()
    note(f"Wine session in {root / 'prefix'}")
    with Session(root, win64_bin, win64_bin / "bench", velmora_exe, least_headstart, display,
                 options.two_monitors) as session:
        startup = measure_startup(session, options.starts)
        keys = None if options.skip_keys else measure_keys(session, options.rounds)
        locked = None if options.skip_locked else measure_locked(session, options.locked_seconds)
    if "Unhandled " in (root / "programs.log").read_text(errors="replace"):
        raise BenchError(f"a program crashed during the run; see {root / 'programs.log'}")

    measured = [figures for figures in (sizes, startup, keys, locked) if figures]
    wine = subprocess.run(["wine", "--version"], stdout=subprocess.PIPE, text=True, check=False).stdout.strip()
    digest = hashlib.sha256((win64_bin / "Velmora.exe").read_bytes()).hexdigest()[:12]
    print(f"Velmora bench, {time.strftime('%Y-%m-%d %H:%M %Z')}")
    print(f"machine: {os.cpu_count()} CPUs, {cpu_model()}; "
          f"load average {load_before} at start, {load_average()} at end")
    if options.two_monitors:
        print("two monitors (800x600 and 1024x768), no virtual desktop; Velmora full screen (全屏), "
              "its lock covering the second monitor")
    print(f"{wine}; Velmora.exe x86_64 sha256 {digest}; "
          f"one driver run {session.driver_run:.2f} s, head start {session.headstart:.2f} s")
    print()
    print_table([row for figures in measured for row in figures.rows()])
    print()
    for figures in measured:
        for line in getattr(figures, "samples", list)():
            print(line)
    return 0


def stop_on_signal(number: int, _frame) -> None:
    raise SystemExit(128 + number)  # leaves the session by its way out: the prefix and display go


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    try:
        sys.exit(main())
    except BenchError as error:
        note(str(error))
        sys.exit(1)
    except KeyboardInterrupt:
        sys.exit(130)

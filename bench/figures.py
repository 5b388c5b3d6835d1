"""The measures: each runs its programs in the session and returns its figures, which give the
table's rows. The method is in bench/README.md."""
from __future__ import annotations

import ntpath
import re
import statistics
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path

from session import (CLOCK_TICKS, FLOOR_DIR_WIN, REPO, BenchError, Program, Session, cpu_ticks, note,
                     peak_memory_mib)

PASSWORD = "408317"  # the initial password of a fresh stop.sys


def _velmora_title() -> str:
    caption = re.search(r'kVersionCaption\[\] = "([^"]+)"', (REPO / "src" / "version.h").read_text())
    if not caption:
        raise BenchError("no kVersionCaption in src/version.h")
    return caption.group(1)


VELMORA_TITLE = _velmora_title()  # the main window's title, and the lock window's


@dataclass(frozen=True)
class Launch:
    """A program the bench starts: its Windows path and the title of its main window."""
    exe: str
    title: str

    @property
    def name(self) -> str:
        return ntpath.basename(self.exe)


def velmora(session: Session) -> Launch:
    return Launch(session.velmora_exe, VELMORA_TITLE)


FLOOR = Launch(f"{FLOOR_DIR_WIN}\\floor.exe", "Velmora bench floor")
FLOOR_TIMERS = Launch(f"{FLOOR_DIR_WIN}\\floor_timers.exe", "Velmora bench floor (timers)")
FLOOR_LOCK = Launch(f"{FLOOR_DIR_WIN}\\floor_lock.exe", "Velmora bench floor (lock)")
FLOOR_LOOK = Launch(f"{FLOOR_DIR_WIN}\\floor_look.exe", "Velmora bench floor (look)")


@dataclass
class Row:
    """One line of the table. A value is a number, a (fastest, slowest) pair, or None (no such
    figure); the ratio is worked out where both are numbers."""
    figure: str
    velmora: object
    floor: object
    floor_program: str
    decimals: int = 0


def timing_rows(what: str, velmora: list[int], floor: list[int], floor_program: str) -> list[Row]:
    """The median and the spread of two lists of milliseconds."""
    return [Row(f"{what}, median of {len(velmora)} (ms)", statistics.median(velmora), statistics.median(floor),
                floor_program, 1),
            Row(f"{what}, fastest-slowest (ms)", (min(velmora), max(velmora)), (min(floor), max(floor)),
                floor_program)]


def _ms(started: float, ended: float) -> int:
    return round((ended - started) * 1000)


# ---- exe size -------------------------------------------------------------------------------------


@dataclass
class Sizes:
    """Bytes of stripped copies, by architecture."""
    velmora: dict[str, int]
    floor: dict[str, int]

    def rows(self) -> list[Row]:
        return [Row(f"exe size, stripped, {arch} (bytes)", self.velmora[arch], self.floor[arch], FLOOR.name)
                for arch in self.velmora]


def stripped_size(triple: str, exe: Path, copies: Path) -> int:
    """Size of a copy passed through strip (the build strips already; this makes sure of it)."""
    copy = copies / f"{triple}-{exe.name}"
    copies.mkdir(parents=True, exist_ok=True)
    if subprocess.run([f"{triple}-strip", "-o", copy, exe], check=False).returncode:
        raise BenchError(f"cannot strip a copy of {exe}")
    return copy.stat().st_size


def measure_sizes(builds: dict[str, tuple[str, Path]], copies: Path) -> Sizes:
    """builds: architecture -> (MinGW triple, bin folder with Velmora.exe and bench/floor.exe)."""
    return Sizes({arch: stripped_size(triple, bin / "Velmora.exe", copies) for arch, (triple, bin) in builds.items()},
                 {arch: stripped_size(triple, bin / "bench" / FLOOR.name, copies)
                  for arch, (triple, bin) in builds.items()})


# ---- start-up -------------------------------------------------------------------------------------


@dataclass
class Started:
    program: Program
    window: str  # the handle the driver printed
    ms: int


def _head_start(session: Session, waiter: subprocess.Popen, failure: str) -> None:
    """The waiting driver must be polling before the clock starts."""
    time.sleep(session.headstart)
    if waiter.poll() is not None:
        raise BenchError(failure)


def start_to_visible(session: Session, launch: Launch) -> Started:
    """Starts the program and times its start to its main window being visible. The
    driver is started first and given a head start, so that it is already polling (every 20 ms)
    when the program starts; the clock stops when the driver's line arrives, which it writes
    unbuffered before it ends."""
    with session.waiting("wait-window", launch.title, "--timeout", "60") as waiter:
        _head_start(session, waiter,
                    f"the driver ended before {launch.exe} started (is a '{launch.title}' window open?)")
        started = time.perf_counter()
        program = session.start(launch.exe)
        window = waiter.stdout.readline().strip()
        seen = time.perf_counter()
    if not window:
        raise BenchError(f"no window titled '{launch.title}' from {launch.exe}")
    program.check()
    return Started(program, window, _ms(started, seen))


@dataclass
class Startup:
    """Milliseconds from start to the main window visible, each start in order."""
    velmora: list[int] = field(default_factory=list)
    floor: list[int] = field(default_factory=list)
    look: list[int] = field(default_factory=list)

    def rows(self) -> list[Row]:
        return [*timing_rows("start to visible", self.velmora, self.floor, FLOOR.name),
                Row(f"start to visible, median of {len(self.velmora)} (ms), vs the look",
                    statistics.median(self.velmora), statistics.median(self.look), FLOOR_LOOK.name, 1)]

    def samples(self) -> list[str]:
        return ["start to visible, each start in order (ms):",
                *_sample_lines({"velmora": self.velmora, "floor": self.floor, "look": self.look})]


def _sample_lines(samples: dict[str, list[int]]) -> list[str]:
    names = {"velmora": "Velmora:", "floor": "floor:", "look": "look:"}
    return [f"  {names[who]:<8} {' '.join(map(str, values))}" for who, values in samples.items()]


def measure_startup(session: Session, starts: int) -> Startup:
    note(f"start-up: one start each to warm up, then {starts} each, by turns (Velmora, floor, floor_look)")
    desktop = session.desktop_pid()
    startup = Startup()
    for i in range(starts + 1):
        for samples, launch in ((startup.velmora, velmora(session)), (startup.floor, FLOOR),
                                (startup.look, FLOOR_LOOK)):
            started = start_to_visible(session, launch)
            started.program.stop(started.window)
            if i:
                samples.append(started.ms)
    if session.desktop_pid() != desktop:
        raise BenchError("the desktop (explorer.exe) restarted during the starts: not warm")
    return startup


# ---- lock and unlock ------------------------------------------------------------------------------
# Both from outside, like the starts: a driver waiting for the effect is started first and given
# the head start, then the clock starts as a second driver is started to send the keys, and stops
# when the first reports. The floor's figures are this round trip of the driver's alone.


def lock_by_keys(session: Session, main: str, title: str) -> tuple[str, int]:
    """Sends Ctrl+L to the main window; returns the lock window (a visible window with the title
    owned by the main one) and the milliseconds until it was seen."""
    with session.waiting("wait-window", title, "--owner", main, "--timeout", "60") as waiter:
        _head_start(session, waiter, f"the driver ended before Ctrl+L was sent (is a window of '{title}' open?)")
        started = time.perf_counter()
        keys = session.driver("keys", main, "ctrl+l")
        lock = waiter.stdout.readline().strip()
        seen = time.perf_counter()
    if not lock:
        raise BenchError(f"no lock window after Ctrl+L to {main}")
    if keys.wait():
        raise BenchError(f"cannot send Ctrl+L to {main}")
    return lock, _ms(started, seen)


def unlock_by_keys(session: Session, lock: str) -> int:
    """Types the password (not timed), then sends Enter; returns the milliseconds until the lock
    window no longer exists (the driver polls it every 20 ms and ends then, without output)."""
    session.drive("keys", lock, f"text:{PASSWORD}", check=True)
    with session.waiting("wait-gone", lock, "--timeout", "60") as waiter:
        _head_start(session, waiter, f"the lock window {lock} went away before Enter")
        started = time.perf_counter()
        keys = session.driver("keys", lock, "enter")
        if waiter.wait():
            raise BenchError(f"the lock window {lock} stayed after Enter")
        gone = time.perf_counter()
    if keys.wait():
        raise BenchError(f"cannot send Enter to {lock}")
    return _ms(started, gone)


@dataclass
class Keys:
    """Milliseconds of each counted round, in order."""
    lock: dict[str, list[int]] = field(default_factory=lambda: {"velmora": [], "floor": []})
    unlock: dict[str, list[int]] = field(default_factory=lambda: {"velmora": [], "floor": []})

    def rows(self) -> list[Row]:
        return [*timing_rows("Ctrl+L to lock window visible", self.lock["velmora"], self.lock["floor"],
                             FLOOR_LOCK.name),
                *timing_rows("Enter to lock window gone", self.unlock["velmora"], self.unlock["floor"],
                             FLOOR_LOCK.name)]

    def samples(self) -> list[str]:
        return ["Ctrl+L to lock window visible, each round in order (ms):", *_sample_lines(self.lock),
                "Enter to lock window gone, each round in order (ms):", *_sample_lines(self.unlock)]


def measure_keys(session: Session, rounds: int) -> Keys:
    note(f"lock and unlock: one round each to warm up, then {rounds} each, alternating")
    keys = Keys()
    programs = {"velmora": velmora(session), "floor": FLOOR_LOCK}
    running = {who: start_to_visible(session, launch) for who, launch in programs.items()}
    for i in range(rounds + 1):
        for who, launch in programs.items():
            lock, lock_ms = lock_by_keys(session, running[who].window, launch.title)
            unlock_ms = unlock_by_keys(session, lock)
            if i:
                keys.lock[who].append(lock_ms)
                keys.unlock[who].append(unlock_ms)
    for started in running.values():
        started.program.stop(started.window)
    return keys


# ---- while locked ---------------------------------------------------------------------------------

PART_NAMES = {"program": "the program", "wineserver": "wineserver", "desktop": "desktop and X server"}


def part_name(part: str) -> str:
    """A part of the CPU figure; a role Velmora.exe runs in besides the program is named by it."""
    return PART_NAMES.get(part, f"Velmora.exe {part}")


def velmora_key(role: str) -> str:
    """Velmora's name among the programs whose peak memory is read, by role."""
    return "velmora" if role == "program" else f"velmora {role}"


@dataclass
class Locked:
    """CPU seconds of each part over the locked time, Velmora's by role, and peak memory (MiB) of
    each program, Velmora's by role."""
    seconds: int
    cpu: dict[str, dict[str, float]]  # "velmora" or "floor" -> part -> seconds
    peak: dict[str, float]  # velmora_key(role), "floor" or "look" -> MiB

    def rows(self) -> list[Row]:
        velmora, floor = self.cpu["velmora"], self.cpu["floor"]
        roles = [part for part in velmora if part not in PART_NAMES]
        rows = [Row(f"locked {self.seconds} s: CPU, {part_name(part)} (s)", velmora[part], floor.get(part),
                    FLOOR_LOCK.name if part in floor else "-", 2)
                for part in ("program", *roles, "wineserver", "desktop")]
        rows.append(Row("locked: peak memory, VmHWM (MiB)", self.peak["velmora"], self.peak["floor"],
                        FLOOR_TIMERS.name, 1))
        rows.append(Row("locked: peak memory, VmHWM (MiB), vs the look", self.peak["velmora"], self.peak["look"],
                        FLOOR_LOOK.name, 1))
        rows += [Row(f"locked: peak memory, {part_name(role)} (MiB)", self.peak[velmora_key(role)], None, "-", 1)
                 for role in roles]
        return rows


def lock_quietly(session: Session, main: str, title: str) -> str:
    """Ctrl+L, untimed; returns the lock window."""
    session.drive("keys", main, "ctrl+l", check=True)
    return session.drive("wait-window", title, "--owner", main, check=True)


def unlock_quietly(session: Session, lock: str) -> None:
    session.drive("keys", lock, f"text:{PASSWORD}", "enter", check=True)
    session.drive("wait-gone", lock, check=True)


def cpu_window(session: Session, processes: dict[str, list[int]], seconds: float, total: dict[str, int]) -> None:
    """Adds to total the CPU clock ticks over one window of the given seconds of the program's
    processes by role, this prefix's wineserver (which carries every timer, clip and input event),
    and the desktop with the X server (which draw and handle the pointer)."""
    desktop = [session.desktop_pid(), *([session.xvfb_pid] if session.xvfb_pid else [])]
    parts = {**processes, "wineserver": [session.wineserver_pid()], "desktop": desktop}
    before = {part: cpu_ticks(pids) for part, pids in parts.items()}
    time.sleep(seconds)
    for part, pids in parts.items():
        total[part] = total.get(part, 0) + cpu_ticks(pids) - before[part]


def peak_memory(session: Session, name: str, pids: list[int]) -> float:
    """Peak memory of the program's processes (summed when a role has several); the mappings of each
    go to smaps-NAME.txt, for a closer look (bench/README.md tells how)."""
    stem = "smaps-" + name.replace(" ", "-")
    return sum(peak_memory_mib(pid, session.root / f"{stem}{f'-{n}' if n else ''}.txt") for n, pid in enumerate(pids))


def measure_locked(session: Session, locked_seconds: int) -> Locked:
    """The floors for memory run alone for as long as Velmora is locked in all. CPU is taken in
    windows that alternate between Velmora and floor_lock.exe, both running, only one locked at a
    time, so that a change in the machine's load falls on both."""
    windows = 3
    window_seconds = round(locked_seconds / windows, 1)
    note(f"locked: {FLOOR_TIMERS.name} and {FLOOR_LOOK.name} alone for {locked_seconds + 2 * windows} s each; "
         f"then Velmora and {FLOOR_LOCK.name} by turns, {windows} windows of {window_seconds} s each")
    peak = {}
    for name, launch in (("floor", FLOOR_TIMERS), ("look", FLOOR_LOOK)):
        started = start_to_visible(session, launch)
        time.sleep(locked_seconds + 2 * windows)
        peak[name] = peak_memory(session, name, [started.program.pid])
        started.program.stop(started.window)

    locker, floor = start_to_visible(session, velmora(session)), start_to_visible(session, FLOOR_LOCK)
    ticks: dict[str, dict[str, int]] = {"velmora": {}, "floor": {}}
    for i in range(2 * windows):
        if (i + i // 2) % 2 == 0:  # floor, Velmora, Velmora, floor, floor, Velmora
            lock = lock_quietly(session, floor.window, FLOOR_LOCK.title)
            time.sleep(2)  # past the lock's own set-up
            cpu_window(session, {"program": [floor.program.pid]}, window_seconds, ticks["floor"])
        else:
            lock = lock_quietly(session, locker.window, VELMORA_TITLE)
            time.sleep(2)
            processes = session.velmora_processes(locker.program)
            cpu_window(session, processes, window_seconds, ticks["velmora"])
            for role, pids in processes.items():  # while locked, after its latest window
                peak[velmora_key(role)] = peak_memory(session, velmora_key(role), pids)
        unlock_quietly(session, lock)
    locker.program.stop(locker.window)
    floor.program.stop(floor.window)
    return Locked(locked_seconds,
                  {who: {part: t / CLOCK_TICKS for part, t in parts.items()} for who, parts in ticks.items()},
                  peak)

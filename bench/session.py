"""The Wine session the bench measures in: the end-to-end harness's prefix, display and driver,
the programs started in it, and what /proc says about their processes."""
from __future__ import annotations

import contextlib
import ntpath
import os
import re
import shutil
import subprocess
import sys
import time
from collections.abc import Iterator
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
WINE_ENV = REPO / "tests" / "e2e" / "lib" / "wine-env.sh"
STORE_PY = REPO / "tests" / "e2e" / "lib" / "store.py"
FLOOR_DIR_WIN = "C:\\bench"  # where the floor programs go in the prefix
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class BenchError(Exception):
    """The bench cannot measure; it stops with this message."""


def note(message: str) -> None:
    print(f"bench: {message}", file=sys.stderr, flush=True)


def use_harness_environment() -> str:
    """Takes the harness's Wine environment (WINEDEBUG, LANG, WINEARCH ...) into this process and
    returns the Windows path the harness installs Velmora.exe at."""
    script = 'source "$0" && export VELMORA_EXE_WIN && env -0'
    result = subprocess.run(["bash", "-c", script, WINE_ENV], stdout=subprocess.PIPE, check=False)
    if result.returncode:
        raise BenchError(f"cannot read the Wine environment of {WINE_ENV}")
    environment = dict(item.split("=", 1) for item in result.stdout.decode().split("\0") if "=" in item)
    for shells_own in ("_", "SHLVL", "PWD", "OLDPWD"):
        environment.pop(shells_own, None)
        if shells_own in os.environ:
            environment[shells_own] = os.environ[shells_own]
    program = environment.pop("VELMORA_EXE_WIN")
    os.environ.clear()
    os.environ.update(environment)
    return program


def harness(function: str, *args: object) -> None:
    """Runs one function of the harness's wine-env.sh; it says itself what went wrong."""
    script = 'source "$0" && "$@"'
    if subprocess.run(["bash", "-c", script, WINE_ENV, function, *map(str, args)], check=False).returncode:
        raise BenchError(f"{function} failed")


# ---- processes, from /proc ------------------------------------------------------------------------


def _read(path: str) -> bytes | None:
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:  # the process has ended, or is not ours to read
        return None


def command_line(pid: int) -> list[str] | None:
    """The process's arguments; a Wine program shows its Windows command line, split, padded with
    empty ones to the length of the command line it was started with."""
    raw = _read(f"/proc/{pid}/cmdline")
    return None if raw is None else raw.decode(errors="replace").rstrip("\0").split("\0")


def _cwd(pid: int) -> str | None:
    try:
        return os.readlink(f"/proc/{pid}/cwd")
    except OSError:
        return None


def _processes() -> list[int]:
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit()]


def cpu_ticks(pids: list[int]) -> int:
    """CPU clock ticks (user and system, all threads) of the processes so far."""
    total = 0
    for pid in pids:
        stat = _read(f"/proc/{pid}/stat")
        if stat is None:
            raise BenchError(f"process {pid} is gone")
        fields = stat.decode(errors="replace").rsplit(") ", 1)[1].split()  # from field 3, the state, on
        total += int(fields[11]) + int(fields[12])  # utime and stime: fields 14 and 15
    return total


def peak_memory_mib(pid: int, smaps_copy: Path) -> float:
    """VmHWM (peak resident set) of the process so far, in MiB; its mappings now go to smaps_copy."""
    status, smaps = _read(f"/proc/{pid}/status"), _read(f"/proc/{pid}/smaps")
    if status is None or smaps is None:
        raise BenchError(f"process {pid} is gone")
    smaps_copy.write_bytes(smaps)
    for line in status.decode().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    raise BenchError(f"no VmHWM for process {pid}")


# ---- the session ----------------------------------------------------------------------------------


class Program:
    """A Windows program started in the session. The wine launcher execs into the program, so the
    process started here is the program's own Unix process, the one its figures are read from."""

    def __init__(self, session: Session, exe: str):
        self.session, self.exe = session, exe
        self.process = subprocess.Popen(["wine", exe], stdin=subprocess.DEVNULL, stdout=session.log,
                                        stderr=subprocess.STDOUT)

    @property
    def pid(self) -> int:
        return self.process.pid

    def check(self) -> None:
        """By now the process must be the program itself, not the launcher."""
        arguments = command_line(self.pid)
        if arguments is None:
            raise BenchError(f"process {self.pid} is gone")
        if not " ".join(arguments).startswith(self.exe):
            raise BenchError(f"process {self.pid} is '{' '.join(arguments)}', not {self.exe}")

    def stop(self, window: str) -> None:
        """Closes the window (WM_CLOSE) and waits for the program to end; kills it when it will not."""
        self.session.drive("close", window)
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                raise BenchError(f"process {self.pid} does not end") from None


class Session:
    """A fresh copy of the harness's prepared prefix with Velmora.exe and a fresh stop.sys, the floor
    programs in C:\\bench, a display, and Wine kept warm: a persistent wineserver and an idle program
    that keeps the desktop (explorer.exe) alive, since Wine closes the desktop whenever the last
    program ends. With two_monitors, the display is split into two monitors, the prefix has no virtual
    desktop (Wine sees the monitors only without one) and Velmora's stop.sys has 全屏 on, so that its
    lock covers the second monitor."""

    def __init__(self, root: Path, win64_bin: Path, floors: Path, velmora_exe: str,
                 least_headstart: float, display: str, two_monitors: bool = False):
        self.root, self.win64_bin, self.floors = root, win64_bin, floors
        self.velmora_exe = velmora_exe
        self.vdrive = win64_bin / "e2e" / "vdrive.exe"
        self.prefix = root / "prefix"
        self.least_headstart, self.display = least_headstart, display
        self.two_monitors = two_monitors
        self.log = open(root / "programs.log", "a", encoding="utf-8")  # the programs' output
        self.xvfb_pid: int | None = None
        self._display_shell: subprocess.Popen | None = None
        self._keeper: subprocess.Popen | None = None
        self.driver_run = self.headstart = 0.0

    def __enter__(self) -> Session:
        try:
            self._begin()
        except BaseException:
            self._end()
            raise
        return self

    def __exit__(self, *_) -> None:
        self._end()

    def _begin(self) -> None:
        base = self.root / "prefix-base"
        if not (base / ".velmora-prepared").exists():
            note(f"preparing the Wine prefix in {base}")
            harness("velmora_prepare_prefix", base)
        harness("velmora_scenario_prefix", base, self.prefix)
        os.environ["WINEPREFIX"] = str(self.prefix)
        harness("velmora_install_program", self.win64_bin)
        if self.two_monitors:
            harness("velmora_without_desktop")
            store = self.prefix / "drive_c" / "Velmora" / "stop.sys"
            if subprocess.run([sys.executable, STORE_PY, "set", store, "全屏=1"], check=False).returncode:
                raise BenchError(f"cannot set 全屏 in {store}")
        floors = self.prefix / "drive_c" / "bench"
        floors.mkdir(parents=True, exist_ok=True)
        for exe in self.floors.glob("floor*.exe"):
            shutil.copy(exe, floors)
        self._start_display()
        if self.two_monitors:
            harness("velmora_two_monitors")
        subprocess.run(["wineserver", "-p"], check=True)
        # cmd waits for a line that never comes; closing its input ends it.
        self._keeper = subprocess.Popen(["wine", "C:\\windows\\system32\\cmd.exe", "/c", "set /p _="],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.drive("cursor", check=True)  # a throwaway start: Wine's own DLLs into the page cache, the desktop up
        # The driver must be polling before a program starts: give it twice what a whole driver run
        # takes here, at least the least head start.
        started = time.perf_counter()
        self.drive("cursor", check=True)
        self.driver_run = time.perf_counter() - started
        self.headstart = max(2 * self.driver_run, self.least_headstart)

    def _start_display(self) -> None:
        """The harness's display, from a shell that stays to collect its Xvfb when it ends."""
        script = 'source "$0" && velmora_start_display "$1" && echo "$DISPLAY $VELMORA_XVFB_PID" && wait'
        screen = {"VELMORA_E2E_SCREEN": "1824x768"} if self.two_monitors else {}
        self._display_shell = subprocess.Popen(["bash", "-c", script, WINE_ENV, self.display], env={**os.environ, **screen},
                                               stdout=subprocess.PIPE, text=True, start_new_session=True)
        started = self._display_shell.stdout.readline().split()
        if not started:
            raise BenchError("no display")
        os.environ["DISPLAY"] = started[0]
        self.xvfb_pid = int(started[1]) if len(started) > 1 else None

    def _end(self) -> None:
        if self._keeper:
            self._keeper.stdin.close()
        if "WINEPREFIX" in os.environ:
            subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL, check=False)
            subprocess.run(["wineserver", "-w"], stderr=subprocess.DEVNULL, check=False)
        if self._keeper:
            self._keeper.wait()
            self._keeper = None
        if self._display_shell:
            if self.xvfb_pid:
                os.kill(self.xvfb_pid, 15)
            self._display_shell.wait()
            self._display_shell = None
        self.log.close()
        shutil.rmtree(self.prefix, ignore_errors=True)  # 700 MB; the prepared base stays for the next run

    # ---- the driver ----

    def drive(self, *args: str, check: bool = False) -> str:
        """Runs vdrive.exe to its end and returns what it printed."""
        result = subprocess.run(["wine", self.vdrive, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, check=False)
        if check and result.returncode:
            raise BenchError(f"the driver failed: vdrive {' '.join(args)}")
        return result.stdout.strip()

    def driver(self, *args: str) -> subprocess.Popen:
        """Starts vdrive.exe in the background; its lines on stdout, unbuffered."""
        return subprocess.Popen(["wine", self.vdrive, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)

    @contextlib.contextmanager
    def waiting(self, *args: str) -> Iterator[subprocess.Popen]:
        """A driver started to wait for something, collected when the caller is done with it; ended
        at once when the caller fails, so that the session ends without waiting for its timeout."""
        waiter = self.driver(*args)
        try:
            yield waiter
        except BaseException:
            waiter.kill()
            raise
        finally:
            waiter.stdout.close()
            waiter.wait()

    def start(self, exe: str) -> Program:
        return Program(self, exe)

    # ---- the processes of this prefix ----

    def wineserver_pid(self) -> int:
        """This prefix's wineserver: its working folder is named after the prefix's device and inode."""
        info = os.stat(self.prefix)
        folder = f"/server-{info.st_dev:x}-{info.st_ino:x}"
        for pid in _processes():
            name = _read(f"/proc/{pid}/comm")
            if name and name.strip() in (b"wineserver", b"wineserver64") and (_cwd(pid) or "").endswith(folder):
                return pid
        raise BenchError("cannot find this prefix's wineserver")

    def desktop_pid(self) -> int:
        """This prefix's desktop process: explorer.exe, running in the prefix's system32."""
        system32 = str(self.prefix / "drive_c" / "windows" / "system32")
        for pid in _processes():
            arguments = command_line(pid)
            if arguments and "explorer.exe /desktop" in " ".join(arguments) and _cwd(pid) == system32:
                return pid
        raise BenchError("cannot find this prefix's explorer.exe")

    def velmora_processes(self, program: Program) -> dict[str, list[int]]:
        """Every Velmora.exe process of this prefix by its role: 'program' for the one started, else
        its first argument's name (a role Velmora starts itself in, "/name" or "--name=value")."""
        roles: dict[str, list[int]] = {"program": [program.pid]}
        for pid in _processes():
            arguments = command_line(pid)
            if pid == program.pid or not arguments or ntpath.basename(arguments[0]).lower() != "velmora.exe":
                continue
            if f"WINEPREFIX={self.prefix}".encode() not in (_read(f"/proc/{pid}/environ") or b"").split(b"\0"):
                continue  # another prefix's
            role = re.split(r"[=:]", arguments[1].lstrip("/-"))[0] if len(arguments) > 1 else "another"
            roles.setdefault(role, []).append(pid)
        return roles

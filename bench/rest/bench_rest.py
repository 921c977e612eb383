#!/usr/bin/env python3
"""What each screen of the client costs while it waits: CPU and wake-ups per second at rest.

Each screen is shown alone by bench_screen_at_rest in a fresh process, the way a desktop runs the client:
the xcb platform on a private Xvfb display with a private session bus, measured twice,
  * accessibility on: the accessibility bus of at-spi2 (at-spi-bus-launcher, at-spi2-registryd) runs in
    that session, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, and a listener registered for object, window and
    focus events as a screen reader is, so the client's bridge sends every event it has;
  * accessibility off: the bus launcher runs with accessibility switched off, as on a desktop without
    assistive technology;
and once more on the offscreen platform, for comparison with the tests. The desktop has a notification
area (a StatusNotifierWatcher on the session bus), which only the "tray" screen uses.

Screens: home disconnected and connected, the home screen with its tray icon, the line list, the log screen
of a connected client whose core writes a line a second, coupons, invitation, administrator; the floor of a
scrolling notice (a bare QLabel moved by one QVariantAnimation); and the client itself (the `norvel`
program of the same build, started with --route /serverList against a local fixture service, with a session
stored in an unlocked login keyring so that it opens its home screen and the line list over it), measured
from outside in the same way, so that the line list's figure can be checked against the real program.

The guard (`norvel --guard`, which a connected client leaves watching it) is measured once, outside any
desktop: it is started on a socket pair whose other end this script holds as a connected client holds it, watched for --seconds,
then let go; its resident set is read at the end of the interval.

Once a screen has its data and has settled, the process is watched for --seconds: CPU time of all its
threads (from /proc/PID/task/*/schedstat) as a share of one core, wake-ups per second (each voluntary
context switch of a thread is a sleep that ends in a wake-up), accessibility events the listener received
per second, and the display server's CPU in the same interval. With --repeat N each figure is the median
of N runs.

Goals, each screen: accessibility on at most 1 % of one core and 65 wake-ups per second; off at most
0.5 % of one core. The guard: no CPU and no wake-up while it waits.

Usage: bench/rest/bench_rest.py [--build DIR] [--seconds N] [--repeat N] [--screens a,b,...]
                                [--configs on,off,offscreen]
Without --build the optimised build of bench/startup (build/bench-startup) is configured when missing and
the programs are built there. Needs Xvfb, dbus-daemon, at-spi2-core and gnome-keyring (scripts/setup installs
them).
"""
import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bench" / "startup"))
import bench_startup  # noqa: E402  the display, bus, home folder and fixture service are set up the same way

SCREENS = ["home", "home-connected", "tray", "lines", "log", "coupons", "invitation", "admin"]
FLOOR = "label-strip"
CLIENT = "client-lines"
GUARD = "guard"
GUARD_SETTLE_S = 1.0  # its start: the libraries, the application object, the watch
LABELS = {"home": "home, disconnected", "home-connected": "home, connected", "tray": "home with tray icon",
          "lines": "line list", "log": "log screen, core writing 1 line/s", "coupons": "coupon list",
          "invitation": "invitation", "admin": "administrator",
          FLOOR: "floor: QLabel strip + QVariantAnimation",
          CLIENT: "line list, the client itself (norvel --route /serverList)",
          GUARD: "the guard of a connected client (norvel --guard)"}
CONFIGS = {"on": "xcb on Xvfb, accessibility bus on", "off": "xcb on Xvfb, accessibility bus off",
           "offscreen": "offscreen platform (as the tests)"}
GOALS = {"on": {"cpu": 1.0, "wakeups": 65}, "off": {"cpu": 0.5}, "offscreen": {}}
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
AT_SPI_REGISTRY = "/usr/libexec/at-spi2-registryd"
CLIENT_SETTLE_S = 4.0  # after the line list's request: its rows, the splash's fade and the first toasts


def log(text):
    print(text, flush=True)


def sample(pid):
    """CPU nanoseconds and voluntary context switches, summed over the threads of `pid`."""
    cpu = switches = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            cpu += int((task / "schedstat").read_text().split()[0])
            for line in (task / "status").read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    switches += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended between the listing and the read
    return cpu, switches


class Desktop:
    """A private session bus with what a desktop puts on it: the accessibility bus (on or off), a
    notification area, and for `a11y` a listener of accessibility events."""

    def __init__(self, env, a11y):
        self.procs = []
        self.helper = None
        self.launcher = None
        try:
            self.start(env, a11y)
        except BaseException:
            self.stop()  # nothing of it is left behind, also when interrupted
            raise

    def start(self, env, a11y):
        bus, address = bench_startup.start_session_bus()
        if not bus:
            sys.exit("bench_rest: dbus-daemon is needed (scripts/setup installs it)")
        self.procs.append(bus)
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
        self.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        if a11y is None:
            return
        # In a group of its own: the launcher leaves the accessibility bus it started running when it ends.
        self.launcher = subprocess.Popen([AT_SPI_LAUNCHER, "--launch-immediately", f"--a11y={int(a11y)}"],
                                         env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         start_new_session=True)
        self.procs.append(self.launcher)
        if a11y:
            self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            self.wait_for_a11y_bus()
            self.procs.append(subprocess.Popen([AT_SPI_REGISTRY], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

    def wait_for_a11y_bus(self, timeout_s=10):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True)
            if r.returncode == 0 and "unix:" in r.stdout:
                return
            time.sleep(0.1)
        sys.exit("bench_rest: the accessibility bus did not come up")

    def start_keyring(self, seed_program):
        self.procs.append(bench_startup.start_keyring(self.env, seed_program))

    def start_helper(self, program, a11y):
        args = [str(program), "--tray"] + (["--a11y"] if a11y else [])
        self.helper = subprocess.Popen(args, env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       text=True)
        if self.helper.stdout.readline().strip() != "ready":
            sys.exit("bench_rest: the desktop helper did not start (accessibility bus or notification area)")

    def a11y_counts(self):
        """Accessibility events received so far and programs the registry knows."""
        self.helper.stdin.write("count\n")
        self.helper.stdin.flush()
        events, programs = self.helper.stdout.readline().split()
        return int(events), int(programs)

    def stop(self):
        for p in [self.helper] + self.procs[::-1]:
            if not p:
                continue
            if p.poll() is None:
                p.terminate()
            if p is self.launcher:
                try:
                    os.killpg(p.pid, signal.SIGTERM)  # the accessibility bus it started
                except ProcessLookupError:
                    pass
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def wait_for_line(proc, text, timeout_s=40):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        line = proc.stdout.readline()
        if not line:
            return False
        if line.strip() == text:
            return True
    return False


def wait_for_client(proc, service, timeout_s=40):
    """The client shows its splash, then the home screen with the line list over it, which asks for the
    lines."""
    started = time.monotonic()
    while time.monotonic() - started < timeout_s and proc.poll() is None:
        if (time.monotonic() - started > bench_startup.SPLASH_MS / 1000
                and any(p.startswith("/ssr/ssr-line/lines") for p in service.paths)):
            time.sleep(CLIENT_SETTLE_S)
            return proc.poll() is None
        time.sleep(0.1)
    return False


def measure(cmd, env, cwd, seconds, xvfb_pid, desktop, ready):
    errors = tempfile.TemporaryFile(mode="w+")
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=errors, text=True)
    try:
        if not ready(proc):
            errors.seek(0)
            # Qt names the cause first (a display it could not open, a library it could not load) and
            # then its general advice; both are kept.
            said = [line for line in errors.read().splitlines() if line.strip()]
            said = said if len(said) <= 6 else said[:3] + ["…"] + said[-2:]
            log(f"  {' '.join(cmd[:2])}: did not come up" + (f" ({' / '.join(said)})" if said else ""))
            return None
        a11y = desktop.helper and "--a11y" in desktop.helper.args
        ev0 = desktop.a11y_counts()[0] if a11y else 0
        cpu0, sw0 = sample(proc.pid)
        x0, _ = sample(xvfb_pid)
        t0 = time.monotonic_ns()
        time.sleep(seconds)
        cpu1, sw1 = sample(proc.pid)
        x1, _ = sample(xvfb_pid)
        elapsed = time.monotonic_ns() - t0
        events, programs = desktop.a11y_counts() if a11y else (0, -1)
        return {"cpu": 100.0 * (cpu1 - cpu0) / elapsed, "wakeups": (sw1 - sw0) * 1e9 / elapsed,
                "xcpu": 100.0 * (x1 - x0) / elapsed, "events": (events - ev0) * 1e9 / elapsed,
                "bridge": programs > 0 if a11y else None}
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        errors.close()


def measure_guard(client, env, seconds):
    """CPU, wake-ups per second and resident set of a guard whose client is alive, then its exit code once
    let go (0 when it ends untouched)."""
    guard_end, client_end = socket.socketpair()
    proc = subprocess.Popen([str(client), "--guard", str(guard_end.fileno())], env=env,
                            pass_fds=(guard_end.fileno(),), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    guard_end.close()
    try:
        time.sleep(GUARD_SETTLE_S)
        if proc.poll() is not None:
            log(f"  guard: ended before it was measured ({proc.stdout.read().strip()})")
            return None
        cpu0, sw0 = sample(proc.pid)
        t0 = time.monotonic_ns()
        time.sleep(seconds)
        cpu1, sw1 = sample(proc.pid)
        elapsed = time.monotonic_ns() - t0
        rss_kib = 0
        for line in Path(f"/proc/{proc.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                rss_kib = int(line.split()[1])
        client_end.sendall(b"done\n")
        client_end.close()
        code = proc.wait(timeout=10)
        return {"cpu": 100.0 * (cpu1 - cpu0) / elapsed, "wakeups": (sw1 - sw0) * 1e9 / elapsed,
                "rss": rss_kib / 1024.0, "exit": code}
    finally:
        client_end.close()
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def print_guard(results, seconds):
    runs = [r for r in results if r]
    log(f"\nThe guard while its client is connected, {seconds:g} s"
        + (f", median of {len(runs)} runs" if len(runs) > 1 else "") + "\n")
    log("| Process at rest | CPU | wake-ups per second | resident set | exit code when let go | goal |")
    log("|---|---|---|---|---|---|")
    if not runs:
        log(f"| {LABELS[GUARD]} | not measured: it did not come up | | | | |")
        return
    cpu = statistics.median(r["cpu"] for r in runs)
    wakeups = statistics.median(r["wakeups"] for r in runs)
    rss = statistics.median(r["rss"] for r in runs)
    exits = sorted({r["exit"] for r in runs})
    idle = "within" if wakeups == 0 and cpu < 0.01 else "OVER"
    log(f"| {LABELS[GUARD]} | {cpu:.3f} % | {wakeups:.2f} | {rss:.1f} MiB | {', '.join(map(str, exits))} | "
        f"{idle} (no CPU, no wake-up) |")


def median_run(runs):
    runs = [r for r in runs if r]
    if not runs:
        return None
    out = {k: statistics.median(r[k] for r in runs) for k in ("cpu", "wakeups", "xcpu", "events")}
    out["bridge"] = runs[0]["bridge"] if all(r["bridge"] == runs[0]["bridge"] for r in runs) else False
    out["runs"] = len(runs)
    return out


def verdict(config, screen, r):
    if screen == FLOOR:
        return ""
    parts = []
    goals = GOALS[config]
    if "cpu" in goals:
        parts.append(f"CPU {'within' if r['cpu'] <= goals['cpu'] else 'OVER'} (≤ {goals['cpu']:g} %)")
    if "wakeups" in goals:
        parts.append(f"wake-ups {'within' if r['wakeups'] <= goals['wakeups'] else 'OVER'} "
                     f"(≤ {goals['wakeups']})")
    return "; ".join(parts)


def print_table(config, screens, results, seconds, repeat):
    log(f"\n{CONFIGS[config]}: each screen at rest for {seconds:g} s"
        + (f", median of {repeat} runs" if repeat > 1 else "") + " (CPU as a share of one core)\n")
    a11y = config == "on"
    log("| Screen at rest | CPU | wake-ups per second | display server CPU |"
        + (" accessibility events per second |" if a11y else "") + " goal |")
    log("|---|---|---|---|" + ("---|" if a11y else "") + "---|")
    for screen in screens:
        r = results.get(screen)
        label = LABELS.get(screen, screen)
        if isinstance(r, str):
            log(f"| {label} | not measured: {r} | | |" + (" |" if a11y else "") + " |")
            continue
        if r is None:
            log(f"| {label} | not measured: the screen did not come up | | |" + (" |" if a11y else "") + " |")
            continue
        events = ""
        if a11y:
            events = f" {r['events']:.1f}" + ("" if r["bridge"] else " (bridge not registered)") + " |"
        log(f"| {label} | {r['cpu']:.2f} % | {r['wakeups']:.1f} | {r['xcpu']:.2f} % |{events} "
            f"{verdict(config, screen, r)} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, help="an existing build with bench_screen_at_rest")
    parser.add_argument("--seconds", type=float, default=15.0, help="time watched per screen (default 15)")
    parser.add_argument("--repeat", type=int, default=1, help="runs per screen, the median is shown")
    parser.add_argument("--screens", default=",".join(SCREENS + [FLOOR, CLIENT, GUARD]),
                        help="comma-separated subset")
    parser.add_argument("--configs", default="on,off,offscreen", help="comma-separated subset of on,off,offscreen")
    args = parser.parse_args()
    for tool in ("Xvfb", "dbus-daemon", "dbus-send", AT_SPI_LAUNCHER, AT_SPI_REGISTRY):
        if not shutil.which(tool):
            sys.exit(f"bench_rest: {tool} is needed (scripts/setup installs it)")

    build = (args.build or ROOT / "build" / "bench-startup").resolve()
    if args.build is None:
        bench_startup.TARGETS = ["bench_screen_at_rest", "bench_desktop_helper", "bench_seed_session", "norvel"]
        bench_startup.configure_and_build(build)
    screens = [s for s in args.screens.split(",") if s]
    # The guard alone needs neither the screen program nor the desktop helper.
    desktop_needed = any(s != GUARD for s in screens)
    program = bench_startup.find_output(build, "bench_screen_at_rest") if desktop_needed else None
    helper = bench_startup.find_output(build, "bench_desktop_helper") if desktop_needed else None
    configs = [c for c in args.configs.split(",") if c]
    client = bench_startup.find_output(build, "norvel") if CLIENT in screens or GUARD in screens else None
    seed = bench_startup.find_output(build, "bench_seed_session") if CLIENT in screens else None
    service = None
    if CLIENT in screens:
        port = int(bench_startup.cache_value(build, "NORVEL_API_PORT", "18199"))
        version = bench_startup.cache_value(build, "NORVEL_CLIENT_VERSION", "1.1.2")
        service = bench_startup.FixtureService(port, version)

    xvfb, display = bench_startup.start_xvfb()
    work = Path(tempfile.mkdtemp(prefix="norvel-rest-"))
    results = {c: {} for c in configs}
    try:
        base = bench_startup.session_env(display, work / "home", None)
        log(f"load average at start: {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
        guard_runs = []
        if GUARD in screens:
            # No display and no bus of its own: the guard opens neither while it waits.
            guard_env = dict(base, QT_QPA_PLATFORM="offscreen")
            guard_runs = [measure_guard(client, guard_env, args.seconds) for _ in range(args.repeat)]
        for config in configs:
            for screen in screens:
                if screen == GUARD:
                    continue
                if config == "offscreen" and screen == "tray":
                    results[config][screen] = "Qt offers no tray icon on the offscreen platform"
                    continue
                runs = []
                for _ in range(args.repeat):
                    desktop = Desktop(base, {"on": True, "off": False}.get(config))
                    try:
                        desktop.start_helper(helper, config == "on")
                        if screen == CLIENT:
                            desktop.start_keyring(seed)
                        env = dict(desktop.env)
                        if config == "offscreen":
                            env["QT_QPA_PLATFORM"] = "offscreen"
                        if screen == CLIENT:
                            service.paths.clear()
                            runs.append(measure([str(client), "--route", "/serverList"], env, work,
                                                args.seconds, xvfb.pid, desktop,
                                                lambda proc: wait_for_client(proc, service)))
                        else:
                            runs.append(measure([str(program), screen], env, ROOT, args.seconds, xvfb.pid,
                                                desktop, lambda proc: wait_for_line(proc, "ready")))
                    finally:
                        desktop.stop()
                results[config][screen] = median_run(runs)
        log(f"load average at end: {os.getloadavg()[0]:.2f}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        if service:
            service.stop()
        shutil.rmtree(work, ignore_errors=True)

    table_screens = [s for s in screens if s != GUARD]
    for config in configs:
        if table_screens:
            print_table(config, table_screens, results[config], args.seconds, args.repeat)
    if GUARD in screens:
        print_guard(guard_runs, args.seconds)
    if CLIENT in screens and "lines" in screens:
        log("\nThe line list in the benchmark program against the client itself (CPU, wake-ups per second):")
        for config in configs:
            a, b = results[config].get("lines"), results[config].get(CLIENT)
            if isinstance(a, dict) and isinstance(b, dict):
                log(f"  {CONFIGS[config]}: {a['cpu']:.2f} % / {b['cpu']:.2f} %, "
                    f"{a['wakeups']:.1f} / {b['wakeups']:.1f}")


if __name__ == "__main__":
    main()

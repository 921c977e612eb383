#!/usr/bin/env python3
"""What each screen of the client costs while it waits: CPU and wake-ups per second at rest.

Each screen (home disconnected and connected, the line list, coupons, invitation, administrator) is shown
alone by bench_screen_at_rest in a fresh process on a private Xvfb display, with a private session bus and
the screen-reader bridge on, as on a desktop where one runs. Once it has its data and has settled, the
process is watched for --seconds: CPU time of all its threads (from /proc/PID/task/*/schedstat) as a share
of one core, and wake-ups per second (each voluntary context switch of a thread is a sleep that ends in a
wake-up). The display server's CPU in the same interval is shown beside it. In the same run the floor of a
scrolling notice is measured: a bare QLabel moved by one QVariantAnimation.

Goals: every screen at most 1 % of one core; the line list, which scrolls its notice without end, at most
65 wake-ups per second and at most 1.5x the CPU of the bare label strip.

Usage: bench/rest/bench_rest.py [--build DIR] [--seconds N] [--screens a,b,...]
Without --build the optimised build of bench/startup (build/bench-startup) is configured when missing and
the program is built there. Needs Xvfb and dbus-daemon (scripts/setup installs both).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bench" / "startup"))
import bench_startup  # noqa: E402  the display, bus and home folder are set up the same way

SCREENS = ["home", "home-connected", "lines", "coupons", "invitation", "admin"]
FLOOR = "label-strip"
LABELS = {"home": "home, disconnected", "home-connected": "home, connected", "lines": "line list",
          "coupons": "coupon list", "invitation": "invitation", "admin": "administrator",
          FLOOR: "floor: QLabel strip + QVariantAnimation"}
CPU_GOAL = 1.0
LINES_WAKEUP_GOAL = 65
LINES_FLOOR_GOAL = 1.5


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


def wait_ready(proc, timeout_s=40):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        line = proc.stdout.readline()
        if not line:
            return False
        if line.strip() == "ready":
            return True
    return False


def measure(program, screen, env, cwd, seconds, xvfb_pid):
    proc = subprocess.Popen([str(program), screen], env=env, cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    try:
        if not wait_ready(proc):
            return None
        cpu0, sw0 = sample(proc.pid)
        x0, _ = sample(xvfb_pid)
        t0 = time.monotonic_ns()
        time.sleep(seconds)
        cpu1, sw1 = sample(proc.pid)
        x1, _ = sample(xvfb_pid)
        elapsed = time.monotonic_ns() - t0
        return {"cpu": 100.0 * (cpu1 - cpu0) / elapsed, "wakeups": (sw1 - sw0) * 1e9 / elapsed,
                "xcpu": 100.0 * (x1 - x0) / elapsed}
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, help="an existing build with bench_screen_at_rest")
    parser.add_argument("--seconds", type=float, default=15.0, help="time watched per screen (default 15)")
    parser.add_argument("--screens", default=",".join(SCREENS + [FLOOR]), help="comma-separated subset")
    args = parser.parse_args()
    for tool in ("Xvfb", "dbus-daemon"):
        if not shutil.which(tool):
            sys.exit(f"bench_rest: {tool} is needed (scripts/setup installs it)")

    build = (args.build or ROOT / "build" / "bench-startup").resolve()
    if args.build is None:
        bench_startup.TARGETS = ["bench_screen_at_rest"]
        bench_startup.configure_and_build(build)
    program = bench_startup.find_output(build, "bench_screen_at_rest")
    screens = [s for s in args.screens.split(",") if s]

    xvfb, display = bench_startup.start_xvfb()
    bus, bus_address = bench_startup.start_session_bus()
    work = Path(tempfile.mkdtemp(prefix="norvel-rest-"))
    results = {}
    try:
        env = bench_startup.session_env(display, work / "home", bus_address)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        log(f"load average at start: {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
        for screen in screens:
            results[screen] = measure(program, screen, env, ROOT, args.seconds, xvfb.pid)
        log(f"load average at end: {os.getloadavg()[0]:.2f}")
    finally:
        if bus:
            bus.terminate()
            bus.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    log(f"\nEach screen at rest for {args.seconds:g} s (CPU as a share of one core)\n")
    log("| Screen at rest | CPU | wake-ups per second | display server CPU | goal |")
    log("|---|---|---|---|---|")
    for screen in screens:
        r = results[screen]
        if r is None:
            log(f"| {LABELS.get(screen, screen)} | not measured: the screen did not come up | | | |")
            continue
        verdict = ""
        if screen != FLOOR:
            verdict = "within" if r["cpu"] <= CPU_GOAL else "OVER"
            verdict += f" (≤ {CPU_GOAL:g} %)"
        if screen == "lines":
            ok = r["wakeups"] <= LINES_WAKEUP_GOAL
            verdict += f"; wake-ups {'within' if ok else 'OVER'} (≤ {LINES_WAKEUP_GOAL})"
        log(f"| {LABELS.get(screen, screen)} | {r['cpu']:.2f} % | {r['wakeups']:.1f} | {r['xcpu']:.2f} % | "
            f"{verdict} |")
    lines, floor = results.get("lines"), results.get(FLOOR)
    if lines and floor and floor["cpu"] > 0:
        ratio = lines["cpu"] / floor["cpu"]
        verdict = "within" if ratio <= LINES_FLOOR_GOAL else "OVER"
        log(f"\nline list against the bare label strip: {ratio:.2f}x the CPU, "
            f"{lines['wakeups'] / max(floor['wakeups'], 1e-9):.2f}x the wake-ups "
            f"({verdict} the goal of {LINES_FLOOR_GOAL}x CPU)")


if __name__ == "__main__":
    main()

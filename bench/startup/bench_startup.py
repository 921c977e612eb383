#!/usr/bin/env python3
"""Start-up speed and idle memory of the client, each as a ratio to the least a Qt Widgets program shows.

In one run on the same machine state it measures:
  * exec to the first frame on the screen: the client's splash screen against an empty window with one
    Chinese label, in instructions (callgrind, when valgrind is installed) and in wall time (median of
    interleaved runs);
  * the resident set while idle: the client with its home screen shown and six lines from a local fixture
    service (a session is stored in an unlocked login keyring on the private session bus, as after a login),
    against the same empty window.
A preloaded hook (bench_first_frame_hook) notes the first image each program sends to the X server, so
both programs are timed the same way from outside. Everything runs on a private Xvfb display with a
throw-away home folder, so the user's desktop, keychain and proxy setting are never touched.

Usage: bench/startup/bench_startup.py [--build DIR] [--runs N] [--no-callgrind] [--by-file]
Without --build the optimised build in build/bench-startup is configured (when missing) and built.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TARGETS = ["norvel", "bench_empty_label_window", "bench_first_frame_hook", "bench_seed_session"]
BENCH_PORT = 28199  # the API port compiled into the benchmark's own build
GOALS = {"instructions": 1.3, "wall": 1.3, "memory": 1.4}
SPLASH_MS = 5000


def log(text):
    print(text, flush=True)


def configure_and_build(build):
    if not (build / "CMakeCache.txt").exists():
        hosts = [f"-DNORVEL_API_HOST_{i}=127.0.0.1" for i in range(1, 5)]
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DNORVEL_BUILD_TESTS=OFF",
                        "-DNORVEL_BUILD_BENCH=ON", f"-DNORVEL_API_PORT={BENCH_PORT}",
                        f"-DNORVEL_BASE_URL_START=http://127.0.0.1:{BENCH_PORT}/ssr", *hosts],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j2", "--target", *TARGETS], check=True)


def cache_value(build, name, default=""):
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line.startswith(name + ":"):
            return line.split("=", 1)[1]
    return default


def find_output(build, name):
    hits = [p for p in build.rglob(name) if p.is_file() and os.access(p, os.X_OK)]
    if not hits:
        sys.exit(f"bench_startup: {name} not found under {build}")
    return hits[0]


class FixtureService:
    """The API the client talks to: its own version (so no update dialog) and six lines."""

    def __init__(self, port, version):
        self.paths = []
        lines = [{"id": i, "userCount": 10 * i, "lineName": name, "ssrAddress": f"10.0.0.{i}",
                  "lineRegion": region, "tags": "推荐"}
                 for i, (name, region) in enumerate([("日本", "东京"), ("德国", "法兰克福"), ("法国", "巴黎"),
                                                     ("瑞典", "斯德哥尔摩"), ("瑞士", "苏黎世"),
                                                     ("荷兰", "阿姆斯特丹")], start=1)]
        replies = {
            "/ssr/app/version": {"version": version, "filePath": "http://127.0.0.1/"},
            "/ssr/ssr-line/lines": lines,
            "/ssr/ssr-user/dueDateTime": "2027-01-01 00:00:00",
            "/ssr/ssr-user/getTraffic": {"used": "1.5", "total": "100", "resetDay": "12"},
            "/ssr/ssr-pay-order/getResetLlAmount": "10",
        }
        service = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                service.paths.append(self.path)
                data = replies.get(self.path, "无")
                body = json.dumps({"statusCode": 200, "statusText": "ok", "data": data}).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_POST = do_GET

            def log_message(self, *args):
                pass

        try:
            self.server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        except OSError as e:
            sys.exit(f"bench_startup: port {port} is taken ({e}); the benchmark's build talks to it")
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def saw(self, path):
        return any(p.startswith(path) for p in self.paths)

    def stop(self):
        self.server.shutdown()


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        sys.exit("bench_startup: Xvfb did not start")
    return xvfb, ":" + number


def start_session_bus():
    """A private session bus, as a desktop has one: without it each program would first launch its own."""
    if not shutil.which("dbus-daemon"):
        return None, None
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    return bus, address or None


def has_bus_name(env, name):
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                        "org.freedesktop.DBus.NameHasOwner", f"string:{name}"], env=env, capture_output=True,
                       text=True)
    return r.returncode == 0 and "boolean true" in r.stdout


def start_keyring(env, seed_program):
    """An unlocked login keyring on the session bus of `env`, holding a session as a login leaves it, as on a
    desktop where the user has signed in before: the client opens its home screen, not the login. Returns
    the daemon, which the caller ends."""
    if not shutil.which("gnome-keyring-daemon"):
        sys.exit("bench: gnome-keyring-daemon is needed (scripts/setup installs it)")
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                               env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, text=True)
    try:
        keyring.stdin.write("norvel-bench")
        keyring.stdin.close()
        deadline = time.monotonic() + 10
        while not has_bus_name(env, "org.freedesktop.secrets"):
            if keyring.poll() is not None or time.monotonic() > deadline:
                sys.exit("bench: gnome-keyring-daemon did not come up on the session bus")
            time.sleep(0.1)
        r = subprocess.run([str(seed_program), "bench-session"], env=env, capture_output=True, text=True,
                           timeout=30)
        if r.returncode != 0:
            sys.exit(f"bench: no session could be stored for the client: {r.stderr.strip()}")
    except BaseException:
        keyring.terminate()
        keyring.wait()
        raise
    return keyring


def session_env(display, home, bus_address):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_PRELOAD",
                        "XDG_CURRENT_DESKTOP", "SESSION_MANAGER")}
    env.update(DISPLAY=display, HOME=str(home), QT_QPA_PLATFORM="xcb", GSETTINGS_BACKEND="memory",
               XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_CACHE_HOME=str(home / ".cache"), XDG_RUNTIME_DIR=str(home / "run"))
    if bus_address:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
    for sub in (".config/autostart", ".local/share", ".cache", "run"):
        (home / sub).mkdir(parents=True, exist_ok=True)
    os.chmod(home / "run", 0o700)
    # The logon repair is in place, so the home screen is measured without its offer on top.
    (home / ".config/autostart/norvel-proxy-off.desktop").write_text("[Desktop Entry]\nType=Application\n")
    return env


def first_frame_ms(cmd, env, hook, cwd, timeout=60):
    with tempfile.NamedTemporaryFile(delete=False) as f:
        out = Path(f.name)
    run_env = dict(env, LD_PRELOAD=str(hook), NORVEL_BENCH_OUT=str(out),
                   NORVEL_BENCH_T0=str(time.monotonic_ns()))
    try:
        subprocess.run(cmd, env=run_env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=timeout)
        text = out.read_text().strip()
        return float(text) if text else None
    except (subprocess.TimeoutExpired, ValueError):
        return None
    finally:
        out.unlink(missing_ok=True)


def instructions(cmd, env, hook, cwd):
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "callgrind.out"
        frame = Path(tmp) / "frame"
        run_env = dict(env, LD_PRELOAD=str(hook), NORVEL_BENCH_OUT=str(frame),
                       NORVEL_BENCH_T0=str(time.monotonic_ns()))
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *cmd], env=run_env,
                       cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        if not frame.exists():
            return None
        for line in out.read_text(errors="replace").splitlines():
            if line.startswith("summary:"):
                return int(line.split()[1])
    return None


def resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return None


def resident_parts(pid, by_file=False):
    """The resident set in KiB by what it holds, from /proc/PID/smaps: heap and other anonymous memory,
    fonts, Qt's libraries, other libraries (each on its own with `by_file`), the program itself, the window
    images shared with the X server, everything else."""
    parts = {}
    exe = os.path.realpath(f"/proc/{pid}/exe")
    part = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        fields = line.split()
        if "-" in fields[0] and not fields[0].endswith(":"):
            path = fields[5] if len(fields) > 5 else ""
            name = os.path.basename(path)
            if path in ("", "[heap]"):
                part = "heap and anonymous"
            elif name.lower().endswith((".ttf", ".ttc", ".otf")):
                part = f"font {name}"
            elif path == exe:
                part = "the program"
            elif path.startswith("/memfd:xorg"):
                part = "X shared memory (window images)"
            elif by_file and (".so" in name or "/qt6/plugins/" in path):
                part = f"library {name}"
            elif name.startswith("libQt6"):
                part = "Qt libraries and plugins"
            elif "/qt6/plugins/" in path:
                part = "Qt libraries and plugins"
            elif ".so" in name:
                part = "other libraries"
            else:
                part = "other"
        elif fields[0] == "Rss:" and part:
            parts[part] = parts.get(part, 0) + int(fields[1])
    return parts


def resident_libraries(pid):
    """The resident KiB of each shared library file `pid` maps."""
    files = {}
    path = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        fields = line.split()
        if "-" in fields[0] and not fields[0].endswith(":"):
            path = fields[5] if len(fields) > 5 and ".so" in os.path.basename(fields[5]) else None
        elif fields[0] == "Rss:" and path:
            files[path] = files.get(path, 0) + int(fields[1])
    return files


def is_text_face(part):
    return part.startswith("font ") and "CJK" in part


def idle_resident(cmd, env, hook, cwd, ready, settle_s=3.0, timeout_s=30.0, parts=None, by_file=False,
                  libraries=None):
    """Starts the program, waits for its first frame and for `ready`, lets it settle, reads its RSS.
    With a list in `parts`, appends the breakdown of the resident set by resident_parts to it; with a list
    in `libraries`, the resident set of each library file."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        frame = Path(f.name)
    frame.write_text("")
    run_env = dict(env, LD_PRELOAD=str(hook), NORVEL_BENCH_OUT=str(frame), NORVEL_BENCH_KEEP="1",
                   NORVEL_BENCH_T0=str(time.monotonic_ns()))
    proc = subprocess.Popen(cmd, env=run_env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + timeout_s
        while not frame.read_text().strip():
            if time.monotonic() > deadline or proc.poll() is not None:
                return None
            time.sleep(0.05)
        shown = time.monotonic()
        while not ready(shown):
            if time.monotonic() > deadline or proc.poll() is not None:
                return None
            time.sleep(0.1)
        time.sleep(settle_s)
        if parts is not None:
            parts.append(resident_parts(proc.pid, by_file))
        if libraries is not None:
            libraries.append(resident_libraries(proc.pid))
        return resident_kib(proc.pid)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        frame.unlink(missing_ok=True)


def ratio_line(label, client, floor, unit, goal):
    if client is None or floor is None:
        return f"  {label}: not measured"
    r = client / floor
    verdict = "within" if r <= goal else "OVER"
    return f"  {label}: client {client:.1f} {unit}, empty window {floor:.1f} {unit} -> {r:.2f}x " \
           f"({verdict} the goal of {goal}x)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, help="an existing build with the benchmark's targets")
    parser.add_argument("--runs", type=int, default=15, help="timed runs of each program (default 15)")
    parser.add_argument("--no-callgrind", action="store_true", help="skip the instruction count")
    parser.add_argument("--by-file", action="store_true",
                        help="list the resident set by library file instead of by kind")
    args = parser.parse_args()

    for tool in ("Xvfb",):
        if not shutil.which(tool):
            sys.exit(f"bench_startup: {tool} is needed (scripts/setup installs it)")
    build = (args.build or ROOT / "build" / "bench-startup").resolve()
    if args.build is None:
        configure_and_build(build)
    client = find_output(build, "norvel")
    floor = find_output(build, "bench_empty_label_window")
    seed = find_output(build, "bench_seed_session")
    hook = next(build.rglob("bench_first_frame_hook.so"), None)
    if hook is None:
        sys.exit("bench_startup: bench_first_frame_hook.so not built")
    port = int(cache_value(build, "NORVEL_API_PORT", "18199"))
    version = cache_value(build, "NORVEL_CLIENT_VERSION", "1.1.2")

    service = FixtureService(port, version)
    xvfb, display = start_xvfb()
    bus, bus_address = start_session_bus()
    work = Path(tempfile.mkdtemp(prefix="norvel-bench-"))
    keyring = None
    try:
        env = session_env(display, work / "home", bus_address)
        if bus:
            keyring = start_keyring(env, seed)
        programs = {"client": [str(client)], "floor": [str(floor)]}
        log(f"load average at start: {os.getloadavg()[0]:.2f}")

        walls = {name: [] for name in programs}
        for round_ in range(args.runs + 2):
            for name, cmd in programs.items():
                ms = first_frame_ms(cmd, env, hook, work)
                if round_ >= 2 and ms is not None:  # two warm-up rounds fill the caches
                    walls[name].append(ms)
        wall = {name: statistics.median(v) if v else None for name, v in walls.items()}

        instr = {"client": None, "floor": None}
        if args.no_callgrind:
            instr_note = "skipped (--no-callgrind)"
        elif not shutil.which("valgrind"):
            instr_note = "skipped: valgrind is not installed"
        else:
            instr_note = ""
            for name, cmd in programs.items():
                count = instructions(cmd, env, hook, work)
                instr[name] = count / 1e6 if count else None

        def home_ready(shown):
            # The home screen follows the splash; it has fetched its lines when the service saw the request.
            return time.monotonic() - shown > SPLASH_MS / 1000 and (
                service.saw("/ssr/ssr-line/lines") or time.monotonic() - shown > SPLASH_MS / 1000 + 5)

        rss = {"client": [], "floor": []}
        parts = {"client": [], "floor": []}
        libraries = {"client": [], "floor": []}
        for _ in range(3):
            rss["floor"].append(idle_resident(programs["floor"], env, hook, work, lambda shown: True,
                                              parts=parts["floor"], by_file=args.by_file,
                                              libraries=libraries["floor"]))
            service.paths.clear()
            rss["client"].append(idle_resident(programs["client"], env, hook, work, home_ready,
                                               parts=parts["client"], by_file=args.by_file,
                                               libraries=libraries["client"]))
        lines_fetched = service.saw("/ssr/ssr-line/lines")
        mem = {name: statistics.median([v for v in vals if v]) / 1024 if any(vals) else None
               for name, vals in rss.items()}
        log(f"load average at end: {os.getloadavg()[0]:.2f}")

        log("start to first frame (client's splash screen / empty window with one Chinese label)")
        if instr_note:
            log(f"  instructions: {instr_note}")
        else:
            log(ratio_line("instructions", instr["client"], instr["floor"], "M", GOALS["instructions"]))
        log(ratio_line(f"wall time, median of {args.runs}", wall["client"], wall["floor"], "ms", GOALS["wall"]))
        for name in programs:
            if walls[name]:
                log(f"    {name}: min {min(walls[name]):.1f} ms, max {max(walls[name]):.1f} ms")
        if walls["client"] and walls["floor"]:
            # On a busy machine the fastest runs are the least disturbed ones.
            log(f"    ratio of the fastest runs: {min(walls['client']) / min(walls['floor']):.2f}x")
        log("idle resident set (client with its home screen / the same empty window), median of 3")
        log(ratio_line("resident set", mem["client"], mem["floor"], "MiB", GOALS["memory"]))
        if not lines_fetched:
            log("    note: the home screen did not ask for its lines")
        if parts["client"] and parts["floor"]:
            # The CJK text faces are what the design asks every screen to be written in; their pages are
            # clean, shared with every other program using them and given back under memory pressure.
            def without_faces(run):
                return sum(v for k, v in run.items() if not is_text_face(k)) / 1024
            bare = {name: statistics.median(without_faces(run) for run in runs) for name, runs in parts.items()}
            faces = statistics.median(sum(v for k, v in run.items() if is_text_face(k)) / 1024
                                      for run in parts["client"])
            log(f"    the CJK text faces the design requires hold {faces:.1f} MiB of the client's resident set")
            log(ratio_line("without them", bare["client"], bare["floor"], "MiB", GOALS["memory"]))
            # The libraries the empty window does not load at all come with the design's stack: Qt Network,
            # Qt Svg, QtKeychain (the Secret Service through libsecret and GIO) and what those load.
            if libraries["client"] and libraries["floor"]:
                floor_files = set().union(*libraries["floor"])
                stack_runs = [{f: v for f, v in run.items() if f not in floor_files} for run in libraries["client"]]
                stack = statistics.median(sum(run.values()) / 1024 for run in stack_runs)
                names = sorted({os.path.basename(f) for run in stack_runs for f in run})
                log(f"    libraries only the client loads hold {stack:.1f} MiB: {', '.join(names)}")
                log(ratio_line("without the CJK faces and those libraries", bare["client"] - stack,
                               bare["floor"], "MiB", GOALS["memory"]))
            # The last run of each; parts that differ by less than 0.1 MiB are left out.
            client_parts, floor_parts = parts["client"][-1], parts["floor"][-1]
            log("    where it goes (MiB, last run): client / empty window / difference")
            for name in sorted(set(client_parts) | set(floor_parts),
                               key=lambda n: floor_parts.get(n, 0) - client_parts.get(n, 0)):
                c, f = client_parts.get(name, 0) / 1024, floor_parts.get(name, 0) / 1024
                if abs(c - f) >= 0.1:
                    log(f"      {name}: {c:.1f} / {f:.1f} / {c - f:+.1f}")
    finally:
        if keyring:
            keyring.terminate()
            keyring.wait()
        if bus:
            bus.terminate()
            bus.wait()
        xvfb.terminate()
        xvfb.wait()
        service.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

"""Start-up benchmark driver (see startup.sh): runs the sandbox, the program and the yardstick."""
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

BUSINESSES = 10_000


def start_sandbox(build, folder):
    out = open(os.path.join(folder, "sandbox.out"), "w+")
    proc = subprocess.Popen([os.path.join(build, "tools/sandbox/quillon-sandbox"), "--folder", folder],
                            stdout=out, stderr=subprocess.DEVNULL)
    for _ in range(200):
        out.seek(0)
        lines = dict(l.rstrip("\n").split("=", 1) for l in out if "=" in l)
        if "account-password" in lines:
            return proc, lines
        time.sleep(0.05)
    proc.kill()
    sys.exit("the sandbox did not start")


def make_data_home(home):
    data = os.path.join(home, "Quillon")
    os.makedirs(data)
    with open(os.path.join(data, "Clients.dat"), "w", newline="") as f:
        for i in range(BUSINESSES):
            vrn = f"{100000000 + i * 7919 % 899999999:09d}"
            f.write('{"searchRef":"Business %05d Ltd","vrn":"%s"}\r\n' % (i, vrn))


def read_trace(path):
    steps = []
    with open(path) as f:
        for line in f:
            micros, step = line.rstrip("\n").split(" ", 1)
            steps.append((int(micros) / 1000.0, step))
    return steps


def wait_for(path, step, proc, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path) and any(s == step for _, s in read_trace(path)):
            return
        if proc.poll() is not None:
            sys.exit(f"the program ended before '{step}' (exit {proc.returncode})")
        time.sleep(0.005)
    proc.kill()
    sys.exit(f"no '{step}' within {timeout} s")


def run_program(build, env, work, prefix=()):
    trace = os.path.join(work, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    env = dict(env, QUILLON_STARTUP_TRACE=trace)
    start = time.monotonic() * 1000.0
    proc = subprocess.Popen(list(prefix) + [os.path.join(build, "src/quillon"), "-sandbox"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(trace, "start-up finished", proc)
    # Under strace the program is strace's child: it is the one to close.
    target = proc.pid
    if prefix:
        with open(f"/proc/{proc.pid}/task/{proc.pid}/children") as f:
            target = int(f.read().split()[0])
    os.kill(target, signal.SIGTERM)
    if proc.wait(timeout=30) != 0:
        sys.exit(f"the program ended with {proc.returncode}")
    return start, read_trace(trace)


def run_minimal(build, env, work):
    trace = os.path.join(work, "minimal.txt")
    if os.path.exists(trace):
        os.remove(trace)
    start = time.monotonic() * 1000.0
    subprocess.run([os.path.join(build, "bench/startup/bench_minimal_window")],
                   env=dict(env, QUILLON_STARTUP_TRACE=trace), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    at = {step: ms for ms, step in read_trace(trace)}
    return at["main"] - start, at["window shown"] - start


def parts(start, steps):
    """Milliseconds of each part of one run, in the order they happen."""
    at = {step: ms for ms, step in steps}
    result = {
        "process start to main (loading the libraries)": at["main"] - start,
        "main to window creation (Qt, program set-up)": at["window creating"] - at["main"],
        "window controls built": at["controls built"] - at["window creating"],
        "window creation, rest (settings, server date)": at["window created"] - at["controls built"],
        "window created to shown": at["window shown"] - at["window created"],
        "shown to store loaded (lock, %d businesses)" % BUSINESSES: at["store loaded"] - at["window shown"],
        "store loaded to start-up finished (requests, list)": at["start-up finished"] - at["store loaded"],
        "TOTAL: process start to start-up finished": at["start-up finished"] - start,
    }
    requests = {}
    for ms, step in steps:
        m = re.match(r"request ([\d.]+) ms (.*)", step)
        if m:
            key = "  request " + m.group(2)
            while key in requests:
                key += "'"
            requests[key] = float(m.group(1))
    return result, requests


def main():
    build, rounds = sys.argv[1], int(sys.argv[2])
    work = tempfile.mkdtemp()
    os.makedirs(os.path.join(work, "sandbox"))
    sandbox, lines = start_sandbox(build, os.path.join(work, "sandbox"))
    try:
        make_data_home(os.path.join(work, "home"))
        env = dict(os.environ, QUILLON_CONFIG=lines["config"], XDG_DATA_HOME=os.path.join(work, "home"),
                   QUILLON_INSTANCE_FOLDER=work, QUILLON_PROMPT_LOG=os.path.join(work, "prompts.log"))
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        run_program(build, env, work)  # warms the data folder and the libraries
        run_minimal(build, env, work)

        runs, minimal = [], []
        for _ in range(rounds):
            runs.append(parts(*run_program(build, env, work)))
            minimal.append(run_minimal(build, env, work))

        print(f"median of {rounds} rounds, milliseconds ({env['QT_QPA_PLATFORM']} platform)")
        for name in runs[0][0]:
            print(f"{statistics.median(r[0][name] for r in runs):9.1f}  {name}")
        request_total = []
        for name in runs[0][1]:
            print(f"{statistics.median(r[1].get(name, 0.0) for r in runs):9.1f}  {name}")
        for r in runs:
            request_total.append(sum(r[1].values()))
        total = statistics.median(r[0]["TOTAL: process start to start-up finished"] for r in runs)
        yardstick = statistics.median(m[1] for m in minimal)
        requests = statistics.median(request_total)
        print(f"{statistics.median(m[0] for m in minimal):9.1f}  minimal Qt Widgets program: process start to main")
        print(f"{yardstick:9.1f}  minimal Qt Widgets program: process start to its window shown")
        print(f"{requests:9.1f}  all requests of start-up")
        budget = 2 * yardstick + requests
        print(f"target: at most 2 x minimal + requests = {budget:.1f} ms; measured {total:.1f} ms: "
              + ("met" if total <= budget else "NOT met"))

        if subprocess.run(["which", "strace"], stdout=subprocess.DEVNULL).returncode == 0:
            strace_out = os.path.join(work, "strace.txt")
            run_program(build, env, work, ["strace", "-f", "-e", "trace=connect", "-o", strace_out])
            port = lines["port"]
            with open(strace_out) as f:
                connects = [l for l in f if f"sin_port=htons({port})" in l]
            print(f"TCP connections start-up opened to the sandbox: {len(connects)}")
    finally:
        sandbox.send_signal(signal.SIGTERM)
        sandbox.wait()


if __name__ == "__main__":
    main()

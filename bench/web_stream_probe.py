#!/usr/bin/python3
"""The CPU that tx390 web uses while one page watches, and the rate its live stream reaches
the page: a tx390 web on the simulated board in real time (four axes), one client reading its
event stream as the page does, the server's CPU time from /proc/PID/stat over the run.

    /usr/bin/python3 bench/web_stream_probe.py out/default/bin/tx390 [SECONDS] [--page]

--page watches with headless Chromium on the real page (Debian's chromium, chromium-driver and
python3-selenium) instead of a plain stream reader. A measurement, not a test: it prints the
figures and asserts nothing."""

import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the line (11 and 12 after the name).
    return (int(fields[11]) + int(fields[12])) / TICKS


def start(program):
    env = {k: v for k, v in os.environ.items() if k not in ("TX390_BUS", "TX390_SIM", "TX390_TRACE")}
    process = subprocess.Popen([program, "--bus", "sim", "--sim", "mode=realtime;axes=4", "web"],
                               stdout=subprocess.PIPE, env=env)
    url = process.stdout.readline().decode().strip()
    parts = urllib.parse.urlsplit(url)
    return process, url, parts.port, urllib.parse.parse_qs(parts.query)["t"][0]


def read_stream(port, token, seconds):
    """Reads the stream for seconds; the times of its state events."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(f"GET /events?t={token}&c=probe HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    times, pending = [], b""
    end = time.monotonic() + seconds
    sock.settimeout(1)
    while time.monotonic() < end:
        data = sock.recv(65536)
        if not data:
            break
        pending += data
        while b"event: state\n" in pending:
            pending = pending.split(b"event: state\n", 1)[1]
            times.append(time.monotonic())
    sock.close()
    return times


def watch_page(url, seconds):
    """Keeps the page open in headless Chromium for seconds; the times of its state events."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--disable-dev-shm-usage", "--disable-gpu",
                     "--user-data-dir=" + tempfile.mkdtemp(prefix="web-probe-")]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.get(url)
        driver.execute_script("window.stateTimes = []; tx390.on('state', () => "
                              "stateTimes.push(performance.now() / 1000));")
        time.sleep(seconds)
        return driver.execute_script("return stateTimes")
    finally:
        driver.quit()


def main():
    args = [a for a in sys.argv[1:] if a != "--page"]
    program = args[0]
    seconds = float(args[1]) if len(args) > 1 else 10.0
    process, url, port, token = start(program)
    try:
        time.sleep(0.5)  # past the start-up
        before, wall = cpu_seconds(process.pid), time.monotonic()
        times = watch_page(url, seconds) if "--page" in sys.argv else read_stream(port, token, seconds)
        used, elapsed = cpu_seconds(process.pid) - before, time.monotonic() - wall
    finally:
        process.terminate()
        process.wait()
    gaps = [b - a for a, b in zip(times, times[1:])]
    print(f"watched {elapsed:.1f} s by {'the page in Chromium' if '--page' in sys.argv else 'a stream reader'}")
    print(f"server CPU: {used:.2f} s = {100 * used / elapsed:.2f} % of one core")
    if gaps:
        rate = len(gaps) / (times[-1] - times[0])
        print(f"state events: {len(times)}, {rate:.2f} Hz; spacing mean {1000 * sum(gaps) / len(gaps):.2f} ms, "
              f"min {1000 * min(gaps):.1f} ms, max {1000 * max(gaps):.1f} ms")


if __name__ == "__main__":
    main()

"""The Scope and the Tuner tabs of tx390 web in headless Chromium on the simulated board in real
time: a capture triggered by a move (and by a level crossing) exported as CSV that tx390.plot
draws; two step responses on one chart after a change of gains, the gains written into the
profile; and the tuner's refusals over HTTP."""

import csv
import glob
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import tomllib

from selenium.webdriver.support.ui import Select

import webtest
from web_browser_test import settle_setup
from webtest import BrowserTest, ServerTest, wait_until

REPO = os.path.abspath(os.path.join(webtest.HERE, "..", "..", "..", ".."))
IN_MOTION = 1 << 10  # status bit 10


class ScopeTest(BrowserTest):
    def setUp(self):
        super().setUp()
        # x: 10 mm/s (10000 counts/s), 400000 counts/s^2.
        settle_setup(self.server, ["1SV10000", "1SA160"])
        self.downloads = os.path.join(self.tmp, "downloads")
        os.makedirs(self.downloads)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.open_page()
        self.element_by("#tabs button[data-tab=scope]").click()

    def element_by(self, css):
        return self.driver.find_element("css selector", css)

    def fill(self, id_, value):
        field = self.element(id_)
        field.clear()
        field.send_keys(str(value))

    def page_command(self, line):
        """A console line sent by the page, which holds control."""
        answer = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "tx390.post('/api/console', {line: arguments[0]}).then(done, (e) => done({error: e.message}));",
            line)
        self.assertFalse(answer.get("error") or answer.get("failed"), answer)

    def arm(self, window_ms, pre_ms):
        self.fill("scope-window", window_ms)
        self.fill("scope-pre", pre_ms)
        self.element("scope-start").click()
        self.wait_text("scope-state", lambda text: text == "armed")
        # A trigger is taken at once, with the pre-trigger samples there are: wait for them all.
        wait_until(lambda: self.server.post("/api/scope/status")[1]["samples"] > pre_ms,
                   what="the pre-trigger samples")

    def download(self, button, pattern):
        """Clicks the button; the path of the file the browser saved."""
        self.element(button).click()

        def saved():
            files = glob.glob(os.path.join(self.downloads, pattern))
            partial = glob.glob(os.path.join(self.downloads, "*.crdownload"))
            return files[0] if files and not partial else None
        return wait_until(saved, what=f"the download of {pattern}")

    def export_csv(self):
        """Clicks CSV; the path and the rows of the file the browser saved."""
        path = self.download("scope-csv", "*.csv")
        with open(path, newline="") as f:
            return path, list(csv.reader(f))

    def assert_no_sample_lost(self, length):
        # The page counts the samples' sequence numbers; none missing, the window full.
        wait_until(lambda: self.element("scope-root").get_attribute("data-points") == str(length),
                   what=f"{length} samples drawn")
        self.assertEqual(self.text("scope-lost"), "0")

    def test_triggers_on_a_move_and_exports_csv_for_tx390_plot(self):
        # All four axes (the page starts with the first), 1500 samples at 1 ms, 200 of them
        # before the move's first sample in motion.
        for axis in (2, 3, 4):
            self.element(f"scope-axis-{axis}").click()
        self.arm(1500, 200)
        self.page_command("1MR5000")
        self.wait_text("scope-state", lambda text: text == "complete")
        self.assert_no_sample_lost(1500)

        path, rows = self.export_csv()
        header, samples = rows[0], [list(map(int, r)) for r in rows[1:]]
        self.assertEqual(header, ["time_ms"] + [f"{kind}{axis}" for axis in (1, 2, 3, 4)
                                                for kind in ("pos", "poserr", "status")])
        self.assertEqual(len(samples), 1500)
        times = [s[0] for s in samples]
        self.assertEqual(times[0], 0)
        self.assertTrue(all(b > a for a, b in zip(times, times[1:])), "time must increase")
        position, status = [s[1] for s in samples], [s[3] for s in samples]
        # The trigger: the first sample in motion, after 200 at rest where the axis stood.
        self.assertFalse(status[199] & IN_MOTION)
        self.assertTrue(status[200] & IN_MOTION)
        self.assertEqual(set(position[:200]), {0})
        # 5000 counts at 10000 counts/s take about 0.5 s: done within the 1.3 s after it.
        self.assertLessEqual(abs(position[-1] - 5000), 2)

        # tx390.plot reads it and draws it (Debian's Python, with matplotlib).
        plot = os.path.join(self.tmp, "scope.png")
        env = dict(os.environ, PYTHONPATH=os.path.join(REPO, "bindings", "python"))
        result = subprocess.run(["/usr/bin/python3", "-m", "tx390.plot", path, "-o", plot],
                                env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(plot, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_level_crossing_with_pre_trigger_and_a_reference(self):
        Select(self.element("scope-trigger")).select_by_value("rising")
        Select(self.element("scope-trigger-axis")).select_by_value("1")
        Select(self.element("scope-trigger-channel")).select_by_value("position")
        self.fill("scope-level", 2)  # mm: 2000 counts
        self.arm(600, 100)
        self.page_command("1MA4000")
        self.wait_text("scope-state", lambda text: text == "complete")
        self.assert_no_sample_lost(600)
        _, rows = self.export_csv()
        position = [int(r[1]) for r in rows[1:]]
        # The sample that reached 2000 counts is the 101st: 100 before it were below.
        self.assertLess(position[99], 2000)
        self.assertGreaterEqual(position[100], 2000)

        # The chart as a PNG.
        with open(self.download("scope-png", "*.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

        # Frozen, the capture stays on the chart as a reference beside the next one.
        series = lambda: self.driver.execute_script(
            "return document.querySelectorAll('#scope-chart .u-legend .u-series').length")
        before = series()
        self.element("scope-freeze").click()
        wait_until(lambda: series() > before, what="the reference's series in the legend")


class TunerTest(BrowserTest):
    def setUp(self):
        # The profile is a copy: the test writes gains into it.
        self.profile_copy = os.path.join(tempfile.mkdtemp(prefix="web-"), "stage.toml")
        shutil.copy(webtest.STAGE, self.profile_copy)
        self.profile = self.profile_copy
        super().setUp()
        settle_setup(self.server, ["1SV20000", "1SA160"])
        self.open_page()
        self.driver.find_element("css selector", "#tabs button[data-tab=tuner]").click()
        self.wait_text("tuner-gains", lambda text: "DP" in text)

    def runs(self):
        return self.driver.find_elements("css selector", "#tuner-runs tbody tr")

    def run_step(self, count):
        self.element("tuner-run").click()
        wait_until(lambda: len(self.runs()) == count, what=f"run {count} in the table")

    def test_two_responses_after_a_gain_change_and_gains_saved(self):
        distance = self.element("tuner-distance")
        distance.clear()
        distance.send_keys("2")  # mm: 2000 counts
        self.run_step(1)
        gain = self.element("tuner-gain-DP")
        gain.clear()
        gain.send_keys("321")
        self.element("tuner-set").click()
        self.wait_text("tuner-message", lambda text: text == "gains set")
        self.assertEqual(self.server.post("/api/tuner/gains", {"axis": 1})[1]["gains"]["DP"], 321)
        self.run_step(2)

        # One chart, a series for each run, and each run's figures with the gains it ran with.
        self.assertEqual(self.element("tuner-root").get_attribute("data-series"), "2")
        first, second = self.runs()
        self.assertNotIn("DP 321", first.text)
        self.assertIn("DP 321", second.text)
        for row in (first, second):
            with self.subTest(run=row.get_attribute("data-run")):
                cell = lambda name: row.find_element("css selector", "td." + name).text
                self.assertTrue(cell("rise").endswith(" ms"), cell("rise"))
                self.assertTrue(cell("settling").endswith(" ms"), cell("settling"))
                self.assertLessEqual(abs(int(cell("final").split()[0])), 2)
                self.assertIn("2 mm", row.text)

        # Written into the profile: the gains the chip holds, the rest of the file kept.
        with open(self.profile_copy) as f:
            before = f.read()
        self.element("tuner-save").click()
        self.wait_text("tuner-message", lambda text: text.startswith("gains written into"))
        with open(self.profile_copy) as f:
            after = f.read()
        saved, original = tomllib.loads(after), tomllib.loads(before)
        self.assertEqual(saved["axis"][0]["gains"]["p"], 321)
        self.assertEqual(saved["axis"][0]["registers"]["DL"], self.server.post(
            "/api/tuner/gains", {"axis": 1})[1]["gains"]["DL"])
        for key in ("board", "schema"):
            self.assertEqual(saved[key], original[key])
        self.assertEqual(saved["axis"][1], original["axis"][1])
        self.assertTrue(after.startswith(before.splitlines()[0] + "\n"), "the comments stay")


class TunerRefusalsTest(ServerTest):
    profile = None  # no --profile: nothing to write gains into

    def test_only_the_control_holder_steps_and_no_profile_no_save(self):
        self.server.take_control()
        status, answer = self.server.post("/api/tuner/step", {"axis": 1, "distance": 100},
                                          client="a-watching-page")
        self.assertEqual(status, 409, answer)
        status, answer = self.server.post("/api/tuner/set", {"axis": 1, "gains": {"DP": 5}},
                                          client="a-watching-page")
        self.assertEqual(status, 409, answer)
        self.assertNotEqual(self.server.post("/api/tuner/gains", {"axis": 1})[1]["gains"]["DP"], 5)
        status, answer = self.server.post("/api/tuner/save", {"axis": 1})
        self.assertEqual(status, 409)
        self.assertIn("--profile", answer["error"])
        status, answer = self.server.post("/api/tuner/set", {"axis": 1, "gains": {"DP": 70000}})
        self.assertEqual(status, 400)


class TunerShutdownTest(ServerTest):
    trace = True

    def test_sigint_during_a_step_stops_it(self):
        self.server.take_control()
        # 1 mm/s: a step of 40 mm would take 40 s, longer than the step may record.
        self.server.command("1SV1000")
        self.server.command("1SA160")
        answers = []
        step = threading.Thread(target=lambda: answers.append(self.server.post(
            "/api/tuner/step", {"axis": 1, "distance": 40, "max_ms": 20000})))
        step.start()
        wait_until(lambda: any(line == "# call MoveA(1, 40000)" for line in self.trace_lines()),
                   what="the step's move")
        self.assertEqual(self.server.close(signal.SIGINT), 130)
        step.join(webtest.TIMEOUT)
        self.assertFalse(step.is_alive(), "the step's request got an answer")
        # The step itself ended on the shutdown's stop request, and said so.
        self.assertEqual(answers[0][0], 200, answers)
        self.assertTrue(answers[0][1]["stopped"])
        self.assertIsNone(answers[0][1]["figures"]["settling_time_ms"])
        calls = [line for line in self.trace_lines() if line.startswith("# call ")]
        moved = calls.index("# call MoveA(1, 40000)")
        self.assertIn('# call translate("1ST", report)', calls[moved + 1:])


if __name__ == "__main__":
    webtest.main()

"""tx390 web in headless Chromium on the simulated board in real time: the readouts, the jog,
STOP, the console, the soft limits as the page checks them, and control among several tabs."""

import re

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import screenshot
import webtest
from webtest import BrowserTest, wait_until

# Counts the press to the first changed readout in the page itself: the time of the pointerdown
# and of the first change of the axis's counts after it.
WATCH_PRESS = """
const [button, readout] = [document.getElementById(arguments[0]), document.getElementById(arguments[1])];
window.pressLatency = null;
button.addEventListener("pointerdown", () => {
  const pressed = performance.now(), before = readout.textContent;
  const seen = new MutationObserver(() => {
    if (readout.textContent !== before) { window.pressLatency = performance.now() - pressed; seen.disconnect(); }
  });
  seen.observe(readout, {childList: true, characterData: true, subtree: true});
}, {once: true});
"""


def settle_setup(server, commands):
    """Runs commands as a script holding control, then lets go, so that the page takes it."""
    server.take_control()
    for line in commands:
        server.command(line)
    server.unwatch()


class ConsolePageTest(BrowserTest):
    trace = True

    def setUp(self):
        super().setUp()
        # x: 10 mm/s; axis 3 in counts; accelerations of 0.4e6 counts/s^2.
        settle_setup(self.server, ["1SV10000", "1SA160", "2SV10000", "2SA160", "3SV50000",
                                   "3SA160"])

    def set_field(self, id_, value):
        field = self.element(id_)
        field.clear()
        field.send_keys(value)

    def press(self, id_):
        ActionChains(self.driver).click_and_hold(self.element(id_)).perform()

    def release(self):
        ActionChains(self.driver).release().perform()

    def at_rest(self, axis):
        """Waits until the page shows the axis at rest with the same counts twice in a row."""
        last = [None]

        def still():
            counts = self.counts(axis)
            same = counts == last[0] and not self.bit(axis, "moving")
            last[0] = counts
            return same
        wait_until(still, what=f"axis {axis} at rest on the page")
        return self.counts(axis)

    def test_readouts_show_the_board_positions(self):
        self.server.take_control()
        for line in ("1MA12345", "2MA-4500", "3MA777", "0WS"):
            self.server.command(line)
        # The board's own reports of where the axes are.
        board = {axis: int(self.server.command(f"{axis}TP").split(":")[1])
                 for axis in (1, 2, 3, 4)}
        self.server.unwatch()
        first_draw = self.open_page()
        print(f"\nfirst draw: {first_draw * 1000:.0f} ms")
        for axis, unit, per_unit in ((1, "mm", 1000), (2, "deg", 100), (3, "counts", 1),
                                     (4, "counts", 1)):
            with self.subTest(axis=axis):
                self.wait_text(f"counts-{axis}", lambda t, c=board[axis]: t == str(c))
                shown = self.text(f"pos-{axis}").split()
                self.assertEqual(shown[1], unit)
                self.assertAlmostEqual(float(shown[0]), board[axis] / per_unit, places=6)
                # At rest with the motor on: the power-up status's bits.
                self.assertFalse(self.bit(axis, "moving"))
                self.assertTrue(self.bit(axis, "at_target"))
                self.assertTrue(self.bit(axis, "amplifier"))
                self.assertFalse(self.bit(axis, "limit_positive"))
        self.assertEqual(self.driver.find_element("css selector", "#axis-1 td:nth-child(7)").text,
                         "-10 … 50 mm")
        self.assertEqual(self.text("control-state"), "in control")

    def test_a_step_jog_moves_by_its_step(self):
        self.open_page()
        before = self.at_rest(1)
        self.set_field("step-size-1", "2.5")
        self.element("step-plus-1").click()
        after = self.at_rest(1)
        self.assertLessEqual(abs(after - before - 2500), 2, (before, after))
        self.element("step-minus-3").click()  # 1000 counts back on axis 3, in counts
        self.assertLessEqual(abs(self.at_rest(3) - (-1000)), 2)

    def test_a_held_jog_stops_on_release(self):
        self.open_page()
        # 5 mm/s: the soft limit at 50 mm is 10 s away.
        self.set_field("jog-speed-1", "5")
        self.driver.execute_script(WATCH_PRESS, "jog-plus-1", "counts-1")
        self.press("jog-plus-1")
        wait_until(lambda: self.counts(1) > 1000, what="the jog to go 1 mm")
        self.assertTrue(self.bit(1, "moving"))
        latency = self.driver.execute_script("return window.pressLatency")
        print(f"\njog press to the first changed position: {latency:.0f} ms")
        self.release()
        stopped = self.at_rest(1)
        # Released long before the soft limit at 50 mm.
        self.assertLess(stopped, 40000)
        self.assertIsNone(self.server.state()["jogging"])

    def test_a_held_jog_stops_when_its_tab_closes(self):
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.open_page()
        # 10 deg/s: the soft limit at 180 deg is 18 s away.
        self.set_field("jog-speed-2", "10")
        self.press("jog-plus-2")
        wait_until(lambda: self.counts(2) > 200, what="the jog to go 2 deg")
        # The tab closes with the button held down: the server hears no release from it.
        self.driver.close()
        self.driver.switch_to.window(first)
        axis = self.server.settled(2)
        self.assertLess(axis["position"], 170)
        self.assertIsNone(self.server.state()["jogging"])

    def test_stop_stops_a_long_move(self):
        self.open_page()
        for how in ("button", "Escape"):
            with self.subTest(how):
                start = self.at_rest(1)
                # 45 mm away at 10 mm/s: 4.5 s of move.
                self.move_form(1, "absolute", "45")
                wait_until(lambda: self.bit(1, "moving"), what="the move to start")
                if how == "button":
                    self.element("stop").click()
                else:
                    self.driver.find_element("tag name", "body").send_keys(Keys.ESCAPE)
                stopped = self.at_rest(1)
                self.assertGreater(stopped, start)
                self.assertLess(stopped, 44000)
                self.move_form(1, "absolute", "0")
                self.at_rest(1)

    def move_form(self, axis, mode, value):
        self.driver.find_element("css selector", f"#move-axis option[value='{axis}']").click()
        self.driver.find_element("css selector", f"#move-mode option[value='{mode}']").click()
        field = self.element("move-value")
        field.clear()
        field.send_keys(value)
        self.element("move-go").click()

    def test_a_move_outside_the_soft_limits_is_refused_in_the_page(self):
        self.open_page()
        marker = len(self.trace_lines())
        for axis, mode, value, message in (
                (1, "absolute", "50.5", "above the soft limit max = 50 mm"),
                (1, "relative", "-10.5", "below the soft limit min = -10 mm"),
                (2, "absolute", "-180.01", "below the soft limit min = -180 deg")):
            with self.subTest(axis=axis, value=value):
                self.move_form(axis, mode, value)
                self.wait_text("move-message", lambda t, m=message: m in t)
                self.assertTrue(self.text("move-message").startswith("not sent"))
        calls = [c for c in self.trace_lines()[marker:] if c.startswith("# call ")]
        self.assertEqual(webtest.moves_in(calls), [])

    def console(self, line):
        field = self.element("console-input")
        field.send_keys(line)
        field.send_keys(Keys.ENTER)

    def test_a_console_command_answers(self):
        self.open_page()
        self.driver.find_element("css selector", "#tabs [data-tab=console]").click()
        log = lambda: self.text("console-log")
        # One after another, as in the shell: 1TP reads where the wait ended.
        self.console("1MA1000")
        self.console("1WS")
        self.console("1TP")
        wait_until(lambda: re.search(r"^1TP:-?\d+$", log(), re.M), what="1TP's report")
        self.assertRegex(log(), re.compile(r"^1TP:(999|100[01])$", re.M))
        # A command in units answers no report: the page says it was done.
        self.console("moveby x 0.5")
        wait_until(lambda: re.search(r"^> moveby x 0.5\ndone$", log(), re.M), what="done")
        self.console("1XY")
        wait_until(lambda: "failed: ERROR[translate]: Command not found: 1XY" in log(),
                   what="1XY's failure")
        self.console("1MA1.5")
        wait_until(lambda: "failed: not sent: a '.' in the line" in log(), what="the refusal")
        # The history, newest first.
        field = self.element("console-input")
        field.send_keys(Keys.ARROW_UP)
        self.assertEqual(field.get_attribute("value"), "1MA1.5")
        field.send_keys(Keys.ARROW_UP)
        self.assertEqual(field.get_attribute("value"), "1XY")
        field.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(field.get_attribute("value"), "1MA1.5")

    def test_sigint_during_a_held_jog_ends_the_program_and_the_jog(self):
        self.open_page()
        self.set_field("jog-speed-1", "5")
        self.press("jog-plus-1")
        wait_until(lambda: self.counts(1) > 1000, what="the jog to go 1 mm")
        self.assertEqual(self.end_server(), 130)
        self.release()
        self.assertIn('# call translate("1ST", report)',
                      self.calls_after(r"^# call MoveA\(1, 50000\)$"))

    def test_sigint_during_a_wait_typed_in_the_console(self):
        self.open_page()
        self.driver.find_element("css selector", "#tabs [data-tab=console]").click()
        self.console("1SV1000")
        self.console("1MA40000")
        self.console("1WS")
        wait_until(lambda: any('"1WS"' in line for line in self.trace_lines()),
                   what="the wait to begin")
        self.assertEqual(self.end_server(), 130)
        self.assertIn('# call translate("1ST", report)', self.calls_after('"1WS"'))

    def test_one_page_holds_control_and_another_takes_it_over(self):
        self.open_page()
        first = self.driver.current_window_handle
        # A window of its own: a tab behind another is hidden, and a hidden page lets go.
        self.driver.switch_to.new_window("window")
        self.open_page()
        self.assertEqual(self.text("control-state"), "watching")
        # A watching tab's step is refused by the server: nothing moves.
        self.element("step-plus-1").click()
        self.wait_text("move-message", lambda t: "another page holds motion control" in t)
        self.assertEqual(self.server.axis(1)["counts"], 0)
        self.element("take-control").click()
        self.wait_text("control-state", lambda t: t == "in control")
        self.driver.switch_to.window(first)
        self.wait_text("control-state", lambda t: t == "watching")


class ScreenshotTest(BrowserTest):
    def test_the_readme_picture_is_made_from_the_page(self):
        path = self.tmp + "/web_console.png"
        board = screenshot.make(self.server, self.driver, path)
        self.assertEqual(screenshot.png_size(path), webtest.VIEWPORT)
        # The page showed the places the picture is made for, in the axes' units.
        for axis, unit, per_unit in ((1, "mm", 1000), (2, "deg", 100), (3, "counts", 1)):
            self.assertLessEqual(abs(board[axis] - screenshot.PLACES[axis]), 2)
            value, shown_unit = self.text(f"pos-{axis}").split()
            self.assertEqual(shown_unit, unit)
            self.assertAlmostEqual(float(value), board[axis] / per_unit, places=6)


if __name__ == "__main__":
    webtest.main()

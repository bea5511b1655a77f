# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader says while a learner studies and takes an exam by keys alone.

Starts Vorpella on a private X display (Xvfb) with a private D-Bus session and AT-SPI bus,
opens the study and exam windows through their menu items' actions, answers and moves on
with key presses (xdotool), and listens over AT-SPI, as Orca does, to what gets the keyboard
focus: its role, name and description, which is what a screen reader speaks.
Checks that
- the quiz window names every control and tells its keys;
- in a study session of five questions each new question is spoken with its place, each
  answer with its verdict and the right answer, and nothing else takes the focus between;
- an exam speaks its first three questions, the answer chosen, and its result.

Exits 77 (skipped) where Xvfb, xdotool, D-Bus or the AT-SPI bus cannot be had.
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
FAILED = 1
# Long enough for a loaded machine; a wait on an event ends as soon as it comes.
PATIENCE_S = 15.0
BUS_MARK = "VORPELLA_SPOKEN_SESSION_BUS"
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def skip_unless(condition, reason):
    if not condition:
        raise Skip(reason)


def check(condition, message):
    if not condition:
        raise Failure(message)


class Display:
    """A private X display, ended with the test."""

    def __init__(self):
        skip_unless(shutil.which("Xvfb"), "no Xvfb")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + PATIENCE_S
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            if self.process.poll() is not None:
                break
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                time.sleep(0.05)
                continue
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.close()
            raise Skip("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=PATIENCE_S)


class Keyboard:
    """Key presses into the window that has the X input focus, as a person types them."""

    def __init__(self, display):
        skip_unless(shutil.which("xdotool"), "no xdotool")
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=PATIENCE_S)

    def window(self, title):
        """The id of the visible window whose title holds `title`, once it is there."""
        deadline = time.monotonic() + PATIENCE_S
        while time.monotonic() < deadline:
            found = self.run("search", "--onlyvisible", "--name", title).stdout.split()
            if found:
                return found[0]
            time.sleep(0.05)
        raise Failure("no window titled %r appeared" % title)

    def focus(self, window):
        # Without a window manager the X input focus is given, not asked for.
        self.run("windowfocus", "--sync", window)

    def press(self, *keys):
        self.run("key", "--clearmodifiers", *keys)


class Listener:
    """What gets the focus, in order, as a screen reader hears it."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi
        self.heard = []
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        pyatspi.Registry.registerEventListener(self.focused, "object:state-changed:focused")

    def focused(self, event):
        if not event.detail1:
            return
        source = event.source
        try:
            role = source.getRoleName()
            name = source.name or ""
            description = source.description or ""
        except Exception:  # The object went before it could be read.
            return
        self.heard.append((role, name, description))

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait(self, what, matches, since=None):
        """Waits for the first focus that `matches` after those heard so far (or after the
        first `since`); returns its index."""
        start = len(self.heard) if since is None else since
        deadline = time.monotonic() + PATIENCE_S
        while time.monotonic() < deadline:
            self.pump()
            for index in range(start, len(self.heard)):
                if matches(self.heard[index]):
                    return index
            self.context.iteration(False) or time.sleep(0.01)
        raise Failure("waited in vain for %s; heard since: %s" % (what, self.heard[start:]))

    def wait_alone(self, what, matches):
        """As wait(), and nothing else took the focus on the way."""
        start = len(self.heard)
        index = self.wait(what, matches)
        check(index == start,
              "before %s the focus stopped at %s" % (what, self.heard[start:index]))
        return self.heard[index]


def speech(heard):
    role, name, description = heard
    return "%s, %s%s" % (name, role, (". " + description) if description else "")


def find_application(pyatspi, pid):
    deadline = time.monotonic() + PATIENCE_S
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                if application is not None and application.get_process_id() == pid:
                    return application
            except Exception:
                continue
        time.sleep(0.05)
    raise Failure("the program never joined the AT-SPI bus")


def descendants(accessible):
    stack = [accessible]
    while stack:
        node = stack.pop()
        yield node
        try:
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:
            continue


def quiz_frame(application):
    deadline = time.monotonic() + PATIENCE_S
    while time.monotonic() < deadline:
        for index in range(application.childCount):
            frame = application.getChildAtIndex(index)
            if frame is not None and frame.name == "Vorpella":
                return frame
        time.sleep(0.05)
    raise Failure("no quiz window over AT-SPI")


def wait_for_first_question(frame):
    """The question label of the quiz window, once the database has given it its text."""
    deadline = time.monotonic() + PATIENCE_S
    while time.monotonic() < deadline:
        for node in descendants(frame):
            if node.description == "Question" and node.name not in ("", "Lab13"):
                return node.name
        time.sleep(0.1)
    raise Failure("the quiz window never showed its first question")


def check_quiz_window(frame, transcript):
    named_roles = {"push button", "toggle button", "radio button", "check box", "combo box",
                   "text", "entry", "menu", "menu item", "spin button"}
    unnamed = []
    controls = 0
    for node in descendants(frame):
        role = node.getRoleName()
        if role not in named_roles:
            continue
        controls += 1
        if not node.name.strip():
            unnamed.append("%s in %s %r" % (role, node.parent.getRoleName(), node.parent.name))
    transcript.append("Quiz window: %d controls, unnamed: %s" % (controls, unnamed or "none"))
    check(controls >= 10, "the quiz window shows only %d controls over AT-SPI" % controls)
    check(not unnamed, "unnamed controls in the quiz window: %s" % unnamed)
    arrows = [node.name for node in descendants(frame) if node.name.endswith(" record")]
    check({"First record", "Previous record", "Next record", "Last record"} <= set(arrows),
          "the record arrows are not named: %s" % arrows)
    keys = frame.description
    transcript.append("Quiz window description: " + keys)
    for told in ("1 to 4", "Page Up", "Page Down"):
        check(told in keys, "the quiz window does not tell %r: %r" % (told, keys))


def is_question(number, total=None):
    prefix = "Question %d of " % number if total is None else "Question %d of %d" % (number, total)
    return lambda heard: heard[0] == "label" and heard[2].startswith(prefix) and heard[1] != ""


def is_verdict(heard):
    return heard[1].startswith(("Correct. The right answer is: ", "Wrong. The right answer is: "))


def study_session(keyboard, listener, transcript, opened):
    window = keyboard.window("study session")
    keyboard.focus(window)
    transcript.append("")
    transcript.append("Study session, five questions, each answered with the key 1:")
    question = listener.heard[listener.wait("the first study question", is_question(1), opened)]
    transcript.append("  " + speech(question))
    for number in range(1, 6):
        check("Keys 1 to 4" in question[2], "the question does not tell its keys: %r" % question[2])
        keyboard.press("1")
        verdict = listener.wait_alone("the verdict of question %d" % number, is_verdict)
        transcript.append("  " + speech(verdict))
        check(verdict[0] == "label", "the verdict is a %s" % verdict[0])
        # The key 1 chose answer A: right exactly when A is the right answer.
        right = verdict[1].split(" The right answer is: ", 1)[1]
        check(verdict[1].startswith("Correct") == right.startswith("A. "),
              "the verdict does not fit the right answer: %r" % verdict[1])
        check("Enter or Space" in verdict[2], "the verdict does not say how to go on")
        keyboard.press("Return")
        question = listener.wait_alone("study question %d" % (number + 1),
                                       is_question(number + 1))
        transcript.append("  " + speech(question))
        check(not question[1].startswith(("Correct", "Wrong")), "the question is the verdict")


def practice_exam(keyboard, listener, transcript, opened):
    window = keyboard.window("practice exam")
    keyboard.focus(window)
    transcript.append("")
    transcript.append("Technician practice exam, each question answered with the key 1:")
    first = listener.heard[listener.wait("the first exam question", is_question(1), opened)]
    total = int(first[2].split(" of ")[1].split(".")[0])
    check(total == 35, "the exam has %d questions" % total)
    transcript.append("  " + speech(first))
    for number in range(1, total + 1):
        keyboard.press("1")
        chosen = listener.wait_alone("the answer chosen in question %d" % number,
                                     lambda heard: heard[1].startswith("A. "))
        last = number == total
        keyboard.press("Return" if last else "Right")
        if last:
            result = listener.wait_alone(
                "the exam's result",
                lambda heard: heard[1].startswith(("Passed: ", "Not passed: ")))
        else:
            following = listener.wait_alone("exam question %d" % (number + 1),
                                            is_question(number + 1, total))
        if number <= 3:
            transcript.append("  " + speech(chosen))
            transcript.append("  " + speech(following))
    transcript.append("  ...")
    transcript.append("  " + speech(result))
    check(" correct; the pass mark is 26." in result[1], "the result says no score: %r" % result[1])


def choose_from_exam_menu(frame, listener, item):
    """Chooses an item of the quiz window's Exam menu, as a screen reader user does through
    its action; returns the number of foci heard before."""
    for node in descendants(frame):
        if node.getRoleName() == "menu item" and node.name == item:
            opened = len(listener.heard)
            node.queryAction().doAction(0)
            return opened
    raise Failure("no menu item %r in the quiz window" % item)


def run(arguments):
    # Debian's python3-pyatspi; imported once the bus is there.
    skip_unless(importlib.util.find_spec("pyatspi"), "no python3-pyatspi")
    launcher = next((path for path in BUS_LAUNCHERS if os.access(path, os.X_OK)), None)
    skip_unless(launcher, "no at-spi-bus-launcher")
    skip_unless(os.path.isfile(os.path.join(arguments.pool_folder, "Vask2.mdb")),
                "no default question database in " + arguments.pool_folder)

    started = []
    display = Display()
    started.append(display.process)
    home = tempfile.mkdtemp(prefix="vorpella-spoken-")
    program = None
    try:
        os.environ["DISPLAY"] = display.name
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ.setdefault("XDG_RUNTIME_DIR", runtime)
        bus = subprocess.Popen([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        started.append(bus)
        import pyatspi
        try:
            pyatspi.Registry.getDesktop(0).childCount
        except Exception as error:
            raise Skip("the AT-SPI bus cannot be reached (%s)" % error)
        listener = Listener(pyatspi)
        keyboard = Keyboard(display.name)

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), LANG="C.UTF-8",
                   ASAN_OPTIONS="detect_leaks=0")
        program = subprocess.Popen([arguments.program], cwd=arguments.pool_folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        started.append(program)
        application = find_application(pyatspi, program.pid)
        frame = quiz_frame(application)
        transcript = []
        transcript.append("Quiz window, first question: " + wait_for_first_question(frame))
        check_quiz_window(frame, transcript)

        opened = choose_from_exam_menu(frame, listener, "Study Session\u2026")
        study_session(keyboard, listener, transcript, opened)

        opened = choose_from_exam_menu(frame, listener, "Technician Practice Exam")
        practice_exam(keyboard, listener, transcript, opened)
        return transcript
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.kill()
                process.wait(timeout=PATIENCE_S)
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the vorpella executable")
    parser.add_argument("--pool-folder", required=True, help="the folder of the default database")
    parser.add_argument("--transcript", help="also write what was heard to this file")
    arguments = parser.parse_args()
    arguments.program = os.path.abspath(arguments.program)
    arguments.pool_folder = os.path.abspath(arguments.pool_folder)

    # A D-Bus session of its own, so that the AT-SPI bus and its listeners are this test's.
    if os.environ.get(BUS_MARK) != "1":
        if not shutil.which("dbus-run-session"):
            print("SKIPPED: no dbus-run-session")
            return SKIPPED
        env = dict(os.environ, **{BUS_MARK: "1"})
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        try:
            session = subprocess.run(["dbus-run-session", "--", "true"], env=env,
                                     capture_output=True, timeout=PATIENCE_S)
        except subprocess.TimeoutExpired:
            session = None
        if session is None or session.returncode != 0:
            print("SKIPPED: no D-Bus session can be started")
            return SKIPPED
        return subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv],
                              env=env).returncode

    started = time.monotonic()
    try:
        transcript = run(arguments)
    except Skip as reason:
        print("SKIPPED: %s" % reason)
        return SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        return FAILED
    text = "\n".join(transcript)
    print(text)
    print("spoken session checked in %.1f s" % (time.monotonic() - started))
    if arguments.transcript:
        with open(arguments.transcript, "w", encoding="utf-8") as out:
            out.write(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

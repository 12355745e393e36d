"""Reads the guide through the accessibility bus, as a screen reader does.

Run by bus-test.sh inside its own D-Bus session, with Debian's python3 and
pyatspi. WORK holds the program, its data file, its guide as
`pbxguide-cli guide --json` prints it, and a runtime folder. Starts an X
server, the AT-SPI bus and the program with accessibility on; opens a page
from the keyboard (a search for a word every family's pages hold); reads the
page surface's text line by line through the bus and compares it with the
page's lines; then presses a top-bar button through its accessible action.
"""

import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WORK = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return None


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def start_x():
    for number in range(150 + os.getpid() % 300, 1000, 7):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-noreset", "-nolisten", "tcp",
                                   "-screen", "0", "1280x800x24"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while time.monotonic() < end and server.poll() is None:
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return server, f":{number}"
            time.sleep(0.1)
        server.kill()
    sys.exit("no X display could be started")


def walk(node, depth=0):
    """Every accessible below node, depth first."""
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find(app, predicate):
    for node in walk(app):
        try:
            if predicate(node):
                return node
        except Exception:
            continue
    return None


def lines_through_bus(text):
    """The text's lines as AT-SPI hands them out at LINE_START boundaries."""
    lines = []
    count = text.characterCount
    offset = 0
    while offset <= count:
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if end <= start and start < count:
            break
        lines.append(line[:-1] if line.endswith("\n") else line)
        if end >= count:
            break
        offset = end
    return lines


def key(display, *names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True,
                   env=dict(os.environ, DISPLAY=display))


def main():
    server, display = start_x()
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_RUNTIME_DIR=os.path.join(WORK, "runtime"), LC_ALL="C.UTF-8")
    program = subprocess.Popen([os.path.join(WORK, "pbxguide")], env=env, cwd=WORK)
    try:
        run(display, program)
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        bus.terminate()
        server.terminate()


def run(display, program):
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "pbxguide":
                return app
        return None

    app = wait_for(application, 30)
    if app is None:
        sys.exit("the program did not appear on the accessibility bus")

    def surface():
        # The page surface on show; the key-programming panel, hidden, is one too.
        return find(app, lambda n: n.getRole() == pyatspi.ROLE_DOCUMENT_FRAME
                    and n.getState().contains(pyatspi.STATE_SHOWING) and n.queryText() is not None)

    page = wait_for(surface, 30)
    check(page is not None, "the page surface is not on the bus")
    if page is None:
        return

    # What a screen reader hears when the page changes.
    heard = []
    listener = lambda event: heard.append(event.type)
    pyatspi.Registry.registerEventListener(listener, "object:text-changed")
    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")

    # A page from the keyboard: Ctrl+F, a word every family's pages hold, Enter.
    wait_for(lambda: find(app, lambda n: n.getRole() == pyatspi.ROLE_TREE), 20)
    # No window manager: the keyboard goes to the main window once it is given the input focus.
    subprocess.run(["xdotool", "search", "--sync", "--name", "Vantiro", "windowfocus", "--sync"], check=True,
                   env=dict(os.environ, DISPLAY=display))
    key(display, "ctrl+f")
    time.sleep(0.5)
    subprocess.run(["xdotool", "type", "--delay", "50", "SP-PHONE"], check=True,
                   env=dict(os.environ, DISPLAY=display))
    time.sleep(1)
    key(display, "Return")

    with open(os.path.join(WORK, "guide.json"), encoding="utf-8") as f:
        guide = json.load(f)
    pages = {}
    for family in guide["families"]:
        for p in family["pages"]:
            lines = [p["heading"]]
            for line in p["lines"]:
                lines.extend(line["text"].split("\r\n"))
            pages.setdefault(p["heading"], lines)

    def page_shown():
        text = page.queryText()
        return text.characterCount > len(page.name) + 1 and page.name in pages

    check(wait_for(page_shown, 20), "no page was shown after the search; the surface reads: %r" % page.name)
    if page.name in pages:
        read = lines_through_bus(page.queryText())
        expected = pages[page.name]
        check(read == expected, "the page read through the bus differs from its lines:\n%r\n%r" % (read, expected))
        print("read %d lines of \"%s\" through the bus" % (len(read) - 1, page.name))
    wait_for(lambda: "object:text-changed:insert" in heard, 5)
    check("object:text-changed:insert" in heard, "no text-changed event for the new page: %r" % heard)

    # A top-bar button pressed through its accessible action opens its window.
    button = find(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "ספר טלפונים")
    check(button is not None, "the phone book button is not on the bus by its Hebrew name")
    if button is not None:
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check(len(names) > 0, "the phone book button has no action")
        if names:
            action.doAction(0)
            opened = wait_for(lambda: find(app, lambda n: n.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX)
                                           and n.name == "רשימת השמות"), 20)
            check(opened is not None, "the button's action did not open the phone book")
    check(program.poll() is None, "the program ended")


if __name__ == "__main__":
    main()
    if failures:
        sys.exit(1)
    print("PASS")

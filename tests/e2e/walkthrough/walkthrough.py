#!/usr/bin/python3
"""The whole workflow through the real program, as assistive technology drives it: every step finds
the windows' controls on the accessibility bus by role and name and uses them.

It starts the offline practice mode (the quillon-practice launcher: the sandbox keeping its state,
the program in sandbox mode) on an empty data folder, and again at the end to find everything kept;
then on a new practice home, seeded, with fourteen businesses more, for the overview of twenty
businesses after Refresh All and the reminder at the next start.
Run inside a virtual display and a private session bus (walkthrough.sh does both):
    walkthrough.py QUILLON SANDBOX LAUNCHER WORKBOOK OUTPUT_FOLDER
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse
import urllib.request

import pyatspi

import add_businesses

QUILLON, SANDBOX, LAUNCHER, WORKBOOK, OUTPUT = sys.argv[1:6]
ADD_BUSINESSES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "add_businesses.py")
TIMEOUT = 60
SHOTS = os.path.join(OUTPUT, "screenshots")
ROOT = tempfile.mkdtemp(prefix="quillon-walkthrough-")
PROMPT_LOG = os.path.join(ROOT, "prompts.jsonl")
processes = []
step = "start"
shot_count = 0


class StepFailed(Exception):
    pass


def note(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


def begin(name):
    global step
    step = name
    note("step: " + name)


def poll(what, probe, timeout=TIMEOUT):
    """Calls probe until it gives something true; fails the step with `what` after the timeout."""
    end = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < end:
        ended = next((p for p in processes if p.poll() is not None), None)
        if ended:
            raise StepFailed(f"{step}: {ended.args[0]} ended with {ended.returncode} while waiting for {what}")
        try:
            found = probe()
            if found:
                return found
        except Exception as error:  # the tree changes under the walk while windows open and close
            last_error = error
        time.sleep(0.25)
    raise StepFailed(f"{step}: timed out waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))


def screenshot(name):
    global shot_count
    if shot_count == 0:
        shutil.rmtree(SHOTS, ignore_errors=True)
    shot_count += 1
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, f"{shot_count:02d}-{name}.png")
    subprocess.run(["import", "-window", "root", path], check=False, timeout=60)


# ---- the accessibility tree ----

def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "quillon":
            return app
    return None


def role_of(acc):
    return acc.getRoleName()


def name_of(acc):
    return (acc.name or "").strip()


def descendants(acc, depth=0):
    """Every accessible below acc, without going into tables (a sheet has a million cells)."""
    if depth > 40:
        return
    for child in acc:
        if child is None:
            continue
        yield child
        if child.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
            yield from descendants(child, depth + 1)


def windows():
    app = application()
    return [w for w in app if w is not None] if app else []


def window(title):
    return poll(f'the window "{title}"', lambda: next((w for w in windows() if name_of(w) == title and
                                                         w.getState().contains(pyatspi.STATE_SHOWING)), None))


def window_gone(title):
    poll(f'the window "{title}" to close',
         lambda: not any(name_of(w) == title and w.getState().contains(pyatspi.STATE_SHOWING) for w in windows()))


def control(root, role, name, timeout=TIMEOUT):
    return poll(f'a {role} named "{name}" in "{name_of(root)}"',
                lambda: next((c for c in descendants(root) if role_of(c) == role and name_of(c) == name), None),
                timeout)


def enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


def press(acc):
    poll(f'"{name_of(acc)}" to be enabled', lambda: enabled(acc))
    actions = acc.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i).lower() in ("press", "click", "activate", "toggle"):
            actions.doAction(i)
            return
    actions.doAction(0)


def set_text(acc, text):
    acc.queryEditableText().setTextContents(text)


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return name_of(acc)


def table_rows(table):
    t = table.queryTable()
    rows = []
    for r in range(t.nRows):
        rows.append([name_of(t.getAccessibleAt(r, c)) for c in range(t.nColumns)])
    return rows


def centre(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=30)


def dump_tree():
    for w in windows():
        print(f"--- window {role_of(w)} {name_of(w)!r}")
        for c in descendants(w):
            try:
                print(f"    {role_of(c)} {name_of(c)!r} enabled={enabled(c)}")
            except Exception:
                pass


# ---- the program, its sandbox and its prompts ----

def prompts():
    try:
        with open(PROMPT_LOG, encoding="utf-8") as log:
            return [json.loads(line) for line in log if line.strip()]
    except FileNotFoundError:
        return []


PRACTICE = os.path.join(ROOT, "practice")


def practice_env(instance, home, program):
    env = dict(os.environ)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    env.update({
        "QUILLON_PRACTICE_HOME": home,
        "QUILLON_PROGRAM": program,
        "QUILLON_SANDBOX": SANDBOX,
        "QUILLON_INSTANCE_FOLDER": instance,
        "QUILLON_PROMPT_LOG": PROMPT_LOG,
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
    })
    return env


def start_practice(instance, home=PRACTICE):
    """The practice mode as its desktop entry starts it; gives the launcher and the sandbox's facts."""
    process = subprocess.Popen([LAUNCHER], env=practice_env(instance, home, QUILLON), stdout=subprocess.DEVNULL)
    processes.append(process)
    facts_file = os.path.join(home, "sandbox", "sandbox.out")

    def facts():
        try:
            with open(facts_file, encoding="utf-8") as out:
                lines = dict(l.rstrip("\n").partition("=")[::2] for l in out if "=" in l)
        except FileNotFoundError:
            return None
        return lines if "account-password" in lines else None

    return process, poll("the practice sandbox's facts", facts)


def close_program(process):
    # SIGTERM to the launcher closes the main window the ordinary way, as the desktop's close
    # would, and then stops the practice sandbox.
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise StepFailed(f"{step}: the program did not close")
    processes.remove(process)
    if code != 0:
        raise StepFailed(f"{step}: the program ended with {code}")


def sign_in(address, user_id, password):
    """Signs in on the authorisation page the program opened, as a person would, and gives the code
    to paste; None when the page sent the browser back to the program, which took the code itself."""
    parts = urllib.parse.urlsplit(address)
    form = dict(urllib.parse.parse_qsl(parts.query))
    form.update({"userId": user_id, "password": password, "decision": "grant"})
    target = urllib.parse.urlunsplit((parts.scheme, parts.netloc, parts.path, "", ""))
    # A loopback redirect is followed to the program's listener, as a browser follows it.
    with urllib.request.urlopen(target, data=urllib.parse.urlencode(form).encode(), timeout=30) as answer:
        page = answer.read().decode("utf-8")
    if "Quillon has received authority for " in page:
        return None
    start = page.find("Success code=")
    if start < 0:
        raise StepFailed(f"{step}: the sign-in page gave no code:\n{page[:2000]}")
    return page[start + len("Success code="):page.index("<", start)].strip()


def set_clipboard(text):
    subprocess.run(["xclip", "-selection", "clipboard", "-i", "-loops", "0"], input=text.encode(), check=True,
                   timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, close_fds=True)


def clipboard():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=30).stdout.decode()


def fill_account_if_asked(facts):
    """The vendor's account, when the program asks for it in its Account window."""
    account = next((w for w in windows() if name_of(w) == "Account" and
                    w.getState().contains(pyatspi.STATE_SHOWING)), None)
    if not account:
        return False
    set_text(control(account, "text", "Account email"), facts["account-email"])
    set_text(control(account, "password text", "Account password"), facts["account-password"])
    press(control(account, "push button", "Ok"))
    window_gone("Account")
    return True


# ---- the walk ----

def walk():
    begin("start the practice mode on an empty data folder")
    instance = os.path.join(ROOT, "instance")
    os.makedirs(instance)
    # An existing practice data folder is never seeded: this one starts empty.
    os.makedirs(os.path.join(PRACTICE, "data"))
    program, facts = start_practice(instance)
    poll("the program on the accessibility bus", application)
    main_title = poll("the main window", lambda: next((name_of(w) for w in windows()
                                                        if name_of(w).startswith("Quillon")), None))

    begin("the Add Business window opens by itself")
    business = window("Add Business")
    screenshot("add-business")
    press(control(business, "push button", "Create"))
    address = control(business, "text", "Address")
    address_text = poll("the test organisation's address", lambda: "Password: " in text_of(address) and text_of(address))
    lines = {k.strip(): v.strip() for k, _, v in (l.partition(":") for l in address_text.splitlines()) if v}
    user_id, user_password = lines["UserId"], lines["Password"]
    vrn = text_of(control(business, "text", "VAT Registration Number"))
    name = text_of(control(business, "text", "Name"))
    note(f"test organisation {name} {vrn} user {user_id}")
    screenshot("business-created")
    press(control(business, "push button", "Save"))
    window_gone("Add Business")

    begin("grant authority")
    main = window(main_title)
    press(control(main, "push button", "Authority"))
    opened = poll("the sign-in page opened", lambda: next((p["open"] for p in prompts() if "open" in p and
                                                            "oauth/authorize" in p["open"]), None))
    grant = window("Grant Authority to Quillon")
    screenshot("grant-authority")
    query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(opened).query))
    if query.get("redirect_uri", "").startswith("http://localhost:") and (
            query.get("code_challenge_method") != "S256" or len(query.get("code_challenge", "")) != 43):
        raise StepFailed(f"{step}: the loopback sign-in carries no S256 challenge: {opened}")
    code = sign_in(opened, user_id, user_password)
    if code is not None:
        set_clipboard(code)
        press(control(grant, "push button", "Paste Code"))
        code_edit = control(grant, "text", "Code:")
        poll("the pasted code", lambda: text_of(code_edit).strip())
        press(control(grant, "push button", "Grant Authority"))
    window_gone("Grant Authority to Quillon")
    poll('the "Authority Granted" message', lambda: any(p.get("caption", "").strip() == "Authority Granted"
                                                         for p in prompts()))

    begin("get the VAT details")
    press(control(main, "push button", "Get"))
    open_grid = control(main, "table", "Open Obligations")
    fulfilled_grid = control(main, "table", "Fulfilled Obligations")
    # HMRC's rate spaces a Get's five requests over two seconds or so, and the grids of the Get after
    # the grant may show for a moment before this one clears them: the rows must stay put until the
    # Get is over (an accessibility action is not held back while it waits, as a click is).
    def settled_rows():
        rows = table_rows(open_grid)
        time.sleep(3)
        return rows if rows and rows == table_rows(open_grid) else None

    poll("open obligations settled in the grid", settled_rows)
    fulfilled_before = len(table_rows(fulfilled_grid))
    screenshot("main-window")

    begin("submit the first open obligation")
    first_open = table_rows(open_grid)[0]
    note(f"first open obligation: {first_open}")
    open_grid.queryTable().getAccessibleAt(0, 0).queryComponent().grabFocus()
    submit_title = "Submit VAT Return"

    def submit_window():
        # The first Submit asks for the vendor's account and ends there; the next one opens the window.
        if fill_account_if_asked(facts):
            press(control(main, "push button", "Submit"))
        return next((w for w in windows() if name_of(w) == submit_title and
                     w.getState().contains(pyatspi.STATE_SHOWING)), None)

    press(control(main, "push button", "Submit"))
    submit = poll("the submit window", submit_window)
    press(control(submit, "push button", "Find file"))

    begin("choose the figures file in the file picker")
    picker = window("Figures File")
    screenshot("file-picker")
    file_name = poll("the file name field", lambda: next(
        (c for c in descendants(picker) if role_of(c) == "text" and "file name" in name_of(c).lower()), None))
    set_text(file_name, WORKBOOK)
    press(control(picker, "push button", "Open"))
    window_gone("Figures File")

    begin("pick the boxes' cells in the preview")
    press(control(submit, "push button", "View spreadsheet"))
    preview = poll("the preview window", lambda: next((w for w in windows() if "return.xlsx" in name_of(w) or
                                                       name_of(w).endswith(".xlsx")), None))
    # The first preview explains itself in a window of its own.
    instructions = window("View")
    screenshot("preview-instructions")
    press(control(instructions, "push button", "Ok"))
    window_gone("View")
    press(control(preview, "page tab", "VAT Return"))
    sheet = control(preview, "table", "VAT Return")
    screenshot("preview")
    for box, row in ((1, 1), (4, 4), (6, 6), (7, 7)):
        cell = poll(f"cell B{row + 1}", lambda: sheet.queryTable().getAccessibleAt(row, 1))
        box_cell = control(submit, "text", f"Box {box} cell")
        for attempt in range(3):
            x, y = centre(cell)
            xdotool("mousemove", str(x), str(y), "click", "3")
            # The cell's menu is not on the accessibility bus while it is open: the keyboard picks
            # the box once the menu has had time to show.
            time.sleep(1 + attempt)
            xdotool("key", "--delay", "100", *(["Down"] * box), "Return")
            try:
                poll(f"box {box}'s cell", lambda: text_of(box_cell) == f"B{row + 1}", timeout=10)
                break
            except StepFailed:
                if attempt == 2:
                    raise
                xdotool("key", "Escape")
    screenshot("boxes-picked")
    press(control(preview, "push button", "Close"))

    begin("submit the return")
    screenshot("submit-return")
    press(control(submit, "push button", "Submit"))
    declaration = window("Submission")
    checkbox = poll("the declaration tick box", lambda: next(
        (c for c in descendants(declaration) if role_of(c) == "check box"), None))
    press(checkbox)
    poll("the declaration ticked", lambda: checkbox.getState().contains(pyatspi.STATE_CHECKED))
    screenshot("declaration")
    press(control(declaration, "push button", "Submit"))
    poll('the "VAT Return Submitted" message', lambda: any(p.get("caption", "").strip() == "VAT Return Submitted"
                                                            for p in prompts()))
    window_gone(submit_title)
    poll("the filed period among the fulfilled obligations",
         lambda: len(table_rows(fulfilled_grid)) == fulfilled_before + 1)

    begin("view the filed return")
    rows = table_rows(fulfilled_grid)
    filed = next(i for i, r in enumerate(rows) if r[:2] == first_open[:2])
    fulfilled_grid.queryTable().getAccessibleAt(filed, 0).queryComponent().grabFocus()
    xdotool("mousemove", *map(str, centre(fulfilled_grid.queryTable().getAccessibleAt(filed, 0))), "click", "1")
    press(control(main, "push button", "View"))
    view = window("View VAT Return")
    copy = control(view, "push button", "Copy")
    poll("the return and its receipt", lambda: enabled(copy))
    receipt_panel = control(view, "panel", "HMRC Submission Receipt")
    poll("the receipt's ID", lambda: any(re.fullmatch(r"[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}", name_of(c))
                                         for c in descendants(receipt_panel) if role_of(c) == "label"))
    screenshot("view-return")

    begin("copy the return")
    press(copy)
    poll("the copied return on the clipboard", lambda: clipboard().startswith("VAT Return Submission"))

    begin("print the return to a PDF file")
    pdf = os.path.join(OUTPUT, "walkthrough-return.pdf")
    if os.path.exists(pdf):
        os.remove(pdf)
    press(control(view, "push button", "Print"))
    printer = poll("the print dialog", lambda: next((w for w in windows() if name_of(w) in ("Print", "Print Document")), None))
    screenshot("print-dialog")
    output = poll("the output file field", lambda: next(
        (c for c in descendants(printer) if role_of(c) == "text" and "file" in name_of(c).lower()), None))
    set_text(output, pdf)
    press(control(printer, "push button", "Print"))
    poll("the printed PDF", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 1000)
    press(control(view, "push button", "Close"))
    window_gone("View VAT Return")

    begin("look at the business's penalties and interest")
    # The practice's organisation carries a point and a late-payment penalty with interest running.
    press(control(main, "menu item", "Penalties and Interest..."))
    penalties = window("Penalties and Interest")
    poll("the penalties", lambda: enabled(control(penalties, "push button", "Copy")))
    interest = control(penalties, "push button", "Show Interest")
    if enabled(interest):
        press(interest)
        poll("the penalty's interest", lambda: any(name_of(c).startswith("Financial details of")
                                                   for c in descendants(penalties) if role_of(c) == "label"))
    screenshot("penalties")
    press(control(penalties, "push button", "Close"))
    window_gone("Penalties and Interest")

    begin("close the program")
    screenshot("before-close")
    close_program(program)

    begin("start the practice mode again: the same data and the sandbox's kept state")
    program, _ = start_practice(instance)
    main = window(main_title)
    # On this bus a combo box reads its current text as its name.
    control(main, "combo box", name)
    fulfilled_grid = control(main, "table", "Fulfilled Obligations")
    poll("the filed period among the fulfilled obligations",
         lambda: any(r[:2] == first_open[:2] for r in table_rows(fulfilled_grid)))
    screenshot("restarted")
    close_program(program)

    begin("an overview of twenty businesses in mixed states")
    home = os.path.join(ROOT, "practice-overview")
    # The launcher's first start seeds a new practice home with the test organisation and five
    # businesses with authority; a stand-in program adds fourteen more, ten of them with authority.
    seeded = subprocess.run([LAUNCHER, "14", "10"], env=practice_env(instance, home, ADD_BUSINESSES),
                            stdout=subprocess.DEVNULL, timeout=TIMEOUT, check=False)
    if seeded.returncode != 0:
        raise StepFailed(f"{step}: adding the businesses ended with {seeded.returncode}")
    with open(os.path.join(home, "data", "Quillon", "Clients.dat"), encoding="ascii") as data:
        businesses = [json.loads(line) for line in data if line.strip()]
    # The facts of the stand-in's start are not this start's.
    os.remove(os.path.join(home, "sandbox", "sandbox.out"))
    program, facts = start_practice(instance, home)
    main = window(main_title)
    # The selected test organisation has no authority: the program asks for it first.
    press(control(window("Grant Authority to Quillon"), "push button", "Cancel"))
    window_gone("Grant Authority to Quillon")
    # HMRC is unavailable for one business with authority: its row keeps the failure.
    failing = businesses[6]
    add_businesses.control(facts, "override", {
        "method": "GET", "path": f"/organisations/vat/{failing['vrn']}/", "status": 503,
        "contentType": "application/json",
        "body": json.dumps({"code": "SERVER_ERROR", "message": "Service unavailable"})})
    press(control(main, "menu item", "Overview of All Businesses..."))
    overview = window("Overview of All Businesses")
    # The whole table on the screen, where a person would make the window larger.
    subprocess.run(["xdotool", "search", "--name", "Overview of All Businesses", "windowmove", "10", "10",
                    "windowsize", "1260", "1000"], check=False, timeout=30)
    # Opening refreshes every row older than the age setting, in the background: here every
    # business with authority. HMRC's rate of 3 requests a second makes their four requests each
    # take about 20 s.
    poll("the refresh of every business", lambda: next(
        (c for c in descendants(overview) if role_of(c) == "label" and name_of(c).startswith("Refreshed")), None),
        timeout=90)
    rows = table_rows(control(overview, "table", "Businesses"))
    if len(rows) != len(businesses) or len(rows) != 20:
        raise StepFailed(f"{step}: {len(rows)} rows for {len(businesses)} businesses")
    screenshot("overview")
    press(control(overview, "push button", "Close"))
    window_gone("Overview of All Businesses")
    close_program(program)

    begin("start again: one reminder of what needs doing")
    os.remove(os.path.join(home, "sandbox", "sandbox.out"))
    program, _ = start_practice(instance, home)
    main = window(main_title)
    press(control(window("Grant Authority to Quillon"), "push button", "Cancel"))
    window_gone("Grant Authority to Quillon")
    # This bus has no notification service: the reminder is the main window's line.
    line = poll("the reminder line", lambda: next((c for c in descendants(main) if role_of(c) == "label" and
                                                    name_of(c).startswith("Overview reminder: ")), None))
    if "returns overdue" not in name_of(line):
        raise StepFailed(f"{step}: the reminder says {name_of(line)!r}")
    note(f"reminder: {name_of(line)}")
    screenshot("reminder")
    close_program(program)
    note("walk complete")


def main():
    code = 0
    try:
        walk()
    except Exception as error:
        code = 1
        print(f"FAILED at step {step!r}: {error}", flush=True)
        traceback.print_exc()
        try:
            screenshot("failure")
        except Exception:
            pass
        print("--- prompt log")
        for entry in prompts():
            print(json.dumps(entry))
        try:
            dump_tree()
        except Exception as dump_error:
            print(f"(no accessible tree: {dump_error})")
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(ROOT, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())

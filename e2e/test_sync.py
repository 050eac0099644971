"""Sync in the real program (yoxel-e2e) against the service stand-in, whose tables live in a
throwaway PostgreSQL cluster: a person sets sync up with an e-mailed code and uploads this device's
tasks; a row another device writes arrives with "Sync now"; a restart keeps the sign-in; signing
out while the server cannot be told leaves no sign-in stored; a second device with tasks of its
own, whose first sign-in gets no answer, is asked to merge, starts fresh and finds the backup made
first."""
import os
import re

from harness import open_settings, running, wait_until
from standins import ServiceStandin

DB = "sqlite:vorlane.db"
EMAIL = "ada@example.test"
CANT_REACH = "Can't reach the server — you're still local-first; try again later."
SYNCED = re.compile(r"^Synced\. Last sync .+\.$")


def sql(app, query, values=None, cmd="select"):
    status, rows = app.invoke("main", f"plugin:sql|{cmd}", {"db": DB, "query": query, "values": values or []})
    assert status == "ok", rows
    return rows


def add_local_tasks(app, *titles):
    for i, title in enumerate(titles):
        sql(app, "INSERT INTO task (id, title, created_at, updated_at) VALUES ($1, $2, $3, $3)",
            [f"local-{i}", title, "2026-03-01T09:00:00.000Z"], cmd="execute")


def open_sync(app):
    """The main page on Settings' "Account & Sync" tab, where the Sync section stands."""
    main = open_settings(app, "Account & Sync")
    wait_until(lambda: main.execute("return document.querySelector('.vl-sync') !== null"), what="the Sync section")
    return main


def click(main, label):
    wait_until(lambda: main.execute(
        "const b = [...document.querySelectorAll('.vl-sync button')].find(b => b.textContent === arguments[0]);"
        "if (!b || b.disabled) return false; b.click(); return true;", label), what=f"the button {label!r}")


def text(main, css):
    return main.execute("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", css)


def type_into(main, css, value):
    main.send_keys(main.find(css), value)


def wait_status(main, pattern=SYNCED, timeout=20):
    return wait_until(lambda: (lambda t: t if t and pattern.match(t) else None)(text(main, ".vl-sync-status")),
                      timeout=timeout, what=f"the status {pattern.pattern}")


def test_sync_set_up_travel_restart_sign_out_and_a_fresh_second_device(build):
    standin = ServiceStandin()
    try:
        with running(build, binary="yoxel-e2e", env=standin.app_env()) as app:
            first_device(app, standin)
        with running(build, binary="yoxel-e2e", env=standin.app_env()) as second:
            fresh_second_device(second, standin)
    finally:
        standin.stop()


def first_device(app, standin):
    """Set-up by code with the upload question, a row from another device, a restart, sign-out."""
    main = open_sync(app)
    add_local_tasks(app, "Pay rent")

    # Set up with an e-mailed code; the device's task goes up when asked.
    click(main, "Set up sync")
    wait_until(lambda: text(main, ".vl-sync-host") == f"Signing in to: 127.0.0.1:{standin.port}", what="the email view")
    type_into(main, ".vl-sync input[type=email]", EMAIL)
    click(main, "Email me a code")
    wait_until(lambda: main.execute("return document.querySelector('.vl-sync input[inputmode=numeric]') !== null"),
               what="the code view")
    type_into(main, ".vl-sync input[inputmode=numeric]", standin.otp(EMAIL))
    click(main, "Verify")
    wait_until(lambda: text(main, ".vl-sync-dialog h3") == "Upload existing tasks?", what="the upload question")
    assert text(main, ".vl-sync-dialog p") == \
        "This device has 1 local task. Upload them to this account, or keep them local only?"
    click(main, "Upload to this account")
    wait_status(main)
    assert [r["title"] for r in standin.sql("SELECT title FROM task")] == ["Pay rent"]

    # Another device of the account writes a task; "Sync now" brings it.
    account = standin.account_user(EMAIL, "a password")
    standin.upsert(account["session"], "task", {
        "id": "from-phone", "title": "Call the plumber", "created_at": "2026-03-02T09:00:00Z",
        "updated_at": "2026-03-02T09:00:00Z", "due_at": "2026-03-10"})
    click(main, "Sync now")
    wait_until(lambda: sql(app, "SELECT title, due_at FROM task WHERE id = 'from-phone'")
               == [{"title": "Call the plumber", "due_at": "2026-03-10"}], what="the other device's task")
    # The store has it: the one case's count of open tasks in the sidebar.
    wait_until(lambda: text(main, ".vl-side-cases .vl-side-count") == "2", what="the task in the store")

    # A restart keeps the sign-in: sync starts by itself and pulls again.
    app.stop_keeping_home()
    standin.upsert(account["session"], "task", {
        "id": "while-closed", "title": "Book the dentist", "created_at": "2026-03-03T09:00:00Z",
        "updated_at": "2026-03-03T09:00:00Z"})
    app.launch()
    main = open_sync(app)
    wait_status(main)
    wait_until(lambda: sql(app, "SELECT title FROM task WHERE id = 'while-closed'"), what="the task pulled at launch")
    assert any(k.startswith("sb-") for k in main.execute("return Object.keys(localStorage)"))

    # Signing out while the server cannot be told: nothing of the sign-in stays on the device.
    standin.fail_auth("logout", drop=True)
    click(main, "Sign out & turn off")
    wait_until(lambda: text(main, ".vl-sync-message") == "Sync is off. This device keeps a detached copy of everything.",
               what="the signed-out note")
    assert [r for r in standin.requests() if r["route"] == "auth" and r["key"] == "logout"]
    assert not [k for k in main.execute("return Object.keys(localStorage)") if k.startswith("sb-")]
    assert sql(app, "SELECT * FROM sync_state") == []


def fresh_second_device(second, standin):
    """A second device with tasks of its own: the account's count in the question, a fresh start
    after a backup."""
    main = open_sync(second)
    add_local_tasks(second, "Old note", "Old errand")
    click(main, "Set up sync")
    click(main, "Use a password instead")
    type_into(main, ".vl-sync input[type=email]", EMAIL)
    type_into(main, ".vl-sync input[type=password]", "a password")
    # No answer (the connection drops): the web view's own words ("Load failed") never show.
    standin.fail_auth("password", drop=True)
    click(main, "Sign in")
    wait_until(lambda: text(main, ".vl-sync-message") == CANT_REACH, what="the note that the server is out of reach")
    click(main, "Sign in")
    wait_until(lambda: text(main, ".vl-sync-dialog h3") == "Both sides have tasks", what="the merge question")
    assert text(main, ".vl-sync-dialog p") == ("This device has 2 local tasks; your account already holds 3. "
                                               "Merge them in, or start this device fresh from your account?")
    click(main, "Start fresh (local backed up)")
    wait_status(main)
    folder = os.path.join(second.home, ".local/share/app.yoxel.vorlane")
    assert [n for n in os.listdir(folder) if re.fullmatch(r"vorlane\.pre-sync-fresh-\d+\.bak", n)]
    titles = sorted(r["title"] for r in sql(second, "SELECT title FROM task"))
    assert titles == ["Book the dentist", "Call the plumber", "Pay rent"]

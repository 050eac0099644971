"""The main page's database at start-up: created, backed up and migrated in the per-user folder, or
a failure page when the file cannot be used."""
import os
import sqlite3

from harness import LAUNCH_TIMEOUT, running, wait_frame_ready, wait_until

# The sidebar's cases with their counts of open rows.
CASES = ("return [...document.querySelectorAll('.vl-side-cases .vl-side-item')]"
         ".map(e => [e.querySelector('.vl-side-name').textContent, e.querySelector('.vl-side-count').textContent])")
ROOT_TEXT = "return document.getElementById('root').textContent"


def user_folder(app):
    return os.path.join(app.home, ".local", "share", "app.yoxel.vorlane")


def main_window_shown(app):
    windows = app.x_windows()
    return "Yoxel" in windows and app.is_mapped(windows["Yoxel"])


def test_first_start_creates_and_migrates_the_database_with_nothing_to_back_up(build):
    with running(build) as app:
        main = app.page("main")
        wait_frame_ready(main)
        cases = main.execute(CASES)
        assert cases == [["Tasks", ""]], cases  # no open task in the one case
        wait_until(lambda: main_window_shown(app), what="the main window shown")
        folder = user_folder(app)
        assert os.path.isfile(os.path.join(folder, "vorlane.db"))
        # The new file was empty: there was nothing to copy.
        assert not os.path.exists(os.path.join(folder, "vorlane.pre-v14.bak"))
        assert app.invoke("main", "plugin:sql|select", {"db": "sqlite:vorlane.db", "query": "PRAGMA user_version"}) == \
            ("ok", [{"user_version": 14}])
        kind, rows = app.invoke("main", "plugin:sql|select",
                                {"db": "sqlite:vorlane.db", "query": "SELECT key, value FROM settings ORDER BY key"})
        assert kind == "ok"
        settings = {row["key"]: row["value"] for row in rows}
        # What the first start itself records (other services, such as telemetry, add their own keys).
        assert {k: settings.get(k) for k in ("activeCaseId", "calendarShowTasks", "pendingArchiveDays")} == \
            {"activeCaseId": "tasks", "calendarShowTasks": "1", "pendingArchiveDays": "30"}
        assert main.execute("return document.documentElement.dataset.skin") == "daylight"


def test_an_older_database_with_tasks_is_backed_up_before_it_is_migrated(build):
    # A file from before versions were recorded (step 1's two tables), holding one task.
    def older_database(app):
        os.makedirs(user_folder(app))
        with sqlite3.connect(os.path.join(user_folder(app), "vorlane.db")) as db:
            db.execute("CREATE TABLE task (id TEXT PRIMARY KEY, title TEXT NOT NULL, notes TEXT, category TEXT NOT NULL "
                       "DEFAULT 'other', urgency INTEGER NOT NULL DEFAULT 45, importance INTEGER NOT NULL DEFAULT 55, "
                       "status TEXT NOT NULL DEFAULT 'open', due_at TEXT, remind_at TEXT, checkin_at TEXT, checkin_count "
                       "INTEGER NOT NULL DEFAULT 0, calendar_bound INTEGER NOT NULL DEFAULT 0, source TEXT NOT NULL "
                       "DEFAULT 'manual', created_at TEXT NOT NULL, updated_at TEXT NOT NULL)")
            db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
            db.execute("INSERT INTO task (id, title, created_at, updated_at) VALUES ('t1', 'Kept', '2020-01-01', '2020-01-01')")

    with running(build, prepare=older_database) as app:
        main = app.page("main")
        wait_frame_ready(main)
        backup = os.path.join(user_folder(app), "vorlane.pre-v14.bak")
        assert os.path.isfile(backup)
        with sqlite3.connect(f"file:{backup}?mode=ro", uri=True) as copy:
            assert copy.execute("SELECT id, title FROM task").fetchall() == [("t1", "Kept")]
            assert copy.execute("PRAGMA user_version").fetchone() == (0,)
        assert app.invoke("main", "plugin:sql|select", {"db": "sqlite:vorlane.db", "query": "SELECT id FROM task"}) == \
            ("ok", [{"id": "t1"}])


def unreadable_database_shows_the_failure_page(build, make_bad_file, detail):
    def bad_database(app):
        os.makedirs(user_folder(app))
        make_bad_file(os.path.join(user_folder(app), "vorlane.db"))

    with running(build, prepare=bad_database) as app:
        main = app.page("main")
        text = wait_until(lambda: (main.execute(ROOT_TEXT) or "").startswith("Vorlane could not") and main.execute(ROOT_TEXT),
                          timeout=LAUNCH_TIMEOUT, what="the failure page")
        assert text == "Vorlane could not open its local database." + detail, text
        wait_until(lambda: main_window_shown(app), what="the failure page's window shown")
        assert main.execute("return document.querySelector('.vl-shell')") is None
        assert not os.path.exists(os.path.join(user_folder(app), "vorlane.pre-v14.bak"))
        assert app.proc.poll() is None


def test_a_directory_named_vorlane_db_shows_the_failure_page(build):
    unreadable_database_shows_the_failure_page(build, os.makedirs, "unable to open database file")


def test_a_garbage_vorlane_db_shows_the_failure_page(build):
    def garbage(path):
        with open(path, "wb") as f:
            f.write(b"this is not a database, just some bytes " * 200)
    unreadable_database_shows_the_failure_page(build, garbage, "file is not a database")


def test_backups_of_the_open_database_keep_its_locks(build):
    """A backup of the database the page holds must leave the program's locks on it: another SQLite
    program reading it afterwards then leaves its log alone, and later writes survive a crash."""
    with running(build) as app:
        main = app.page("main")
        wait_frame_ready(main)
        database = os.path.join(user_folder(app), "vorlane.db")
        assert app.invoke("main", "backup_database", {"targetVersion": 99})[0] == "ok"
        assert app.invoke("main", "backup_database_labeled", {"label": "before sync"})[0] == "ok"

        outside = sqlite3.connect(database)
        assert outside.execute("SELECT count(*) FROM settings").fetchone()[0] > 0
        outside.close()  # the last connection it believes: it would checkpoint and delete the log
        assert os.path.exists(database + "-wal")
        fd_folder = f"/proc/{app.proc.pid}/fd"
        targets = []
        for fd in os.listdir(fd_folder):
            try:
                targets.append(os.readlink(os.path.join(fd_folder, fd)))
            except OSError:
                pass
        assert not [t for t in targets if "vorlane.db" in t and t.endswith("(deleted)")], targets

        assert app.invoke("main", "plugin:sql|execute", {
            "db": "sqlite:vorlane.db", "query": "CREATE TABLE probe(x); INSERT INTO probe VALUES ('kept')"})[0] == "ok"
        app.proc.kill()
        app.proc.wait()
        after = sqlite3.connect(database)
        assert after.execute("SELECT x FROM probe").fetchall() == [("kept",)]
        after.close()

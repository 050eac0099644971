"""What the program keeps is private to the user, and the page reaches no file through it: every
folder and file in the per-user folders is the user's alone (a fresh start, and an earlier install
made so at start-up), and the SQL service refuses what would reach files elsewhere."""
import os
import sqlite3
import stat

from harness import SETTLED_USER, running, seed_settings, user_folder, wait_frame_ready, wait_until

PNG = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A] + [0] * 56


def cache_folder(app):
    return os.path.join(app.home, ".cache", "app.yoxel.vorlane")


def modes_under(*tops):
    """{path: st_mode} of every folder and file under `tops` (links are not followed)."""
    found = {}
    for top in tops:
        found[top] = os.lstat(top).st_mode
        for folder, subfolders, files in os.walk(top):
            for name in subfolders + files:
                path = os.path.join(folder, name)
                found[path] = os.lstat(path).st_mode
    return found


def not_private(modes):
    """The entries that are not a folder of mode 0700, or a file (or socket) of mode 0600."""
    return {path: oct(mode) for path, mode in modes.items()
            if stat.S_IMODE(mode) != {stat.S_IFDIR: 0o700, stat.S_IFREG: 0o600, stat.S_IFSOCK: 0o600}.get(stat.S_IFMT(mode))}


def use_every_store(app):
    """Makes the program write to each of its stores: the database and its log, a backup, the
    wallpaper overlay, and the web view's local storage (where the crash log and the sign-in are)."""
    main = app.page("main")
    wait_frame_ready(main)
    status, _ = app.invoke("main", "plugin:sql|execute", {
        "db": "sqlite:vorlane.db", "values": [],
        "query": "INSERT INTO task (id, title, created_at, updated_at) VALUES ('t1', 'A private title', 'x', 'x')"})
    assert status == "ok"
    assert app.invoke("main", "backup_database", {"targetVersion": 99})[0] == "ok"
    assert app.invoke("main", "save_wallpaper_png", {"bytes": PNG}) == ("ok", None)
    main.execute("localStorage.setItem('vl:e2e-private', 'a refresh token')")


def test_a_first_start_keeps_every_folder_and_file_private(build):
    with running(build) as app:  # an empty HOME
        use_every_store(app)
        app.stop_keeping_home()
        modes = modes_under(user_folder(app), cache_folder(app))
    names = {os.path.relpath(p, app.home) for p in modes}
    for expected in (".local/share/app.yoxel.vorlane/vorlane.db-wal", ".local/share/app.yoxel.vorlane/vorlane.pre-v99.bak",
                     ".local/share/app.yoxel.vorlane/wallpaper-overlay.png"):
        assert expected in names, sorted(names)
    assert any("localstorage" in n for n in names), sorted(names)
    assert not_private(modes) == {}, not_private(modes)


def test_an_earlier_install_is_made_private_at_start(build):
    def earlier_install(app):
        seed_settings(app, SETTLED_USER)
        storage = os.path.join(user_folder(app), "webview", "localstorage")
        os.makedirs(storage)
        with open(os.path.join(storage, "yoxel_localhost_0.localstorage"), "w") as f:
            f.write("tokens")
        os.makedirs(cache_folder(app))
        with open(os.path.join(cache_folder(app), "cached"), "w") as f:
            f.write("x")
        for path in modes_under(user_folder(app), cache_folder(app)):
            os.chmod(path, 0o755 if os.path.isdir(path) else 0o644)

    with running(build, prepare=earlier_install) as app:
        wait_frame_ready(app.page("main"))
        app.stop_keeping_home()
        left = not_private(modes_under(user_folder(app), cache_folder(app)))
        assert left == {}, left


def test_the_page_reaches_no_file_outside_its_folder(build):
    def other_programs_database(app):
        seed_settings(app, SETTLED_USER)
        with sqlite3.connect(os.path.join(app.tmp, "other.db")) as db:
            db.execute("CREATE TABLE secret (x)")
            db.execute("INSERT INTO secret VALUES ('kept')")

    with running(build, prepare=other_programs_database) as app:
        wait_frame_ready(app.page("main"))
        before = sorted(os.listdir(app.tmp))
        other = os.path.join(app.tmp, "other.db")
        elsewhere = " is not allowed: statements reach only the database they were sent to"
        refused = [
            (f"ATTACH DATABASE '{other}' AS other", "ATTACH" + elsewhere),
            (f"ATTACH '{app.tmp}/made.db' AS made", "ATTACH" + elsewhere),
            ("DETACH main", "DETACH" + elsewhere),
            (f"VACUUM INTO '{app.tmp}/copy.db'", "VACUUM INTO is not allowed: statements write no other database file"),
            (f"PRAGMA temp_store_directory = '{app.tmp}'",
             "PRAGMA temp_store_directory is not allowed: it changes the files the database is kept in"),
            ("PRAGMA journal_mode = MEMORY", "PRAGMA journal_mode is not allowed: it changes the files the database is kept in"),
            (f"SELECT load_extension('{app.tmp}/evil.so')", "load_extension is not allowed: statements load no code"),
        ]
        for query, error in refused:
            for command in ("execute", "select"):
                answer = app.invoke("main", f"plugin:sql|{command}", {"db": "sqlite:vorlane.db", "query": query, "values": []})
                assert answer == ("err", error), (command, query, answer)
        assert sorted(os.listdir(app.tmp)) == before
        with sqlite3.connect(other) as db:
            assert db.execute("SELECT x FROM secret").fetchall() == [("kept",)]
        # The page's own statements still work: its schema version, in the database it loaded.
        assert app.select("PRAGMA user_version") == [{"user_version": 14}]
        assert app.select("PRAGMA journal_mode") == [{"journal_mode": "wal"}]

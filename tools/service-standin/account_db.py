"""The hosted project's rows: a throwaway PostgreSQL cluster (Debian's packages) in a temporary
folder, reached over a Unix socket only, made on first use and removed when the stand-in ends.

initdb refuses to run as root: as root the cluster is made and served by the `postgres` user,
which owns the temporary folder. Every request runs in its own transaction as the role the
caller's token gives (`authenticated` with the user id, or `anon`), so row-level security and
the server's errors are PostgreSQL's own.
"""
import contextlib
import ctypes
import glob
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import psycopg2
import psycopg2.pool

HERE = os.path.dirname(os.path.abspath(__file__))
# The account tables, then the owner's usage statistics.
SCHEMA_FILES = [os.path.join(HERE, name) for name in ("hosted_schema.sql", "analytics_schema.sql")]
SCHEMAS = ("public", "auth", "private")


def _bin(name):
    found = sorted(glob.glob(f"/usr/lib/postgresql/*/bin/{name}"), key=lambda p: int(p.split("/")[4]))
    if not found:
        raise RuntimeError(f"PostgreSQL's {name} is not installed (Debian package postgresql)")
    return found[-1]


def _die_with_parent():
    # The server must not outlive a stand-in that was killed: ask for SIGTERM when it goes.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Cluster:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="yx-hosted-pg-")
        self.data = os.path.join(self.folder, "data")
        self.socket_dir = os.path.join(self.folder, "socket")
        os.mkdir(self.socket_dir, 0o700)
        self.run_as = {}
        if os.geteuid() == 0:
            account = pwd.getpwnam("postgres")
            for path in (self.folder, self.socket_dir):
                os.chown(path, account.pw_uid, account.pw_gid)
            self.run_as = {"user": account.pw_uid, "group": account.pw_gid, "extra_groups": []}
        self.server = None
        self.pool = None
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        subprocess.run(
            [_bin("initdb"), "-D", self.data, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C",
             "--no-sync", "--no-instructions"],
            cwd=self.folder, check=True, capture_output=True, **self.run_as)
        log = open(os.path.join(self.folder, "server.log"), "w")
        self.server = subprocess.Popen(
            [_bin("postgres"), "-D", self.data, "-k", self.socket_dir, "-c", "listen_addresses=",
             "-c", "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off",
             "-c", "max_connections=20", "-c", "TimeZone=UTC"],
            cwd=self.folder, stdout=log, stderr=subprocess.STDOUT, preexec_fn=_die_with_parent, **self.run_as)
        log.close()
        deadline = time.monotonic() + 20
        while True:
            try:
                psycopg2.connect(**self._address()).close()
                break
            except psycopg2.OperationalError:
                if self.server.poll() is not None or time.monotonic() > deadline:
                    with open(os.path.join(self.folder, "server.log")) as f:
                        raise RuntimeError("the PostgreSQL server did not start: " + f.read()[-2000:])
                time.sleep(0.02)
        self.pool = psycopg2.pool.ThreadedConnectionPool(1, 8, **self._address())
        self.load_schema()

    def _address(self):
        return {"host": self.socket_dir, "user": "postgres", "dbname": "postgres", "options": "-c TimeZone=UTC"}

    def load_schema(self):
        """Drops the tables and everything tests added, and makes them anew from the schema file."""
        with self.connection() as conn, conn.cursor() as cur:
            cur.execute("DROP SCHEMA IF EXISTS " + ", ".join(SCHEMAS) + " CASCADE; CREATE SCHEMA public;")
            for name in SCHEMA_FILES:
                with open(name) as f:
                    cur.execute(f.read())

    @contextlib.contextmanager
    def connection(self):
        """A pooled connection in a transaction that commits when the block ends (rolls back on error)."""
        conn = self.pool.getconn()
        try:
            with conn:
                yield conn
        finally:
            self.pool.putconn(conn)

    def stop(self):
        if self.pool:
            self.pool.closeall()
            self.pool = None
        if self.server and self.server.poll() is None:
            self.server.send_signal(signal.SIGINT)  # fast shutdown
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


_cluster = None
_cluster_lock = threading.Lock()


def cluster():
    """The stand-in's cluster, made on first use (about a second)."""
    global _cluster
    with _cluster_lock:
        if _cluster is None:
            _cluster = Cluster()
        return _cluster


def running():
    return _cluster is not None


def stop():
    global _cluster
    with _cluster_lock:
        if _cluster is not None:
            _cluster.stop()
            _cluster = None

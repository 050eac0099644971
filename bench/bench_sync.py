"""Sync: the engine and the account flows on the program's SQL service (its test host) against the
service stand-in, whose tables live in PostgreSQL, over TLS (in Node: web/bench/sync.ts)."""
import json
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(build, table):
    env = dict(os.environ, YX_SQL_HOST=os.path.join(build, "tools", "sql-host", "yx_sql_host"))
    out = subprocess.run(["npx", "vite-node", "bench/sync.ts"], cwd=os.path.join(ROOT, "web"), env=env,
                         capture_output=True, text=True, check=True).stdout
    figures = json.loads(out.strip().splitlines()[-1])
    table("sync (Node on the SQL test host, stand-in tables in PostgreSQL, over TLS)", [
        (name, f"{f['ms']:.0f} ms" + (f", {f['requests']} requests" if f.get("requests") else ""))
        for name, f in figures.items()
    ])

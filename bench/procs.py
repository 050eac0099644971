"""What the program's processes cost: CPU time and wake-ups per process over a quiet interval, and
memory per process (resident, anonymous) with the union of all their resident pages counted once."""
import os
import subprocess
import time

KINDS = {"WebKitWebProces": "web", "WebKitNetworkPr": "network"}  # names cut to 15 characters


def process_tree(pid):
    """The pid and every descendant's (WebKit's web and network processes)."""
    pids, frontier = [pid], [pid]
    while frontier:
        parent = frontier.pop()
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            children = []
        pids.extend(children)
        frontier.extend(children)
    return pids


def kind(pid, root):
    if pid == root:
        return "UI"
    try:
        with open(f"/proc/{pid}/comm") as f:
            comm = f.read().strip()
    except OSError:
        return "gone"
    return KINDS.get(comm, comm)


def _threads(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except OSError:
        return []


def _thread_costs(pid):
    """{thread id: (nanoseconds on a CPU, context switches)} of the process's threads."""
    costs = {}
    for tid in _threads(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            switches = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        switches += int(line.split()[1])
            costs[tid] = (ns, switches)
        except (OSError, ValueError, IndexError):
            pass
    return costs


def idle_cost(root, seconds=5.0):
    """{kind: {"cpu_ms_per_s", "wakeups_per_s"}} over `seconds` of the process tree doing nothing
    asked of it. A wake-up is a thread put back on a CPU (a context switch); threads that start or
    end within the interval are left out."""
    pids = process_tree(root)
    before = {p: _thread_costs(p) for p in pids}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    result = {}
    for p in pids:
        after = _thread_costs(p)
        entry = result.setdefault(kind(p, root), {"cpu_ms_per_s": 0.0, "wakeups_per_s": 0.0})
        for tid, (ns, sw) in after.items():
            if tid in before[p]:
                entry["cpu_ms_per_s"] += (ns - before[p][tid][0]) / 1e6 / elapsed
                entry["wakeups_per_s"] += (sw - before[p][tid][1]) / elapsed
    return result


def _status_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


# What a mapping of /proc/PID/smaps holds, by its name: WebKit's pages share X and memfd buffers with
# the UI process; the rest is code and data of libraries, other files, or anonymous memory.
def _mapping_kind(name, perms):
    if not name or name.startswith("[anon"):
        # JavaScriptCore's JIT keeps its code in one executable anonymous reservation.
        return "JIT code" if "x" in perms else "anonymous"
    if name == "[heap]":
        return "malloc heap (brk)"
    if name.startswith("[stack"):
        return "stacks"
    if name.startswith(("/SYSV", "/dev/shm/", "/memfd:", "/dev/dri")):
        return "shared memory (X, memfd)"
    if ".so" in os.path.basename(name):
        return "shared libraries"
    if name.startswith("["):
        return "other"
    return "other files"


def smaps_breakdown(pid):
    """{kind of mapping: resident MiB} of one process, from its smaps. Anonymous memory of the web
    process is JavaScriptCore's heap and WebKit's own allocator (the DOM, style, layout) and the
    C library's malloc arenas beyond its brk heap; the inspector splits off the JavaScript heap
    (inspector.memory_categories)."""
    kinds = {}
    kind = None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                fields = line.split(None, 5)
                if "-" in fields[0] and not fields[0].endswith(":"):
                    kind = _mapping_kind(fields[5].strip() if len(fields) > 5 else "", fields[1])
                elif fields[0] == "Rss:" and kind:
                    kinds[kind] = kinds.get(kind, 0.0) + int(fields[1]) / 1024
    except OSError:
        return {}
    return {k: v for k, v in kinds.items() if v >= 0.05}


def memory(build, root):
    """Per process resident and anonymous MiB, and the union of the tree's resident pages (all and
    anonymous) with every physical page counted once."""
    pids = process_tree(root)
    per = {}
    for p in pids:
        entry = per.setdefault(kind(p, root), {"rss_mib": 0.0, "anon_mib": 0.0})
        entry["rss_mib"] += _status_kib(p, "VmRSS") / 1024
        entry["anon_mib"] += _status_kib(p, "RssAnon") / 1024
        breakdown = entry.setdefault("breakdown_mib", {})
        for k, mib in smaps_breakdown(p).items():
            breakdown[k] = breakdown.get(k, 0.0) + mib
    tool = os.path.join(build, "bench", "memory", "yx_resident_union")
    out = subprocess.run([tool, *map(str, pids)], capture_output=True, text=True)
    union = anon_union = None
    if out.returncode == 0:
        all_kib, anon_kib, _ = out.stdout.split()
        union, anon_union = int(all_kib) / 1024, int(anon_kib) / 1024
    return {
        "processes": per,
        "rss_sum_mib": sum(e["rss_mib"] for e in per.values()),
        "anon_sum_mib": sum(e["anon_mib"] for e in per.values()),
        "union_mib": union,
        "union_anon_mib": anon_union,
    }

"""Answers held back until the test lets them go (POST /control/release, or a reset)."""
import threading

LOCK = threading.Lock()
HELD = []  # threading.Event of every answer being held back


def hold(timeout=300):
    """Blocks the calling request's thread until released (or `timeout` seconds)."""
    event = threading.Event()
    with LOCK:
        HELD.append(event)
    event.wait(timeout)


def held():
    with LOCK:
        return len(HELD)


def release():
    with LOCK:
        waiting = list(HELD)
        HELD.clear()
    for event in waiting:
        event.set()

"""What the account routes share: the users, their sessions, the "down" switch and the failures
the tests script. All of it is forgotten by the stand-in's reset."""
import secrets
import threading
import uuid

import tokens

LOCK = threading.Lock()


class State:
    def __init__(self):
        self.users = {}           # e-mail -> {"id", "email", "password"}
        self.codes = {}           # e-mail -> the last one-time code sent
        self.refresh_tokens = {}  # refresh token -> user id
        self.access_ttl = 3600    # seconds an access token lives
        self.down = False         # account routes drop every connection without an answer
        self.failures = {}        # auth route name -> [scripted failure, ...]
        self.hold_rest = 0        # REST requests still to hold back (until /control/release)


STATE = State()


def reset():
    global STATE
    with LOCK:
        STATE = State()


def state():
    return STATE


def user_by_id(user_id):
    with LOCK:
        return next((u for u in STATE.users.values() if u["id"] == user_id), None)


def ensure_user(email, password=None):
    """The user with this e-mail, made when there is none."""
    with LOCK:
        user = STATE.users.get(email)
        if user is None:
            user = {"id": str(uuid.uuid4()), "email": email, "password": password}
            STATE.users[email] = user
        return user


def public_user(user):
    return {"id": user["id"], "aud": "authenticated", "role": "authenticated", "email": user["email"],
            "email_confirmed_at": "2026-01-01T00:00:00Z", "app_metadata": {"provider": "email"},
            "user_metadata": {}, "created_at": "2026-01-01T00:00:00Z", "updated_at": "2026-01-01T00:00:00Z"}


def new_session(user):
    """A signed-in session for `user`: an HS256 access token and a new refresh token."""
    refresh = secrets.token_urlsafe(24)
    with LOCK:
        STATE.refresh_tokens[refresh] = user["id"]
        ttl = STATE.access_ttl
    access = tokens.mint(user["id"], user["email"], ttl)
    claims = tokens.verify(access) or {"exp": 0}
    return {"access_token": access, "token_type": "bearer", "expires_in": ttl, "expires_at": claims["exp"],
            "refresh_token": refresh, "user": public_user(user)}


def rotate(refresh):
    """The user of a refresh token, which is used up (a new one comes with the new session); None when unknown."""
    with LOCK:
        user_id = STATE.refresh_tokens.pop(refresh, None)
    return user_by_id(user_id) if user_id else None


def sign_out(user_id):
    with LOCK:
        for token in [t for t, owner in STATE.refresh_tokens.items() if owner == user_id]:
            del STATE.refresh_tokens[token]


def next_failure(route):
    with LOCK:
        queue = STATE.failures.get(route) or []
        return queue.pop(0) if queue else None

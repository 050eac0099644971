"""The hosted project's sign-in service (/auth/v1), the part the program uses: e-mailed one-time
codes (the code is read by the tests instead of mailed), passwords, accounts made without
confirmation, rotating refresh tokens, sign-out and the current user. Failures answer with the
real service's status and message texts.

Control routes:
    POST /control/account          {"down": bool, "accessTokenTtl": seconds, "holdRest": n}: the "down"
                                   switch (every auth and REST request then loses its connection
                                   unanswered), the lifetime of access tokens issued from now on, and
                                   how many of the next REST requests to hold (until /control/release)
    POST /control/account/fail     {"route": "otp|verify|password|refresh|signup|logout|user",
                                    "status", "error_code", "msg"} or {"route", "drop": true}: the next
                                   request of that route fails so (scripts queue up per route); the
                                   route "rest" is the table API's (rest_routes.py)
    GET  /control/account/otp?email=...   {"code"}: the last code sent to that address
    POST /control/account/user     {"email", "password"?}: makes (or finds) the account and signs it
                                   in: {"id", "session"} (the tests' "other device")
"""
import secrets

import account_state as accounts
import tokens

PREFIX = "/auth/v1"


def fail(request, status, error_code, msg, **extra):
    request.send_json(status, {"code": status, "error_code": error_code, "msg": msg, **extra})


def scripted_failure(request, route):
    """Answers the request with a failure the tests scripted for `route`; False when none is."""
    failure = accounts.next_failure(route)
    if failure is None:
        return False
    if failure.get("drop"):
        request.drop()
    else:
        fail(request, int(failure.get("status", 500)), failure.get("error_code", "unexpected_failure"),
             failure.get("msg", "Internal Server Error"))
    return True


def record(request, route):
    body = dict(request.json() or {})
    if "password" in body:
        body["password"] = "<redacted>"
    request.record("auth", key=route, method=request.command, path=request.route_path, body=body)


def otp(request):
    record(request, "otp")
    if scripted_failure(request, "otp"):
        return
    body = request.json() or {}
    email = str(body.get("email") or "").strip().lower()
    if not email:
        return fail(request, 400, "validation_failed", "Only an email address or phone number should be provided")
    if body.get("create_user", True):
        accounts.ensure_user(email)
    elif email not in accounts.state().users:
        return fail(request, 422, "otp_disabled", "Signups not allowed for otp")
    with accounts.LOCK:
        accounts.state().codes[email] = f"{secrets.randbelow(1_000_000):06d}"
    request.send_json(200, {})


def verify(request):
    record(request, "verify")
    if scripted_failure(request, "verify"):
        return
    body = request.json() or {}
    email = str(body.get("email") or "").strip().lower()
    with accounts.LOCK:
        expected = accounts.state().codes.get(email)
        matches = expected is not None and secrets.compare_digest(expected, str(body.get("token") or ""))
        if matches:
            del accounts.state().codes[email]
    if not matches or body.get("type") != "email":
        return fail(request, 403, "otp_expired", "Token has expired or is invalid")
    request.send_json(200, accounts.new_session(accounts.ensure_user(email)))


def token(request):
    grant = (request.query.get("grant_type") or [""])[0]
    record(request, grant)
    body = request.json() or {}
    if grant == "password":
        if scripted_failure(request, "password"):
            return
        email = str(body.get("email") or "").strip().lower()
        user = accounts.state().users.get(email)
        if user is None or user["password"] is None or user["password"] != body.get("password"):
            return fail(request, 400, "invalid_credentials", "Invalid login credentials")
        return request.send_json(200, accounts.new_session(user))
    if grant == "refresh_token":
        if scripted_failure(request, "refresh"):
            return
        user = accounts.rotate(str(body.get("refresh_token") or ""))
        if user is None:
            return fail(request, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found")
        return request.send_json(200, accounts.new_session(user))
    fail(request, 400, "validation_failed", "unsupported_grant_type")


def signup(request):
    record(request, "signup")
    if scripted_failure(request, "signup"):
        return
    body = request.json() or {}
    email = str(body.get("email") or "").strip().lower()
    password = body.get("password")
    if not isinstance(password, str) or len(password) < 6:
        return fail(request, 422, "weak_password", "Password should be at least 6 characters.",
                    weak_password={"reasons": ["length"]})
    if email in accounts.state().users:
        return fail(request, 422, "user_already_exists", "User already registered")
    user = accounts.ensure_user(email)
    with accounts.LOCK:
        user["password"] = password
    request.send_json(200, accounts.new_session(user))


def caller(request):
    claims = tokens.verify(tokens.bearer(request.headers) or "")
    return accounts.user_by_id(claims["sub"]) if claims else None


def logout(request):
    record(request, "logout")
    if scripted_failure(request, "logout"):
        return
    user = caller(request)
    if user is None:
        return fail(request, 401, "no_authorization", "This endpoint requires a valid Bearer token")
    accounts.sign_out(user["id"])
    request.send_json(204)


def current_user(request):
    record(request, "user")
    if scripted_failure(request, "user"):
        return
    user = caller(request)
    if user is None:
        return fail(request, 403, "bad_jwt", "invalid JWT: unable to parse or verify signature")
    request.send_json(200, accounts.public_user(user))


def control_account(request):
    payload = request.json() or {}
    with accounts.LOCK:
        if "down" in payload:
            accounts.state().down = bool(payload["down"])
        if "accessTokenTtl" in payload:
            accounts.state().access_ttl = int(payload["accessTokenTtl"])
        if "holdRest" in payload:
            accounts.state().hold_rest = int(payload["holdRest"])
    request.send_json(204)


def control_fail(request):
    payload = dict(request.json() or {})
    route = payload.pop("route")
    with accounts.LOCK:
        accounts.state().failures.setdefault(route, []).append(payload)
    request.send_json(204)


def control_otp(request):
    email = (request.query.get("email") or [""])[0].strip().lower()
    with accounts.LOCK:
        code = accounts.state().codes.get(email)
    request.send_json(200, {"code": code})


def control_user(request):
    payload = request.json() or {}
    user = accounts.ensure_user(str(payload["email"]).strip().lower(), payload.get("password"))
    if payload.get("password"):
        with accounts.LOCK:
            user["password"] = payload["password"]
    request.send_json(200, {"id": user["id"], "session": accounts.new_session(user)})


ROUTES = {
    ("POST", PREFIX + "/otp"): otp,
    ("POST", PREFIX + "/verify"): verify,
    ("POST", PREFIX + "/token"): token,
    ("POST", PREFIX + "/signup"): signup,
    ("POST", PREFIX + "/logout"): logout,
    ("GET", PREFIX + "/user"): current_user,
    ("POST", "/control/account"): control_account,
    ("POST", "/control/account/fail"): control_fail,
    ("GET", "/control/account/otp"): control_otp,
    ("POST", "/control/account/user"): control_user,
}
RESETS = [accounts.reset]

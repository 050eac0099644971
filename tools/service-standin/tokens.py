"""HS256 access tokens as the hosted account service issues them, signed with a secret made per run."""
import base64
import hashlib
import hmac
import json
import secrets
import time

SECRET = secrets.token_bytes(32)


def _b64(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def _unb64(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def mint(sub="user-1", email="user@example.test", expires_in=3600):
    """A signed token for `sub` that expires `expires_in` seconds from now (negative: already expired)."""
    now = int(time.time())
    header = {"alg": "HS256", "typ": "JWT"}
    claims = {"sub": sub, "email": email, "role": "authenticated", "aud": "authenticated", "iat": now,
              "exp": now + int(expires_in)}
    signing_input = _b64(json.dumps(header).encode()) + "." + _b64(json.dumps(claims).encode())
    signature = hmac.new(SECRET, signing_input.encode(), hashlib.sha256).digest()
    return signing_input + "." + _b64(signature)


def verify(token):
    """The token's claims when it is signed with this run's secret and not expired, else None."""
    try:
        header, body, signature = token.split(".")
        expected = hmac.new(SECRET, (header + "." + body).encode(), hashlib.sha256).digest()
        if not hmac.compare_digest(expected, _unb64(signature)):
            return None
        if json.loads(_unb64(header)).get("alg") != "HS256":
            return None
        claims = json.loads(_unb64(body))
        return claims if int(claims.get("exp", 0)) > time.time() else None
    except (ValueError, TypeError, AttributeError):
        return None


def bearer(headers):
    """The credential of an "Authorization: Bearer <credential>" header, or None."""
    value = headers.get("authorization") or ""
    return value[7:] if value.lower().startswith("bearer ") else None

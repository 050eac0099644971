"""The AI services: OpenRouter's chat completions (own key) and the hosted project's AI proxy
(signed in). Their answers are scripted by the tests, per model (OpenRouter) or per tier (proxy).

An answer is a JSON object; every key is optional:
    status      HTTP status (200)
    content     choices[0].message.content of a 200 answer (any JSON value; "" when absent)
    repeat      n: the content (a text) repeated n times
    raw         the whole body as this text instead (a body that is not JSON, an error's text)
    bodyBytes   n: a body of n bytes instead (a runaway answer)
    noLength    send without content-length (the body ends when the connection closes)
    hold        keep the answer back until POST /control/release (or reset)
    keep        stay scripted after use (answers every later request of its key)
Scripted answers of a key are used in order; a request with none left for its model or tier takes
those of the key "*"; with none at all it is answered 503.
"""
import json
import threading

import holds
import tokens

LOCK = threading.Lock()
SCRIPTS = {"openrouter": {}, "proxy": {}}


def script(route, key, answers):
    with LOCK:
        SCRIPTS[route].setdefault(key, []).extend(answers)


def next_answer(route, key):
    with LOCK:
        for name in (key, "*"):
            queue = SCRIPTS[route].get(name) or []
            if queue:
                return queue[0] if queue[0].get("keep") else queue.pop(0)
    return {"status": 503, "raw": json.dumps({"error": "nothing scripted"})}


def reset():
    with LOCK:
        for route in SCRIPTS.values():
            route.clear()
    holds.release()


def body_of(answer):
    if "bodyBytes" in answer:
        return b"x" * int(answer["bodyBytes"])
    if "raw" in answer:
        return str(answer["raw"]).encode()
    content = answer.get("content", "")
    if "repeat" in answer:
        content = str(content) * int(answer["repeat"])
    return json.dumps({"id": "gen-standin", "object": "chat.completion",
                       "choices": [{"index": 0, "message": {"role": "assistant", "content": content},
                                    "finish_reason": "stop"}]}).encode()


def answer_with(request, answer):
    if answer.get("hold"):
        holds.hold()
    request.send(int(answer.get("status", 200)), body_of(answer), "application/json", length=not answer.get("noLength"))


def chat_completions(request):
    body = request.json() or {}
    request.record("openrouter", key=body.get("model"))
    answer_with(request, next_answer("openrouter", body.get("model")))


def ai_proxy(request):
    body = request.json() or {}
    claims = tokens.verify(tokens.bearer(request.headers) or "")
    request.record("proxy", key=body.get("tier"), authorized=claims is not None)
    if claims is None:
        request.send_json(401, {"code": 401, "message": "Invalid JWT"})
        return
    answer_with(request, next_answer("proxy", body.get("tier")))


def control_script(request):
    payload = request.json()
    script(payload["route"], payload.get("key", "*"), list(payload["answers"]))
    request.send_json(204)


def control_release(request):
    holds.release()
    request.send_json(204)


def control_token(request):
    payload = request.json() or {}
    token = tokens.mint(payload.get("sub", "user-1"), payload.get("email", "user@example.test"),
                        payload.get("expiresIn", 3600))
    request.send_json(200, {"token": token})


ROUTES = {
    ("POST", "/api/v1/chat/completions"): chat_completions,
    ("POST", "/functions/v1/ai-proxy"): ai_proxy,
    ("POST", "/control/script"): control_script,
    ("POST", "/control/release"): control_release,
    ("POST", "/control/token"): control_token,
}
RESETS = [reset]

"""The hosted project's table API (/rest/v1/<table>), the part of PostgREST's dialect the program
speaks, over the stand-in's PostgreSQL cluster:

    GET  /rest/v1/<t>?select=*|a,b&<col>=eq|neq|gt|gte|lt|lte.<v>&<col>=in.(v1,"v,2")&<col>=is.null
                     &or=(a.gt."v",and(a.eq.v,b.gt.w))&and=(...)
                     &order=a.asc,b.desc&offset=n&limit=n        rows as a JSON array
    HEAD (the same)  with "Prefer: count=exact": the count in Content-Range ("*/<n>")
    POST /rest/v1/<t>?on_conflict=a,b[&columns="a","b"]          one object or an array of them; with
                     "Prefer: resolution=merge-duplicates" an upsert (ignore-duplicates: skip), else an
                     insert; 201, with the rows for "Prefer: return=representation"
    POST /rest/v1/rpc/<function>                                 calls one of the project's functions
                     that take no arguments and return nothing (FUNCTIONS): 204

The owner's statistics views (analytics_schema.sql) are read like the tables, never written.

The caller's token decides the role: a valid access token runs as `authenticated` with its user
id; no token, or the publishable key, as `anon`; an expired or forged token is refused (401).
Errors carry PostgreSQL's SQLSTATE: {"code", "message", "details", "hint"}.

Control routes (tests): /control/account/fail with the route "rest" scripts the next table request's
answer ({"status", "body"}, or {"drop": true}); and
    POST /control/account/sql   {"sql", "params"?}: runs as the cluster's superuser, answers the rows
                                (the tests' view of what the server stores, and their way to add
                                constraints or policies). The stand-in's reset makes the tables anew.
"""
import json
import re

import psycopg2
from psycopg2 import sql

import account_db
import account_state as accounts
import holds
import tokens

PREFIX = "/rest/v1/"
TABLES = ("task", "cases", "note", "event", "setting_sync")
VIEWS = ("daily_stats", "daily_screen", "daily_hour", "daily_country")
FUNCTIONS = ("analytics_refresh_today",)  # without arguments, returning nothing
RPC = "rpc/"
IDENTIFIER = re.compile(r"^[a-z_][a-z0-9_]*$")
OPERATORS = {"eq": "=", "neq": "<>", "gt": ">", "gte": ">=", "lt": "<", "lte": "<="}
RESERVED = {"select", "order", "limit", "offset", "on_conflict", "columns"}
LOGIC = {"or": " OR ", "and": " AND "}


class BadRequest(Exception):
    def __init__(self, status, code, message):
        super().__init__(message)
        self.status, self.code, self.message = status, code, message


def identifier(name):
    if not IDENTIFIER.match(name):
        raise BadRequest(400, "PGRST100", f'"failed to parse" ({name})')
    return sql.Identifier(name)


def split_list(text):
    """The items of "a,b,\"c,d\"" (PostgREST's quoting: double quotes, backslash escapes)."""
    items, current, quoted, escaped, was_quoted = [], [], False, False, False
    for ch in text:
        if escaped:
            current.append(ch)
            escaped = False
        elif ch == "\\" and quoted:
            escaped = True
        elif ch == '"':
            quoted = not quoted
            was_quoted = True
        elif ch == "," and not quoted:
            items.append("".join(current))
            current, was_quoted = [], False
        else:
            current.append(ch)
    if current or was_quoted or items:
        items.append("".join(current))
    return items


def unquoted(value):
    """A filter value without its double quotes (and their backslash escapes)."""
    if len(value) >= 2 and value.startswith('"') and value.endswith('"'):
        return re.sub(r"\\(.)", r"\1", value[1:-1])
    return value


def split_terms(text):
    """The terms of a logic tree's list ("a.eq.1,and(b.eq.2,c.eq.3)"), split at the commas outside
    quotes and parentheses."""
    terms, current, depth, quoted, escaped = [], [], 0, False, False
    for ch in text:
        if escaped:
            escaped = False
        elif ch == "\\" and quoted:
            escaped = True
        elif ch == '"':
            quoted = not quoted
        elif not quoted and ch == "(":
            depth += 1
        elif not quoted and ch == ")":
            depth -= 1
        elif not quoted and depth == 0 and ch == ",":
            terms.append("".join(current))
            current = []
            continue
        current.append(ch)
    terms.append("".join(current))
    return terms


def condition(name, spec, values, in_tree=False):
    """One filter: the column `name` with `spec` ("gte.<v>", "in.(...)", "is.null"). Inside a
    logic tree a value may be double-quoted (it holds the tree's reserved characters)."""
    column = identifier(name)
    op, _, value = spec.partition(".")
    if op in OPERATORS:
        values.append(unquoted(value) if in_tree else value)
        return sql.SQL("{} " + OPERATORS[op] + " %s").format(column)
    if op == "in" and value.startswith("(") and value.endswith(")"):
        items = split_list(value[1:-1])
        if not items:
            return sql.SQL("false")
        values.extend(items)
        return sql.SQL("{} IN ({})").format(column, sql.SQL(",").join([sql.Placeholder()] * len(items)))
    if op == "is" and value in ("null", "true", "false"):
        return sql.SQL("{} IS " + value.upper()).format(column)
    raise BadRequest(400, "PGRST100", f'"failed to parse filter ({spec})"')


def logic(joiner, text, values):
    """A logic tree, or=(...) or and=(...): its terms are filters ("col.op.value") or nested trees."""
    if not (text.startswith("(") and text.endswith(")")):
        raise BadRequest(400, "PGRST100", f'"failed to parse logic tree ({text})"')
    parts = []
    for term in split_terms(text[1:-1]):
        head, _, rest = term.partition("(")
        if head in LOGIC and term.endswith(")"):
            parts.append(logic(LOGIC[head], "(" + rest, values))
        else:
            name, _, spec = term.partition(".")
            parts.append(condition(name, spec, values, in_tree=True))
    return sql.SQL("(") + sql.SQL(joiner).join(parts) + sql.SQL(")")


def filters(query):
    """The WHERE clause and its values of the filter parameters."""
    parts, values = [], []
    for name, spec in query:
        if name in RESERVED:
            continue
        if name in LOGIC:
            parts.append(logic(LOGIC[name], spec, values))
        else:
            parts.append(condition(name, spec, values))
    where = sql.SQL(" WHERE ") + sql.SQL(" AND ").join(parts) if parts else sql.SQL("")
    return where, values


def order_by(spec):
    if not spec:
        return sql.SQL("")
    terms = []
    for term in spec.split(","):
        bits = term.split(".")
        direction = {"asc": "ASC", "desc": "DESC"}.get(bits[1] if len(bits) > 1 else "asc")
        nulls = {"nullsfirst": " NULLS FIRST", "nullslast": " NULLS LAST", None: ""}.get(bits[2] if len(bits) > 2 else None)
        if direction is None or nulls is None or len(bits) > 3:
            raise BadRequest(400, "PGRST100", f'"failed to parse order ({spec})"')
        terms.append(sql.SQL("{} " + direction + nulls).format(identifier(bits[0])))
    return sql.SQL(" ORDER BY ") + sql.SQL(", ").join(terms)


def whole_number(text, what):
    if text is None:
        return None
    if not text.isdigit():
        raise BadRequest(400, "PGRST100", f'"failed to parse {what} ({text})"')
    return int(text)


def selected(spec):
    if spec in (None, "", "*"):
        return sql.SQL("*")
    return sql.SQL(", ").join(identifier(c.strip()) for c in spec.split(","))


def preferences(headers):
    found = {}
    for header in headers.get_all("prefer") or []:
        for item in header.split(","):
            key, _, value = item.strip().partition("=")
            found[key] = value
    return found


def caller(request):
    """("authenticated", user id) or ("anon", None); BadRequest(401) for a token that does not hold."""
    if not request.headers.get("apikey"):
        raise BadRequest(401, "", "No API key found in request")
    credential = tokens.bearer(request.headers)
    if credential and credential.count(".") == 2:
        claims = tokens.verify(credential)
        if claims is None:
            raise BadRequest(401, "PGRST303", "JWT expired or invalid")
        return "authenticated", claims["sub"]
    return "anon", None


def status_of(error, role):
    code = error.pgcode or ""
    if code == "42501":
        return 401 if role == "anon" else 403
    if code in ("23505", "23503"):
        return 409
    if code.startswith(("22", "23", "42")):
        return 404 if code == "42P01" else 400
    return 500


def run_as(role, user_id, statement, values):
    with account_db.cluster().connection() as conn, conn.cursor() as cur:
        cur.execute(sql.SQL("SET LOCAL ROLE {}").format(sql.Identifier(role)))
        cur.execute("SELECT set_config('request.jwt.claim.sub', %s, true)", (user_id or "",))
        cur.execute(statement, values)
        return cur.fetchone() if cur.description else None


def table_request(request):
    method = request.command
    table = request.route_path[len(PREFIX):]
    query = request.query_pairs
    params = dict(query)
    request.record("rest", key=table, method=method, query=request.query_text,
                   prefer=request.headers.get("prefer"), apikey=request.headers.get("apikey"))
    with accounts.LOCK:
        held = accounts.state().hold_rest > 0
        if held:
            accounts.state().hold_rest -= 1
    if held:
        holds.hold()
    failure = accounts.next_failure("rest")
    if failure is not None:  # as a gateway in front of the service answers: any status, any body
        if failure.get("drop"):
            return request.drop()
        return request.send(int(failure.get("status", 502)), str(failure.get("body", "")).encode(), "text/html")
    role = None
    try:
        if table.startswith(RPC):
            role, user_id = caller(request)
            return call_function(request, table[len(RPC):], role, user_id)
        if table not in TABLES and not (table in VIEWS and method in ("GET", "HEAD")):
            raise BadRequest(404, "PGRST205", f"Could not find the table 'public.{table}' in the schema cache")
        role, user_id = caller(request)
        prefer = preferences(request.headers)
        target = sql.SQL("public.{}").format(sql.Identifier(table))
        if method in ("GET", "HEAD"):
            where, values = filters(query)
            limit, offset = whole_number(params.get("limit"), "limit"), whole_number(params.get("offset"), "offset")
            page = sql.SQL("SELECT {} FROM {}{}{}{}{}").format(
                selected(params.get("select")), target, where, order_by(params.get("order")),
                sql.SQL(" LIMIT {}").format(sql.Literal(limit)) if limit is not None else sql.SQL(""),
                sql.SQL(" OFFSET {}").format(sql.Literal(offset)) if offset is not None else sql.SQL(""))
            counted = prefer.get("count") in ("exact", "planned", "estimated")
            statement = sql.SQL("SELECT coalesce(json_agg(q), '[]'::json)::text, {} FROM ({}) q").format(
                sql.SQL("(SELECT count(*) FROM {}{})").format(target, where) if counted else sql.SQL("NULL"), page)
            rows_json, total = run_as(role, user_id, statement, values + (values if counted else []))
            shown = len(json.loads(rows_json))
            first = offset or 0
            span = f"{first}-{first + shown - 1}" if shown and method == "GET" else "*"
            headers = {"content-range": f"{span}/{total if counted else '*'}"}
            body = b"" if method == "HEAD" else rows_json.encode()
            return request.send(200, body, "application/json; charset=utf-8", headers=headers)
        if method == "POST":
            return upsert(request, role, user_id, target, params, prefer)
        raise BadRequest(405, "PGRST117", f"Unsupported HTTP method: {method}")
    except BadRequest as bad:
        request.send_json(bad.status, {"code": bad.code, "message": bad.message, "details": None, "hint": None})
    except psycopg2.Error as error:
        diag = error.diag
        request.send_json(status_of(error, role), {
            "code": error.pgcode, "message": diag.message_primary or str(error).strip(),
            "details": diag.message_detail, "hint": diag.message_hint})


def call_function(request, name, role, user_id):
    if request.command != "POST" or name not in FUNCTIONS:
        raise BadRequest(404, "PGRST202", f"Could not find the function public.{name} without parameters in the schema cache")
    run_as(role, user_id, sql.SQL("SELECT {}()").format(sql.Identifier("public", name)), [])
    request.send(204, b"")


def upsert(request, role, user_id, target, params, prefer):
    rows = request.json()
    if isinstance(rows, dict):
        rows = [rows]
    if not isinstance(rows, list) or not all(isinstance(r, dict) for r in rows):
        raise BadRequest(400, "PGRST102", "Empty or invalid json")
    if params.get("columns"):
        names = [c.strip().strip('"') for c in params["columns"].split(",")]
    else:
        names = list(rows[0].keys()) if rows else []
        if any(list(r.keys()) != names for r in rows):
            raise BadRequest(400, "PGRST102", "All object keys must match")
    if not rows:
        return request.send(201, b"")
    columns = sql.SQL(", ").join(identifier(n) for n in names)
    statement = sql.SQL("INSERT INTO {} ({}) SELECT {} FROM json_populate_recordset(NULL::{}, %s::json)").format(
        target, columns, columns, target)
    resolution = prefer.get("resolution")
    conflict = [c.strip() for c in params.get("on_conflict", "").split(",") if c.strip()]
    if resolution in ("merge-duplicates", "ignore-duplicates"):
        if not conflict:
            raise BadRequest(400, "PGRST100", "on_conflict is required for an upsert here")
        target_columns = sql.SQL(", ").join(identifier(c) for c in conflict)
        updates = [sql.SQL("{} = EXCLUDED.{}").format(identifier(n), identifier(n)) for n in names if n not in conflict]
        if resolution == "merge-duplicates" and updates:
            statement += sql.SQL(" ON CONFLICT ({}) DO UPDATE SET {}").format(target_columns, sql.SQL(", ").join(updates))
        else:
            statement += sql.SQL(" ON CONFLICT ({}) DO NOTHING").format(target_columns)
    representation = prefer.get("return") == "representation"
    if representation:
        statement = sql.SQL("WITH written AS ({} RETURNING *) SELECT coalesce(json_agg(written), '[]'::json)::text FROM written").format(statement)
    result = run_as(role, user_id, statement, [json.dumps(rows)])
    if representation:
        return request.send(201, result[0].encode(), "application/json; charset=utf-8")
    request.send(201, b"")


def control_sql(request):
    payload = request.json() or {}
    try:
        with account_db.cluster().connection() as conn, conn.cursor() as cur:
            cur.execute(payload["sql"], payload.get("params") or None)  # no parameters: "%" is plain text
            rows = []
            if cur.description:
                names = [d.name for d in cur.description]
                rows = [dict(zip(names, row)) for row in cur.fetchall()]
        request.send(200, json.dumps(rows, default=str).encode(), "application/json")
    except psycopg2.Error as error:
        request.send_json(400, {"code": error.pgcode, "message": str(error).strip()})


def match(method, path):
    if path.startswith(PREFIX) and method in ("GET", "HEAD", "POST"):
        return table_request
    return None


def reset():
    if account_db.running():
        account_db.cluster().load_schema()


ROUTES = {("POST", "/control/account/sql"): control_sql}
RESETS = [reset]

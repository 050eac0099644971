"""The chat in the real program (yoxel-e2e), with the AI service's loopback stand-in and the test
desktop's keyring: the own key stored through the command, a brain-dump filed by the AI, a line
added as written and then sorted, all kept across a restart; commands work with the stand-in gone,
and a question while signed out is answered without any request."""
from chat_page import ENTER, LAST_ANSWER, open_chat, say
from harness import SETTLED_USER, forget_api_key, running, seed_settings, wait_until
from standins import ServiceStandin, tasks_reply

DB = "sqlite:vorlane.db"
KEY = "sk-or-e2e-key"


def sql(app, query, values=None):
    status, rows = app.invoke("main", "plugin:sql|select", {"db": DB, "query": query, "values": values or []})
    assert status == "ok", rows
    return rows


def test_chat_files_with_the_stored_key_and_works_without_the_ai(build):
    standin = ServiceStandin()
    try:
        with running(build, binary="yoxel-e2e", env=standin.app_env(),
                     prepare=lambda app: seed_settings(app, SETTLED_USER)) as app:
            main = open_chat(app)
            assert app.invoke("main", "set_api_key", {"key": KEY}) == ("ok", None)

            standin.script_openrouter("*", {"content": tasks_reply("Call mum", "Pay rent")},
                                      {"content": tasks_reply("Buy bulbs")})
            say(main, "call mum\npay rent", "Sorted that into 2 tasks. They are waiting in Recently Added until you keep them.")
            sent = standin.requests()
            assert [r["authorization"] for r in sent] == [f"Bearer {KEY}"]
            assert sent[0]["body"]["messages"][1]["content"] == "BEGIN DUMP\ncall mum\npay rent\nEND DUMP"

            main.send_keys(main.find(".vl-capture-input"), "buy bulbs" + ENTER)
            wait_until(lambda: sql(app, "SELECT title FROM task WHERE title = 'buy bulbs'"), what="the line added as written")
            wait_until(lambda: main.execute(LAST_ANSWER) == 'Added "Buy bulbs" to Tasks', timeout=15, what="the sorted line")
            live = lambda: [r["title"] for r in sql(app, "SELECT title FROM task WHERE deleted_at IS NULL ORDER BY rowid")]
            assert live() == ["Call mum", "Pay rent", "Buy bulbs"]

            app.stop_keeping_home()
            app.launch()
            main = open_chat(app)
            assert live() == ["Call mum", "Pay rent", "Buy bulbs"]
            wait_until(lambda: main.execute(LAST_ANSWER) == 'Added "Buy bulbs" to Tasks', what="the thread after a restart")

            standin.stop()
            say(main, "new case Garden", 'Created case "Garden"')
            assert sql(app, "SELECT name FROM cases WHERE name = 'Garden'") == [{"name": "Garden"}]
            say(main, "what should I do first?", "Sign in from Settings and I can answer questions. Adding tasks works either way.")
    finally:
        standin.stop()
        forget_api_key()

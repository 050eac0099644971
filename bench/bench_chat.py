"""The chat and AI filing: in the real program (yoxel-e2e with the AI service's loopback stand-in
answering at once), filing a 50-task reply from request to tasks in the store and Enter to the
assistant's answer painted; in Node, reading a full-size reply and the chat's line readers on
adversarial 20,000-character lines."""
import json
import os
import statistics
import subprocess

from chat_page import ANSWERS, open_chat, type_line
from harness import SETTLED_USER, App, seed_settings, forget_api_key, wait_until
from standins import ServiceStandin, tasks_reply

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MEASURES = "return performance.getEntriesByName(arguments[0], 'measure').map(e => e.duration);"


def send_and_wait(main, text):
    before = main.execute(ANSWERS)
    type_line(main, text)
    wait_until(lambda: main.execute(ANSWERS) > before, timeout=30, what="the answer")


def in_the_program(build, rounds=15):
    standin = ServiceStandin()
    app = App(build, binary="yoxel-e2e", env=standin.app_env())
    try:
        seed_settings(app, SETTLED_USER)
        app.launch()
        main = open_chat(app)
        app.invoke("main", "set_api_key", {"key": "sk-bench"})
        standin.script_openrouter("*", {"content": tasks_reply(*[f"Task {i}" for i in range(50)]), "keep": True})
        for i in range(rounds):
            send_and_wait(main, f"dump {i}\nsecond line")
        filing = main.execute(MEASURES, "vl:filing-stored")
        dump_painted = main.execute(MEASURES, "vl:chat-answer-painted")
        main.execute("performance.clearMeasures('vl:chat-answer-painted')")
        for i in range(rounds):
            send_and_wait(main, f"new case Bench {i}")
        command_painted = main.execute(MEASURES, "vl:chat-answer-painted")
        return filing, dump_painted, command_painted
    finally:
        app.close()
        standin.stop()
        forget_api_key()


def run(build, table):
    filing, dump_painted, command_painted = in_the_program(build)
    out = subprocess.run(["npx", "vite-node", "bench/aiParsers.ts"], cwd=os.path.join(ROOT, "web"),
                         capture_output=True, text=True, check=True).stdout
    node = json.loads(out.strip().splitlines()[-1])
    med = statistics.median
    ms = lambda values: f"median {med(values):.1f} ms, worst {max(values):.1f} ms ({len(values)} runs)"
    table("chat and AI filing (real program, stand-in answering at once)", [
        ("filing a 50-task reply: request -> tasks in the store", ms(filing)),
        ("Enter -> answer painted, brain-dump filed by the AI", ms(dump_painted)),
        ("Enter -> answer painted, a command (no AI)", ms(command_painted)),
    ])
    table("AI text paths (Node)", [
        ("parse a structuring reply of 262,144 characters",
         f"median {node['parse']['median']:.2f} ms, worst {node['parse']['worst']:.2f} ms"),
        (f"chat line readers on {node['readers']['lines']} adversarial 20,000-character lines",
         f"slowest line: median {node['readers']['median']:.2f} ms, worst {node['readers']['worst']:.2f} ms"),
    ])

"""Driving the main page's chat through WebDriver (end-to-end tests and benchmarks)."""
from harness import main_after_brief, wait_until

LAST_ANSWER = ("const all = document.querySelectorAll('.vl-chat-thread .vl-chat-receipt, .vl-chat-thread .vl-chat-yoxel');"
               "return all.length ? all[all.length - 1].textContent : null;")
ANSWERS = "return document.querySelectorAll('.vl-chat-thread .vl-chat-receipt, .vl-chat-thread .vl-chat-yoxel').length"
ENTER, SHIFT = "\ue007", "\ue008"


def open_chat(app):
    """Attaches (unless attached already), closes the Brief, opens the case's Chat tab and answers
    the main page's driver once the chat is there."""
    main = main_after_brief(app, ".vl-toolbar", "the view tabs")
    main.execute("[...document.querySelectorAll('.vl-toolbar [role=tab]')].find(t => t.textContent === 'Chat').click()")
    wait_until(lambda: main.execute("return document.querySelector('.vl-capture-input') !== null"), what="the chat")
    return main


def type_line(main, text):
    """Types the text into the chat (Shift+Enter between its lines) and presses Enter."""
    box = main.find(".vl-capture-input")
    lines = text.split("\n")
    for line in lines[:-1]:
        main.send_keys(box, line)
        main.send_keys(box, SHIFT + ENTER)  # modifiers are released at the end of each call
    main.send_keys(box, lines[-1] + ENTER)


def say(main, text, answer, timeout=15):
    """Sends the text; waits until `answer` is the assistant's last answer."""
    type_line(main, text)
    wait_until(lambda: main.execute(LAST_ANSWER) == answer, timeout=timeout, what=f"the answer {answer!r}")

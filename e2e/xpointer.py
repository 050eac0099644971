"""The pointer through the X server, for drags WebDriver cannot make: its pointer actions start an
HTML drag in this web view but never drop it, and a press it sends is no real pointer capture.

Points are screen pixels. A page's element box is in page units and the page is zoomed by its
uiScale, so a point on the page is the page's origin on the screen plus the box times the zoom."""
import time

from harness import run, wait_until


def page_origin(app, wd):
    """Where the page's window pixel (0, 0) is on the screen: a pointer move over the page tells
    (its screenX - clientX)."""
    wid = app.x_windows()["Yoxel"]
    wd.execute("window.__yxOrigin = null; addEventListener('mousemove', e => "
               "{ window.__yxOrigin = [e.screenX - e.clientX, e.screenY - e.clientY]; }, {once: true});")
    run(["xdotool", "mousemove", "--window", wid, "300", "300"])
    run(["xdotool", "mousemove_relative", "--", "3", "3"])
    return wait_until(lambda: wd.execute("return window.__yxOrigin"), what="the page's place on the screen")


def x_move(x, y):
    run(["xdotool", "mousemove", str(x), str(y)])


def x_glide(start, end, steps=8):
    for i in range(1, steps + 1):
        x_move(round(start[0] + (end[0] - start[0]) * i / steps), round(start[1] + (end[1] - start[1]) * i / steps))
        time.sleep(0.03)


def x_press_past_threshold(start):
    """Presses at `start` and moves 9 px down in three steps, past any drag threshold: an HTML drag
    of a draggable element starts. Answers where the pointer is."""
    x_move(*start)
    run(["xdotool", "mousedown", "1"])
    for i in range(1, 4):
        x_move(start[0], start[1] + 3 * i)
        time.sleep(0.03)
    return start[0], start[1] + 9


def x_hover(at):
    """Moves to `at` and stirs there. This web view turns a move that changes the element under
    the pointer into dragleave/dragenter only; a move within the same element gives the dragover
    (which a drop needs, and which starts edge scrolling)."""
    x_move(*at)
    time.sleep(0.05)
    for dy in (1, 0):
        x_move(at[0], at[1] + dy)
        time.sleep(0.05)


def x_release(end):
    """Ends an HTML drag at `end`, where its last dragover was accepted."""
    x_hover(end)
    time.sleep(0.1)
    run(["xdotool", "mouseup", "1"])

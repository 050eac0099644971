"""The pointer through the X server, for drags WebDriver cannot make: its pointer actions start an
HTML drag in this web view but never drop it, and a press it sends is no real pointer capture.

Points are screen pixels. A page's element box is in page units and the page is zoomed by its
uiScale, so a point on the page is the page's origin on the screen plus the box times the zoom.

An HTML drag (`HtmlDrag`) goes on only once the page has seen each step that matters: the X server
takes a move at once, but the web view hears of it later, through the drag machinery, and a button
released before then drops on whatever the web view last accepted."""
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


# The drag events the page has received, numbered: the last one of each kind the drag machinery
# sends for a move (dragenter when the move changed the element under the pointer, else dragover),
# with its point in window pixels and whether the page accepted it. Listened to on the window in the
# bubbling phase, after the page's own handlers have answered.
WATCH_DRAG = """
if (!window.__yxDrag) {
  const seen = window.__yxDrag = {n: 0, last: null, started: false, ended: false, dropped: false};
  for (const type of ['dragstart', 'dragenter', 'dragover', 'drop', 'dragend'])
    addEventListener(type, e => {
      seen.n++;
      seen.last = {n: seen.n, type, x: e.clientX, y: e.clientY, accepted: e.defaultPrevented,
                   over: e.target instanceof Element ? e.target.outerHTML.slice(0, 80) : String(e.target)};
      if (type === 'dragstart') Object.assign(seen, {started: true, ended: false, dropped: false});
      if (type === 'drop') seen.dropped = true;
      if (type === 'dragend') seen.ended = true;
    });
}
return window.__yxDrag;
"""

# Whether everything that scrolls on the page stands still over three animation frames (edge
# scrolling moves a port once a frame).
AT_REST = """
const done = arguments[0];
const ports = [...document.querySelectorAll('*')].filter(e => e.scrollHeight > e.clientHeight || e.scrollWidth > e.clientWidth);
const tops = () => ports.map(p => [p.scrollTop, p.scrollLeft]);
const before = JSON.stringify(tops()); let frames = 0;
const step = () => { if (++frames < 3) return requestAnimationFrame(step); done(JSON.stringify(tops()) === before); };
requestAnimationFrame(step);
"""


# The step of 1 px (below, above, right, left) that keeps the pointer over the element under the
# window pixel (x, y); below when none does.
SAME_ELEMENT_NEIGHBOUR = """
const [x, y] = arguments; const here = document.elementFromPoint(x, y);
for (const [dx, dy] of [[0, 1], [0, -1], [1, 0], [-1, 0]]) if (document.elementFromPoint(x + dx, y + dy) === here) return [dx, dy];
return [0, 1];
"""

class HtmlDrag:
    """An HTML drag of the page `wd`, whose window pixel (0, 0) is at `origin` on the screen."""

    def __init__(self, wd, origin):
        self.wd = wd
        self.origin = origin
        wd.execute(WATCH_DRAG)
        wd.execute("Object.assign(window.__yxDrag, {started: false, ended: false, dropped: false})")
        self.at = None  # where the pointer was last moved, and the page's event for that move
        self.event = None

    def _client(self, point):
        return point[0] - self.origin[0], point[1] - self.origin[1]

    def move(self, point):
        """Moves to `point` and answers the drag event the page received for it. The page's answer
        travels back through the same channels as the drag's status, so once the page is seen to
        have it, the X drag knows whether a drop there is accepted."""
        before = self.wd.execute(WATCH_DRAG)["n"]
        x_move(*point)
        x, y = self._client(point)

        def arrived():
            last = self.wd.execute(WATCH_DRAG)["last"]
            return last if last and last["n"] > before and (last["x"], last["y"]) == (x, y) else None

        self.at = point
        self.event = wait_until(arrived, what=f"the page's drag event at window pixel {(x, y)}")
        return self.event

    def press(self, start):
        """Presses at `start` and moves 9 px down in three steps, past the drag threshold; answers
        where the pointer is once the page has started the drag."""
        x_move(*start)
        run(["xdotool", "mousedown", "1"])
        for i in range(1, 4):
            x_move(start[0], start[1] + 3 * i)
            time.sleep(0.03)
        wait_until(lambda: self.wd.execute(WATCH_DRAG)["started"], what="the page's dragstart")
        return start[0], start[1] + 9

    def glide(self, start, end, steps=8):
        """Moves from `start` to `end` in small steps; answers the page's event at `end`."""
        for i in range(1, steps):
            point = (round(start[0] + (end[0] - start[0]) * i / steps), round(start[1] + (end[1] - start[1]) * i / steps))
            if point != end:
                x_move(*point)
                time.sleep(0.03)
        return self.move(end)

    def hover(self, at):
        """Rests at `at` with the page having had a dragover there. A move that changes the element
        under the pointer gives the page a dragenter only; a move within the same element gives the
        dragover, which edge scrolling needs: so the pointer also moves by 1 px and back, to a
        neighbouring pixel over the same element (`at` may lie on an element's edge)."""
        events = [self.event] if self.at == at else [self.move(at)]
        x, y = self._client(at)
        dx, dy = self.wd.execute(SAME_ELEMENT_NEIGHBOUR, x, y)
        events += [self.move(p) for p in ((at[0] + dx, at[1] + dy), at)]
        assert any(e["type"] == "dragover" for e in events), f"no dragover at {self._client(at)}: {events}"

    def release(self, aim):
        """Lets go at the screen point `aim()` once the page, at rest under the pointer, accepted a
        dragover there, the way a person stops and then lets go; answers `let_go()`. `aim` is asked
        again once the page is at rest: edge scrolling may have moved the content under the pointer."""
        self.hover(aim())
        wait_until(lambda: self.wd.execute_async(AT_REST), what="the page's scrolling at rest")
        if aim() != self.at:
            self.hover(aim())
            assert self.wd.execute_async(AT_REST), f"the page scrolled again under the pointer at {self._client(self.at)}"
        assert self.event["accepted"], f"the page did not accept the drag at {self._client(self.at)}: {self.event}"
        return self.let_go()

    def let_go(self):
        """Releases the button where the pointer is; answers the page's record of the drag once it
        ended (`dropped` says whether it dropped)."""
        run(["xdotool", "mouseup", "1"])
        return wait_until(lambda: (lambda s: s if s["ended"] or s["dropped"] else None)(self.wd.execute(WATCH_DRAG)),
                          what="the drag ended")

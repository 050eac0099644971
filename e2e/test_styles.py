"""The design tokens and the shared style rules, checked in the program's own web views: every skin's
palette and faces, the fallback to editorial, the golden derived set, reduced motion (from the GTK
setting the web view follows), the classic frame's width breakpoints, the stacking layers, and the
frame of both pages. Screenshots of both pages in two skins go to $YX_SCREENSHOT_DIR (by default a
folder of the run's own in the system's temporary folder)."""
import contextlib
import os
import subprocess

from harness import LAUNCH_TIMEOUT, SETTLED_USER, running, screenshot_path, seed_settings, wait_frame_ready, wait_until
from panel_page import PANEL_MODE


# Every colour token per skin, as the pages must report it; "=" where the skin keeps editorial's.
PALETTE_COLUMNS = ("editorial", "daylight", "eink", "clone", "terminal", "luxury")
PALETTE = {
    "--vl-bg": ("#0e0d0b", "#faf8f3", "#f7f7f2", "#000000", "#101214", "#0f1010"),
    "--vl-bg-raised": ("#221f19", "#ffffff", "#efefe9", "#1c1c1e", "#1b1f23", "#191a19"),
    "--vl-text": ("#f2ede4", "#1f1c17", "#20221f", "#ffffff", "#d6d3c9", "#f2efe8"),
    "--vl-text-dim": ("#aea9a1", "#5c564b", "#4e514c", "#ababae", "#a7aaae", "#aaa69d"),
    "--vl-text-faint": ("#969183", "#716a5d", "#61655f", "#929295", "#8c9298", "#908e87"),
    "--vl-accent": ("#e9a23b", "#a4690f", "#687568", "#0a84ff", "#e2a13c", "#d7bd82"),
    "--vl-accent-dim": ("rgba(233,162,59,.35)", "rgba(164,105,15,.28)", "rgba(104,117,104,.28)", "rgba(10,132,255,.35)", "rgba(226,161,60,.32)", "rgba(215,189,130,.32)"),
    "--vl-accent-ink": ("#e9a23b", "#935e0d", "#5a655a", "#2e96ff", "#e2a13c", "#d7bd82"),
    "--vl-on-accent": ("#0e0d0b", "#ffffff", "#ffffff", "#000000", "#101214", "#0f1010"),
    "--vl-control-border": ("#77746f", "#898681", "#7e7f7b", "#757575", "#757571", "#72716e"),
    "--vl-hairline": ("rgba(242,237,228,.08)", "rgba(31,28,23,.11)", "rgba(32,34,31,.1)", "rgba(255,255,255,.08)", "rgba(214,211,201,.08)", "rgba(221,204,166,.13)"),
    "--vl-hairline-strong": ("rgba(242,237,228,.14)", "rgba(31,28,23,.2)", "rgba(32,34,31,.2)", "rgba(255,255,255,.16)", "rgba(214,211,201,.15)", "rgba(221,204,166,.22)"),
    "--vl-cat-call": ("#8fae9c", "#668d77", "#608570", "=", "=", "="),
    "--vl-cat-order": ("#a99cc9", "#8c7bb7", "#8572b2", "=", "=", "="),
    "--vl-cat-errand": ("#b9a888", "#978259", "#8e7a54", "=", "=", "="),
    "--vl-cat-admin": ("#c98f8f", "#ba7070", "#b56666", "=", "=", "="),
    "--vl-cat-research": ("#86a6b3", "#618a9b", "#5c8292", "=", "=", "="),
    "--vl-cat-log": ("#a3a396", "#858575", "#7d7d6d", "=", "=", "="),
    "--vl-cat-setup": ("#9db38f", "#718c5f", "#6a845a", "=", "=", "="),
    "--vl-cat-other": ("#8a8377", "#8a8377", "#837c71", "=", "=", "="),
    "--vl-danger": ("#c98f8f", "#a8443c", "#925151", "#ff584e", "#d98b7a", "#c98686"),
    "--vl-danger-dim": ("rgba(201,143,143,.15)", "rgba(168,68,60,.14)", "rgba(146,81,81,.14)", "rgba(255,88,78,.16)", "rgba(217,139,122,.15)", "rgba(201,134,134,.15)"),
    "--vl-success": ("#9db38f", "#46754d", "#536a4b", "#32d74b", "#8fb87a", "#a8bb92"),
    "--vl-scrim": ("rgba(14,13,11,.72)", "rgba(31,28,23,.55)", "rgba(32,34,31,.55)", "rgba(0,0,0,.7)", "rgba(16,18,20,.75)", "rgba(15,16,16,.75)"),
    "--vl-scrim-soft": ("rgba(14,13,11,.48)", "rgba(31,28,23,.32)", "rgba(32,34,31,.32)", "rgba(0,0,0,.45)", "rgba(16,18,20,.5)", "rgba(15,16,16,.5)"),
    "--vl-hover": ("rgba(242,237,228,.05)", "rgba(31,28,23,.045)", "rgba(32,34,31,.06)", "rgba(255,255,255,.06)", "rgba(214,211,201,.06)", "rgba(221,204,166,.07)"),
    "--vl-shadow-menu": ("0 8px 24px rgba(0,0,0,.6)", "0 6px 18px rgba(31,28,23,.14)", "0 6px 18px rgba(32,34,31,.16)", "0 8px 24px rgba(0,0,0,.6)", "=", "="),
    "--vl-shadow-card": ("0 16px 48px rgba(0,0,0,.6)", "0 14px 40px rgba(31,28,23,.18)", "0 14px 40px rgba(32,34,31,.2)", "0 16px 48px rgba(0,0,0,.6)", "=", "="),
    "--vl-shadow-pill": ("0 10px 30px -14px rgba(0,0,0,.45)", "0 8px 24px -12px rgba(31,28,23,.26)", "0 8px 24px -12px rgba(32,34,31,.28)", "0 10px 30px -14px rgba(0,0,0,.45)", "=", "="),
    "--vl-on-view": ("#0e0d0b", "#ffffff", "#ffffff", "#000000", "#101214", "#0f1010"),
    "--vl-view-brief": ("#4c93f7", "#3f6fb5", "#3f6fb5", "#4c93f7", "#7d9bb5", "#8f9fb5"),
    "--vl-view-recent": ("#ef7a7a", "#b35b5a", "#af5d5d", "#ef7a7a", "#c08a72", "#bb9084"),
    "--vl-view-snoozed": ("#9b7cf6", "#6f5fa8", "#7a68a8", "#9b7cf6", "#9a8ab5", "#a294b5"),
    "--vl-view-completed": ("#42b883", "#3f825d", "#45815d", "#42b883", "#7ea86f", "#93ac8b"),
    "--vl-cal-feed-1": ("#5b9df0", "#3f6fb5", "#3f6fb5", "#5b9df0", "#7d9bb5", "#8f9fb5"),
    "--vl-cal-feed-2": ("#42b883", "#40855f", "#4a8a63", "#42b883", "#7ea86f", "#93ac8b"),
    "--vl-cal-feed-3": ("#ef7a7a", "#b5605f", "#b56a6a", "#ef7a7a", "#c08a72", "#bb9084"),
    "--vl-cal-feed-4": ("#9b7cf6", "#6f5fa8", "#7a68a8", "#9b7cf6", "#9a8ab5", "#a294b5"),
    "--vl-cal-feed-5": ("#e9a23b", "#9c6a1c", "#a8752f", "#e9a23b", "#c2a35f", "#d7bd82"),
}

FACES = {
    # skin: (display, body)
    "editorial": ('"Fraunces", Georgia, serif', '"IBM Plex Sans", -apple-system, sans-serif'),
    "daylight": ('"Fraunces", Georgia, serif', '"IBM Plex Sans", -apple-system, sans-serif'),
    "eink": ('Georgia, "Times New Roman", serif', '"Segoe UI", "IBM Plex Sans", -apple-system, sans-serif'),
    "clone": ('"IBM Plex Sans", -apple-system, sans-serif', '"IBM Plex Sans", -apple-system, sans-serif'),
    "terminal": ('"Cascadia Mono", "Consolas", "IBM Plex Mono", monospace',
                 '"Cascadia Mono", "Consolas", "IBM Plex Mono", monospace'),
    "luxury": ('"Iowan Old Style", Baskerville, Georgia, serif', '"IBM Plex Sans", -apple-system, sans-serif'),
}
READ_FACE = 'Cambria, "Palatino Linotype", Georgia, "Times New Roman", serif'

# Properties defined as references to others: they must follow the skin.
REFERENCES = {
    "--vl-view-calendar": "--vl-accent", "--vl-cal-line": "--vl-hairline",
    "--vl-cal-line-strong": "--vl-hairline-strong", "--vl-cal-today": "--vl-accent-dim",
    "--vl-cal-task": "--vl-accent", "--vl-cal-event": "--vl-view-brief", "--vl-panel-dot": "--vl-text",
    "--vl-panel-dot-ring": "--vl-bg", "--vl-panel-surface": "--vl-bg-raised",
}

MOTION = {
    "--vl-motion-press": ".14s", "--vl-motion-quick": ".16s", "--vl-motion-collapse": ".2s",
    "--vl-motion-unfold": ".21s", "--vl-motion-tick": ".22s", "--vl-motion-enter": ".24s",
    "--vl-motion-dissolve": ".26s", "--vl-motion-unroll": ".26s", "--vl-motion-settle": ".32s",
    "--vl-motion-exit": ".34s", "--vl-motion-fade": ".5s", "--vl-motion-meter": "80ms",
    "--vl-motion-countdown": ".1s", "--vl-motion-pulse": "1.4s", "--vl-motion-typing": "1.2s",
    "--vl-motion-ring": "2.4s", "--vl-motion-spin": ".7s",
}

# Reads root properties by name, after setting (or, for None, removing) the root's data-skin.
READ_ROOT = """
const [skin, names] = arguments;
const root = document.documentElement;
if (skin === null) root.removeAttribute('data-skin'); else root.dataset.skin = skin;
const style = getComputedStyle(root);
const out = {};
for (const name of names) out[name] = style.getPropertyValue(name).trim();
out['body background'] = getComputedStyle(document.body).backgroundColor;
out['body color'] = getComputedStyle(document.body).color;
return out;
"""


def rgb(hex_colour):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return f"rgb({r}, {g}, {b})"


def expected_palette(skin):
    column = PALETTE_COLUMNS.index(skin)
    return {name: values[0] if values[column] == "=" else values[column] for name, values in PALETTE.items()}


def read_root(wd, skin, names):
    return wd.execute(READ_ROOT, skin, list(names))


@contextlib.contextmanager
def with_app(build, gtk_settings=None):
    """The program with WebDriver attached; gtk_settings lines go to its GTK settings file."""
    def prepare(app):
        # A settled user (no onboarding or tour over the page) whose window is not maximized, so
        # that the tests can size it.
        seed_settings(app, {**SETTLED_USER, "window.maximized": "false", "window.x": "0", "window.y": "0",
                            "window.w": "1100", "window.h": "760"})
        if gtk_settings:
            folder = os.path.join(app.home, ".config", "gtk-3.0")
            os.makedirs(folder)
            with open(os.path.join(folder, "settings.ini"), "w") as f:
                f.write("[Settings]\n" + gtk_settings + "\n")

    with running(build, prepare=prepare) as app:
        # The main page applies the saved skin during its start-up: let that finish before a test
        # switches skins itself.
        main = app.page("main")
        wait_until(lambda: main.execute("return performance.getEntriesByName('vl:lists-loaded').length > 0"),
                   timeout=LAUNCH_TIMEOUT, what="the main page's start-up")
        # The Brief opens over the page at launch: close it, as a user would, so it covers nothing.
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-brief-x')"), timeout=10,
                   what="the Brief at launch")
        main.execute("document.querySelector('.vl-brief-x').click()")
        wait_until(lambda: main.execute("return !document.querySelector('.vl-brief-x')"), timeout=10,
                   what="the Brief closed")
        yield app


def test_styles_every_skin_gives_its_palette_and_faces_and_unknown_skins_fall_back(build):
    with with_app(build) as app:
        main = app.page("main")
        names = list(PALETTE) + list(REFERENCES) + ["--vl-font-display", "--vl-font-body", "--vl-font-read"]
        # The root rule is editorial: a missing attribute, "editorial" and unknown words all give it.
        cases = [(None, "editorial"), ("editorial", "editorial"), ("sepia", "editorial"), ("", "editorial"),
                 ("DAYLIGHT", "editorial")] + [(s, s) for s in PALETTE_COLUMNS if s != "editorial"]
        for attribute, skin in cases:
            got = read_root(main, attribute, names)
            want = expected_palette(skin)
            for name, value in want.items():
                assert got[name] == value, (attribute, name, got[name], value)
            for name, target in REFERENCES.items():
                assert got[name] == want[target], (attribute, name, got[name])
            display, body = FACES[skin]
            assert (got["--vl-font-display"], got["--vl-font-body"], got["--vl-font-read"]) == \
                (display, body, READ_FACE), attribute
            # The frame's rules use the tokens: the page repaints with the skin.
            assert got["body background"] == rgb(want["--vl-bg"]), attribute
            assert got["body color"] == rgb(want["--vl-text"]), attribute

        # The greeting is italic 500 except in clone (upright 700) and terminal (upright 600).
        greeting = """
            const g = document.createElement('h1'); g.className = 'vl-greeting'; document.body.appendChild(g);
            const out = {};
            for (const skin of ['editorial', 'daylight', 'clone', 'terminal', 'luxury']) {
              document.documentElement.dataset.skin = skin;
              const s = getComputedStyle(g);
              out[skin] = [s.fontStyle, s.fontWeight, Math.round(parseFloat(s.fontSize) * 10) / 10];
            }
            g.remove(); return out;"""
        styles = main.execute(greeting)
        assert styles == {
            "editorial": ["italic", "500", 32.9], "daylight": ["italic", "500", 32.9],
            "clone": ["normal", "700", 32.9], "terminal": ["normal", "600", 32.9],
            "luxury": ["italic", "500", 32.9]}, styles

        # The panel page loads the same shared sheet and switches with the same attribute.
        panel = app.page("panel")
        for attribute, skin in [("terminal", "terminal"), ("nonsense", "editorial")]:
            got = read_root(panel, attribute, ["--vl-accent", "--vl-panel-surface", "--vl-font-body"])
            want = expected_palette(skin)
            assert got["--vl-accent"] == want["--vl-accent"], attribute
            assert got["--vl-panel-surface"] == want["--vl-bg-raised"], attribute
            assert got["--vl-font-body"] == FACES[skin][1], attribute


def test_styles_golden_set_follows_the_skin(build):
    with with_app(build) as app:
        main = app.page("main")
        read = """
            const [shell, skin] = arguments; const root = document.documentElement;
            if (shell === null) root.removeAttribute('data-shell'); else root.dataset.shell = shell;
            root.dataset.skin = skin;
            const probe = document.createElement('div'); document.body.appendChild(probe);
            probe.style.background = 'var(--g-ground)';
            const s = getComputedStyle(root);
            const names = ['--g-invert', '--g-void', '--g-lamp', '--g-lift', '--g-press', '--f233', '--phi',
                           '--g-z-sticky', '--g-z-modal'];
            const out = Object.fromEntries(names.map(n => [n, s.getPropertyValue(n).trim()]));
            out.ground = getComputedStyle(probe).backgroundColor; probe.remove(); return out;"""
        for skin, invert in [("daylight", "0"), ("eink", "0"), ("editorial", "1"), ("clone", "1"),
                             ("terminal", "1"), ("luxury", "1")]:
            got = main.execute(read, "golden", skin)
            want = expected_palette(skin)
            assert got["--g-invert"] == invert, skin
            assert (got["--g-void"], got["--g-lamp"], got["--g-lift"]) == \
                (want["--vl-bg"], want["--vl-accent"], want["--vl-shadow-card"]), skin
            assert (got["--g-press"], got["--f233"], got["--phi"]) == (".14s", "233px", "1.618034"), skin
            assert (got["--g-z-sticky"], got["--g-z-modal"]) == ("10", "40"), skin
            # The ground lies between the background and the raised surface, nearer the background.
            assert got["ground"] not in ("", "rgba(0, 0, 0, 0)"), skin
            bg, raised = want["--vl-bg"], want["--vl-bg-raised"]
            if bg != raised:
                assert got["ground"] not in (rgb(bg), rgb(raised)), (skin, got["ground"])
        # Outside the golden layout the derived set is absent.
        classic = main.execute(read, "classic", "daylight")
        assert classic["--g-invert"] == "" and classic["--f233"] == ""


MOTION_READ = """
const root = document.documentElement; root.dataset.skin = arguments[0];
const s = getComputedStyle(root);
const names = arguments[1];
const out = Object.fromEntries(names.map(n => [n, s.getPropertyValue(n).trim()]));
out.reduce = matchMedia('(prefers-reduced-motion: reduce)').matches;
const e = document.createElement('div'); e.className = 'vl-entrance'; document.body.appendChild(e);
const es = getComputedStyle(e);
out.entrance = [es.animationName, es.animationDuration, es.animationFillMode];
e.remove();
return out;
"""

# A row completing with the row-complete animation over the dissolve duration after a tick delay;
# answers its opacity once the animation ended (or "running" after 2 s).
COMPLETE_ROW = """
const done = arguments[0];
const row = document.createElement('div');
row.textContent = 'row';
row.style.animation = 'vl-row-complete var(--vl-motion-dissolve) var(--vl-ease) var(--vl-motion-tick) forwards';
const started = performance.now();
row.addEventListener('animationend', () => done([getComputedStyle(row).opacity, performance.now() - started]));
document.body.appendChild(row);
setTimeout(() => done(['running', 2000]), 2000);
"""

MOTION_NAMES = list(MOTION) + ["--vl-motion-rise", "--vl-motion-origin-morph-enabled", "--vl-ease"]


def test_styles_motion_values_and_reduced_motion(build):
    with with_app(build) as app:
        main = app.page("main")
        got = main.execute(MOTION_READ, "editorial", MOTION_NAMES)
        assert got.pop("reduce") is False
        assert got.pop("entrance") == ["vl-entrance", "0.24s", "both"]
        assert got == {**MOTION, "--vl-motion-rise": "14px", "--vl-motion-origin-morph-enabled": "1",
                       "--vl-ease": "cubic-bezier(.22, 1, .36, 1)"}
        opacity, _ = main.execute_async(COMPLETE_ROW)
        assert opacity == "0"

    # With animations off in GTK the web view asks for reduced motion: every skin gets the short
    # values, and a completing row still ends invisible.
    with with_app(build, gtk_settings="gtk-enable-animations=0") as app:
        main = app.page("main")
        for skin in ("editorial", "daylight", "terminal"):
            got = main.execute(MOTION_READ, skin, MOTION_NAMES)
            assert got.pop("reduce") is True
            assert got.pop("entrance") == ["vl-entrance", "0.001s", "both"], skin
            assert got == {**{n: "1ms" for n in MOTION}, "--vl-motion-rise": "0px",
                           "--vl-motion-origin-morph-enabled": "0", "--vl-ease": "cubic-bezier(.22, 1, .36, 1)"}
        opacity, elapsed = main.execute_async(COMPLETE_ROW)
        assert opacity == "0" and elapsed < 1000, (opacity, elapsed)


# The classic frame at a width: the rail, the sidebar and its word mark, names and initials.
FRAME_READ = """
const q = s => getComputedStyle(document.querySelector(s));
return {width: innerWidth, rail: q('.vl-rail').display, sidebar: q('.vl-sidebar').display,
        sidebarWidth: q('.vl-sidebar').width, padding: q('.vl-sidebar').paddingLeft,
        wordmark: q('.vl-wordmark').display, name: q('.vl-side-cases .vl-side-name').display,
        mono: [q('.vl-side-cases .vl-side-mono').width, q('.vl-side-cases .vl-side-mono').borderTopWidth]};
"""


def resize_viewport(app, width, height=700):
    """Sizes the main window so that the page's viewport is exactly width CSS pixels wide (the
    window's inner size is the page's viewport)."""
    assert app.invoke("main", "plugin:window|set_size",
                      {"value": {"type": "Logical", "width": width, "height": height}})[0] == "ok"
    main = app.page("main")
    return wait_until(lambda: main.execute("return innerWidth") == width, what=f"a viewport {width} px wide")


def test_styles_width_breakpoints_of_the_classic_frame(build):
    with with_app(build) as app:
        seen = {}
        for width in (987, 986, 610, 609):
            resize_viewport(app, width)
            seen[width] = app.page("main").execute(FRAME_READ)
        assert seen[987]["rail"] != "none" and seen[987]["wordmark"] != "none" and seen[987]["name"] != "none"
        assert seen[987]["sidebarWidth"] == "233px" and seen[987]["padding"] != "5px"
        assert seen[986]["rail"] == "none" and seen[986]["wordmark"] == "none" and seen[986]["name"] == "none"
        assert (seen[986]["sidebarWidth"], seen[986]["padding"]) == ("55px", "5px")
        assert seen[986]["mono"] == ["21px", "1px"], seen[986]  # the initial in its ringed circle
        assert seen[610]["sidebar"] != "none" and seen[610]["sidebarWidth"] == "55px"
        assert seen[609]["sidebar"] == "none"


# The paint and the sizes of a card and of the veil behind it.
CARD = """
    const [card, veil] = [arguments[0], arguments[1]].map(c => getComputedStyle(document.querySelector(c)));
    return [card.backgroundColor, card.color, veil.backgroundColor, card.maxWidth, card.borderTopLeftRadius, card.fontFamily];"""


def test_styles_the_brief_and_a_check_in_take_the_skin(build):
    # The Brief at launch, and a check-in that came due meanwhile over it.
    with running(build, prepare=lambda app: seed_settings(app, {**SETTLED_USER, "briefAutoClose": "false"})) as app:
        main = app.page("main")
        # The interface drawn, so that its reminder loop listens for the focus below (the lists are
        # loaded before the interface is drawn).
        wait_frame_ready(main, timeout=20)
        status, _ = app.invoke("main", "plugin:sql|execute", {"db": "sqlite:vorlane.db", "query":
                               "INSERT INTO task (id, title, status, checkin_at, created_at, updated_at) VALUES "
                               "('c', 'Call the plumber', 'snoozed', '2020-01-01T09:00:00.000Z', $1, $1)",
                               "values": ["2020-01-01T08:00:00.000Z"]})
        assert status == "ok"
        main.execute("dispatchEvent(new Event('focus'))")  # the window's focus looks for check-ins at once
        wait_until(lambda: main.execute("return !!document.querySelector('.vl-brief-pop') && "
                                        "!!document.querySelector('.vl-checkin-card')"), what="the Brief and the check-in")
        scrim = main.execute("const p = document.createElement('i'); p.style.color = 'var(--vl-scrim)';"
                             "document.body.appendChild(p); const out = {};"
                             "for (const s of arguments[0]) { document.documentElement.dataset.skin = s;"
                             "  out[s] = getComputedStyle(p).color; } p.remove(); return out;", list(PALETTE_COLUMNS))
        for skin in PALETTE_COLUMNS:
            main.execute("document.documentElement.dataset.skin = arguments[0]", skin)
            want = expected_palette(skin)
            paint = [rgb(want["--vl-bg-raised"]), rgb(want["--vl-text"]), scrim[skin]]
            assert main.execute(CARD, ".vl-brief-pop", ".vl-brief-scrim") == paint + ["377px", "13px", READ_FACE], skin
            assert main.execute(CARD, ".vl-checkin-card", ".vl-checkin-overlay")[:5] == paint + ["420px", "6px"], skin


def test_styles_layers_stack_in_order(build):
    with with_app(build) as app:
        main = app.page("main")
        # Overlapping surfaces on their layers; the topmost at a shared point must be the highest.
        stack = """
            const layers = arguments[0]; const out = {};
            for (const [name, top] of layers) {
              const el = document.createElement('div');
              el.dataset.layer = name;
              el.style.cssText = `position:fixed; left:10px; top:${top}px; width:200px; height:200px;`
                + `z-index: var(--vl-z-${name})`;
              document.body.appendChild(el);
            }
            // What is on top where no layer is, to tell what covered them.
            const at = y => { const e = document.elementFromPoint(100, y);
                              return e.dataset.layer || `<${e.tagName.toLowerCase()} class="${e.className}">`; };
            return [at(15), at(65), at(115), at(165)];"""
        # Each probe point is covered by the layers placed above it; the later entries start lower.
        got = main.execute(stack, [["checkin", 150], ["menu", 100], ["overlay", 50], ["snooze", 0],
                                   ["sticky", 0]])
        assert got == ["snooze", "overlay", "menu", "checkin"], got
        order = ["sticky", "actionbar-menu", "snooze", "daypick", "overlay", "onboarding", "menu",
                 "morph-backdrop", "morph", "tutorial", "toast", "saved", "checkin"]
        values = main.execute("return arguments[0].map(n => Number(getComputedStyle(document.documentElement)"
                              ".getPropertyValue('--vl-z-' + n)))", order)
        assert values == [2, 5, 10, 30, 40, 45, 50, 59, 60, 80, 90, 95, 100]


def test_styles_page_frames_and_screenshots(build):
    with with_app(build) as app:
        main = app.page("main")
        frame = main.execute("""
            const h = getComputedStyle(document.documentElement), b = getComputedStyle(document.body),
                  r = getComputedStyle(document.getElementById('root'));
            return [h.overflow, b.overflow, r.overflow, b.margin, b.fontWeight, b.fontFamily,
                    r.height === b.height && b.height === innerHeight + 'px'];""")
        assert frame == ["hidden", "hidden", "hidden", "0px", "400",
                         '"IBM Plex Sans", -apple-system, sans-serif', True]

        panel = app.page("panel")
        # The page answers before it has drawn its stage; its first placement comes after.
        wait_until(lambda: panel.execute(PANEL_MODE), timeout=LAUNCH_TIMEOUT, what="the panel page placed")
        panel_frame = panel.execute("""
            const h = getComputedStyle(document.documentElement), b = getComputedStyle(document.body);
            const input = document.createElement('input'); document.body.appendChild(input);
            const out = [h.backgroundColor, b.backgroundColor, b.display, b.alignItems, b.justifyItems,
                         getComputedStyle(document.querySelector('.vl-panel-stage')).webkitUserSelect,
                         getComputedStyle(input).webkitUserSelect];
            input.remove();
            document.body.classList.add('is-sized');
            out.push(getComputedStyle(document.body).alignItems);
            document.documentElement.style.setProperty('--vl-panel-align', 'end');
            document.documentElement.style.setProperty('--vl-panel-justify', 'start');
            out.push(getComputedStyle(document.body).alignItems, getComputedStyle(document.body).justifyItems);
            document.documentElement.style.removeProperty('--vl-panel-align');
            document.documentElement.style.removeProperty('--vl-panel-justify');
            document.body.classList.remove('is-sized');
            return out;""")
        assert panel_frame == ["rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)", "grid", "center", "center",
                               "none", "text", "center", "end", "start"], panel_frame

        # Screenshots of both pages in two skins. The main page's corner shows the skin's background.
        # The panel's card, summoned the way the main window does.
        assert app.invoke("main", "plugin:event|emit", {"event": "vl://panel-command", "payload": {"kind": "summon"}})[0] == "ok"
        for skin in ("editorial", "daylight"):
            main = app.page("main")
            main.execute("document.documentElement.dataset.skin = arguments[0]", skin)
            main.execute_async("document.fonts.ready.then(() => requestAnimationFrame(() => arguments[0]()))")

            def corner_matches():
                # Photographed through the X server (WebDriver's own snapshots do not answer reliably
                # for views drawn without GPU compositing); the bottom-right corner is page, not
                # title bar, and the right-hand rail lets the page's background through (the sidebar
                # on the left is a raised surface). The picture can lag a frame or two behind the
                # page on a busy machine.
                path = screenshot_path(f"styles-main-{skin}.png")
                subprocess.run(["import", "-window", app.x_windows()["Yoxel"], path], check=True)
                width, height = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path],
                                                                 capture_output=True, text=True).stdout.split())
                # Inside the window's frame (a few pixels of border) by a margin.
                corner = subprocess.run(["convert", path, "-format", f"%[pixel:p{{{width - 12},{height - 12}}}]", "info:"],
                                        capture_output=True, text=True).stdout.strip()
                r, g, b = (int(x) for x in corner[corner.index("(") + 1:-1].split(","))
                return rgb(expected_palette(skin)["--vl-bg"]) == f"rgb({r}, {g}, {b})"

            wait_until(corner_matches, timeout=5, interval=0.2, what=f"the {skin} background in a screenshot")

            panel = app.page("panel")
            panel.execute("document.documentElement.dataset.skin = arguments[0]", skin)
            wait_until(lambda: panel.execute("const v = document.querySelector('.vl-panel-view');"
                                             "return !!v && !!v.querySelector('.vl-panel-card') && getComputedStyle(v).opacity")
                       == "1", what="the panel's card revealed")
            panel.execute_async("requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))")
            # The panel is photographed through the X server: WebDriver's own snapshot of a view
            # drawn without GPU compositing never answers for the transparent panel.
            panel_x = app.x_windows()["Yoxel panel"]
            path = screenshot_path(f"styles-panel-{skin}.png")
            subprocess.run(["import", "-window", panel_x, path], check=True)
            with open(path, "rb") as f:
                assert f.read(8) == b"\x89PNG\r\n\x1a\n"

// The golden layout: the context pane and the work pane cut on the golden ratio, the task detail
// drawer on the right edge, and the login briefing over it all while it is open. The view tab, the
// open detail and the case being renamed live here only while this layout is shown.
import { useCallback, useMemo, useRef, useState } from "react";
import { useStore } from "../data/store";
import { OriginMorph } from "../morph/OriginMorph";
import { windowSize } from "../morph/anchor";
import { ROUTES } from "../routes/routes";
import type { MorphAnchor } from "../ui/morphAnchor";
import { useNow } from "../ui/useNow";
import { briefCaseOf, PAGE_LABELS, pageOf, shownCaseId } from "./context";
import { GoldenBriefing } from "./GoldenBriefing";
import { GoldenDetail } from "./GoldenDetail";
import { GoldenWorkspace, type WorkspaceTab } from "./GoldenWorkspace";
import { ContextPane } from "./ContextPane";

const MINUTE_MS = 60_000;
/** The drawer's width at rest where it pushes the ladder aside. */
const DRAWER_WIDTH = 377;

/** Where the drawer grows from when no control opened it: the window's right edge. */
function edgeAnchor(): MorphAnchor {
  const { width, height } = windowSize();
  return { rect: { x: width, y: 0, width: 0, height }, element: null, activation: "keyboard" };
}

export interface GoldenShellProps {
  /** False while the login briefing is drawn alone at a launch: the panes come a frame after it. */
  panesShown?: boolean;
}

export function GoldenShell({ panesShown = true }: GoldenShellProps) {
  const selection = useStore((s) => s.selection);
  const cases = useStore((s) => s.cases);
  const activeCaseId = useStore((s) => s.settings.activeCaseId);
  const briefingOpen = useStore((s) => s.briefingOpen);
  const now = useNow(MINUTE_MS);
  const briefCase = useMemo(() => briefCaseOf(cases, activeCaseId), [cases, activeCaseId]);
  const [tab, setTab] = useState<WorkspaceTab>("ranked");
  const [detail, setDetail] = useState<{ id: string; anchor: MorphAnchor } | null>(null);
  const [immediate, setImmediate] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  const openTaskDetail = useCallback((id: string | null, anchor?: MorphAnchor) => {
    if (id === null) return setDetail(null);
    const store = useStore.getState();
    const task = store.tasks.find((t) => t.id === id);
    if (task && !(store.selection.kind === "case" && store.selection.id === task.caseId)) {
      store.setSelection({ kind: "case", id: task.caseId });
    }
    setImmediate(false);
    setDetail((open) => (open?.id === id ? null : { id, anchor: anchor ?? edgeAnchor() }));
  }, []);
  const closeTaskDetailNow = useCallback(() => {
    setImmediate(true);
    setDetail(null);
  }, []);
  const closeDetail = useCallback(() => setDetail(null), []);
  const openFromPane = useCallback((id: string, anchor: MorphAnchor) => openTaskDetail(id, anchor), [openTaskDetail]);

  // The drawer's progress, written on the shell element for the style sheet (no drawing per frame).
  const writeProgress = useCallback((p: number) => {
    const shell = root.current?.parentElement ?? root.current;
    shell?.style.setProperty("--g-detail-progress", String(p));
    shell?.style.setProperty("--g-detail-width", `${DRAWER_WIDTH * p}px`);
  }, []);

  const isCase = selection.kind === "case";
  const page = pageOf(selection);
  return (
    <div ref={root} className="g-shell">
      {panesShown ? (
        <>
          <ContextPane briefCase={briefCase} now={now} openDetail={openFromPane} closeDetail={closeDetail} />
          <main className="g-work">
            {isCase ? (
              <GoldenWorkspace
                caseId={shownCaseId(selection, briefCase)}
                tab={tab}
                setTab={setTab}
                detailId={detail?.id ?? null}
                openDetail={openTaskDetail}
                closeDetailNow={closeTaskDetailNow}
              />
            ) : (
              <div className="g-col g-page">
                <header className="g-head g-head-bare">
                  <h1 className="g-head-title">{page ? PAGE_LABELS[page] : ""}</h1>
                  <button type="button" className="g-btn" onClick={() => useStore.getState().setSelection({ kind: "case", id: briefCase?.id ?? "tasks" })}>
                    {`Back to ${briefCase?.name ?? "your case"}`}
                  </button>
                </header>
                <div className="g-workbody">
                  <div className="g-borrowed">{page ? ROUTES[page]() : null}</div>
                </div>
              </div>
            )}
          </main>
        </>
      ) : null}
      <OriginMorph
        openKey={detail?.id ?? null}
        anchor={detail?.anchor ?? null}
        profile="golden-detail"
        onCloseRequest={(now) => (now ? closeTaskDetailNow() : closeDetail())}
        immediateClose={immediate}
        onProgress={writeProgress}
      >
        {({ retainedKey, surfaceRef, closeRef, close, closeImmediately }) => (
          <GoldenDetail taskId={retainedKey} close={close} closeImmediately={closeImmediately} surfaceRef={surfaceRef} closeRef={closeRef} />
        )}
      </OriginMorph>
      {briefingOpen ? <GoldenBriefing briefCase={briefCase} openDetail={openFromPane} /> : null}
    </div>
  );
}

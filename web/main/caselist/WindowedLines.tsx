// A long task list drawn only near the viewport: every line is placed at its measured (or, until
// drawn, estimated) offset in a box as tall as the whole list, and only the lines in view and a
// margin around them exist. Lines that must outlive scrolling stay drawn wherever they are: the row
// being dragged (its drag ends on it), the row holding the focus (an open editor keeps its text and
// caret) and the rows the list asks to keep (a row about to open its editor, a section being moved).
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { useCallback, useEffect, useMemo, useState, type FocusEvent, type ReactNode } from "react";
import type { ListBlock, ListLine } from "./listBlocks";

export interface WindowedLinesProps {
  /** The scrolling element (the list's port). */
  port: HTMLElement | null;
  blocks: readonly ListBlock[];
  /** Drawn before the first block and after the last one. */
  head: ReactNode;
  tail: ReactNode;
  renderLine: (line: ListLine) => ReactNode;
  /** Keys of lines to keep drawn (null entries are ignored). */
  keep: readonly (string | null)[];
  /** A line to bring into view whenever it moves (the section being moved by keyboard). */
  reveal: string | null;
}

type Entry = { key: string; moving: boolean; line: ListLine | null; edge?: "head" | "tail" };

/** A row's height before it is drawn, in page units (a one-line task row). */
const ESTIMATED_LINE = 44;
const OVERSCAN = 12;

export function WindowedLines({ port, blocks, head, tail, renderLine, keep, reveal }: WindowedLinesProps) {
  const entries = useMemo(() => {
    const all: Entry[] = [{ key: "\u0000head", moving: false, line: null, edge: "head" }];
    for (const block of blocks) for (const line of block.lines) all.push({ key: line.key, moving: block.moving, line });
    all.push({ key: "\u0000tail", moving: false, line: null, edge: "tail" });
    return all;
  }, [blocks]);
  const indexOf = useMemo(() => new Map(entries.map((e, i) => [e.key, i])), [entries]);

  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const onFocus = useCallback((event: FocusEvent) => {
    setFocusedKey((event.target as Element).closest("[data-task-id]")?.getAttribute("data-task-id") ?? null);
  }, []);
  const onBlur = useCallback((event: FocusEvent) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedKey(null);
  }, []);

  const kept = new Set<number>();
  for (const key of [...keep, focusedKey]) {
    const index = key === null ? undefined : indexOf.get(key);
    if (index !== undefined) kept.add(index);
  }
  const rangeExtractor = (range: Range) => {
    const shown = defaultRangeExtractor(range);
    const drawn = new Set(shown);
    const extra = [...kept].filter((i) => !drawn.has(i));
    return extra.length ? [...shown, ...extra].sort((a, b) => a - b) : shown;
  };

  const lines = useVirtualizer({
    count: entries.length,
    getScrollElement: () => port,
    estimateSize: () => ESTIMATED_LINE,
    getItemKey: (i) => entries[i].key,
    overscan: OVERSCAN,
    rangeExtractor,
  });

  const revealIndex = reveal === null ? undefined : indexOf.get(reveal);
  useEffect(() => {
    if (revealIndex !== undefined) lines.scrollToIndex(revealIndex, { align: "auto" });
  }, [lines, revealIndex]);

  return (
    <div className="vl-windowed" style={{ height: lines.getTotalSize() }} onFocus={onFocus} onBlur={onBlur}>
      {lines.getVirtualItems().map((item) => {
        const entry = entries[item.index];
        return (
          <div
            key={item.key}
            ref={lines.measureElement}
            data-index={item.index}
            className="vl-windowed-line"
            data-moving={entry.moving ? 1 : 0}
            style={{ transform: `translateY(${item.start}px)` }}
          >
            {entry.line ? renderLine(entry.line) : entry.edge === "head" ? head : tail}
          </div>
        );
      })}
    </div>
  );
}

// The frame the review pages share: a scrolling main column (title, subtitle, one section per
// group with its size) beside a side rail; and the empty state that stands instead when a page
// has nothing to list.
import type { ReactNode } from "react";
import { useStore } from "../data/store";
import { ScrollRegion } from "../ui/ScrollRegion";
import type { Group } from "./reviewLogic";
import "../ui/button.css";
import "../ui/cta.css";
import "./review.css";

export interface ReviewLayoutProps<T> {
  title: string;
  subtitle: string;
  railLabel: string;
  groups: readonly Group<T>[];
  row: (item: T) => ReactNode;
  rail: ReactNode;
}

export function ReviewLayout<T>({ title, subtitle, railLabel, groups, row, rail }: ReviewLayoutProps<T>) {
  return (
    <div className="vl-rev">
      <ScrollRegion className="vl-rev-main" label={title}>
        <header className="vl-rev-head">
          <h1 className="vl-rev-title">{title}</h1>
          <p className="vl-rev-sub">{subtitle}</p>
        </header>
        {groups.map((group) => (
          <section key={group.label} className="vl-rev-run">
            <h2 className="vl-rev-when">
              {group.label} <span className="vl-rev-when-n">{group.items.length}</span>
            </h2>
            {group.items.map(row)}
          </section>
        ))}
      </ScrollRegion>
      <aside className="vl-rev-rail" aria-label={railLabel}>
        {rail}
      </aside>
    </div>
  );
}

export interface ReviewEmptyProps {
  headline: string;
  note: string;
}

/** A page with nothing to list: a headline, a note, and the way back to the active case's list. */
export function ReviewEmpty({ headline, note }: ReviewEmptyProps) {
  const goToList = () => {
    const store = useStore.getState();
    store.setSelection({ kind: "case", id: store.settings.activeCaseId });
  };
  return (
    <div className="vl-rev vl-rev-empty">
      <div className="vl-rev-blank">
        <p className="vl-rev-blank-h">{headline}</p>
        <p className="vl-rev-blank-n">{note}</p>
        <button type="button" className="vl-cta" onClick={goToList}>
          Go to your list
        </button>
      </div>
    </div>
  );
}

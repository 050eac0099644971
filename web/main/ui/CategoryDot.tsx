// The small dot in a task's category colour (vl-cat-call … vl-cat-other). The category comes from
// the database, so only a known one becomes a class; anything else is drawn as "other".
import { TASK_CATEGORIES, type Task } from "../data/records";
import "./categoryDot.css";

const KNOWN = new Set<string>(TASK_CATEGORIES);

export function CategoryDot({ category }: { category: Task["category"] }) {
  return <span className={`vl-row-dot vl-cat-${KNOWN.has(category) ? category : "other"}`} aria-hidden="true" />;
}

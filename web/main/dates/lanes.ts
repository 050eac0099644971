// Side-by-side lanes for timed items that overlap, shared by the day planner and the calendar's
// week grid.

/** An item's lane (from 0) and the number of lanes of its cluster. */
export interface LanePlace {
  lane: number;
  lanes: number;
}

/** An item's time span in milliseconds; null leaves it out (all-day items, unreadable times). */
export interface TimeSpan {
  start: number;
  end: number;
}

/**
 * Lanes for `items`, answered in the order given (null for items without a valid span). Items
 * are taken by start, then end; a cluster grows while the next item starts before the latest end
 * seen in it. Within a cluster each item takes the first lane whose last end is at or before its
 * start, else a new lane; every item of a cluster gets the cluster's lane count.
 */
export function assignLanes<T>(items: readonly T[], spanOf: (item: T) => TimeSpan | null): Array<LanePlace | null> {
  const places: Array<LanePlace | null> = items.map(() => null);
  const timed = items
    .map((item, at) => ({ at, span: spanOf(item) }))
    .filter((x): x is { at: number; span: TimeSpan } => x.span !== null && Number.isFinite(x.span.start) && Number.isFinite(x.span.end))
    .sort((a, b) => a.span.start - b.span.start || a.span.end - b.span.end);

  let cluster: number[] = [];
  let laneEnds: number[] = [];
  let clusterEnd = -Infinity;
  const close = () => {
    for (const at of cluster) (places[at] as LanePlace).lanes = laneEnds.length;
    cluster = [];
    laneEnds = [];
  };
  for (const { at, span } of timed) {
    if (span.start >= clusterEnd) {
      close();
      clusterEnd = -Infinity;
    }
    let lane = laneEnds.findIndex((end) => end <= span.start);
    if (lane < 0) lane = laneEnds.push(span.end) - 1;
    else laneEnds[lane] = span.end;
    places[at] = { lane, lanes: 0 };
    cluster.push(at);
    clusterEnd = Math.max(clusterEnd, span.end);
  }
  close();
  return places;
}

/** The most lanes any item needs (0 for none). */
export function maxLanes(places: ReadonlyArray<LanePlace | null>): number {
  return places.reduce((most, place) => Math.max(most, place?.lanes ?? 0), 0);
}

// The owner's usage figures as CSV text, and the durations the page shows.

/**
 * One CSV cell. A missing value is empty; a text that a spreadsheet would take for a formula
 * (starting with "=", "+", "-" or "@", or with a tab or carriage return, which some read past) gets
 * an apostrophe in front; a text holding a double quote, comma, carriage return or line feed is
 * quoted, its double quotes doubled.
 */
export function csvCell(value: unknown): string {
  if (value === null || value === undefined) return "";
  let text = String(value);
  if (/^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  if (/[",\r\n]/.test(text)) text = `"${text.replace(/"/g, '""')}"`;
  return text;
}

/**
 * The rows as CSV: a header of the first row's field names in its order, then each row's values of
 * those fields; lines end with CR LF, the last one included. No row gives the empty text.
 */
export function statsCsv(rows: readonly Record<string, unknown>[]): string {
  if (rows.length === 0) return "";
  const fields = Object.keys(rows[0]);
  const lines = [fields.map(csvCell).join(","), ...rows.map((row) => fields.map((field) => csvCell(row[field])).join(","))];
  return lines.join("\r\n") + "\r\n";
}

/** Under a minute the rounded seconds ("59s"), otherwise the rounded minutes ("3m"). */
export function durationText(milliseconds: number): string {
  if (milliseconds < 60_000) return `${Math.round(milliseconds / 1000)}s`;
  return `${Math.round(milliseconds / 60_000)}m`;
}

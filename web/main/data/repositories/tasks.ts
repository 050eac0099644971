// Tasks: full-row writes of validated tasks, the conditional write of pulled ones, soft deletes.
import { database } from "../db";
import { taskFromRow, taskRowValues, type Row } from "../mappers";
import type { SqlHandle } from "../handle";
import { enqueueOutbox, enqueueOutboxAll, nowIso, outboxCapturing } from "../outbox";
import type { Task } from "../records";
import { validateTask } from "../validation";
import { writeIfNewer } from "./ifNewer";
import { IDS_PER_STATEMENT, plainPlaceholders, REPLACE_TASK, replaceTasks, TASK_COLUMN_NAMES, TASKS_PER_STATEMENT } from "./statements";

/**
 * Validates, writes (INSERT OR REPLACE, which moves the task to the end of the load order) and
 * queues each task in turn. The first failure (ValidationError or the SQL service's error)
 * stops the loop; the tasks before it stay written and queued.
 */
export async function saveTasks(tasks: readonly Task[]): Promise<void> {
  for (const task of tasks) {
    const clean = validateTask(task);
    await database().execute(REPLACE_TASK, taskRowValues(clean));
    await enqueueOutbox("task", clean.id, "upsert", clean);
  }
}

/** Task writes that `writeTasksTogether` makes in one transaction. */
export interface TaskWrites {
  /** Whole records, written as they are. */
  saved?: readonly Task[];
  /** Ids of tasks to mark deleted (deleted_at and updated_at now). */
  deleted?: readonly string[];
}

/**
 * Writes a batch of tasks all at once: every saved record is validated first, then the saves and
 * the soft deletes are written with as few statements as possible and queued (the deleted rows as
 * they then stand), in one transaction. On a failure, which is raised, or a kill part way, none of
 * it is written.
 */
export async function writeTasksTogether({ saved = [], deleted = [] }: TaskWrites): Promise<void> {
  const clean = saved.map(validateTask);
  if (clean.length === 0 && deleted.length === 0) return;
  const now = nowIso();
  await database().transaction(async (tx) => {
    for (let at = 0; at < clean.length; at += TASKS_PER_STATEMENT) {
      const rows = clean.slice(at, at + TASKS_PER_STATEMENT);
      await tx.execute(replaceTasks(rows.length), rows.flatMap(taskRowValues));
    }
    for (let at = 0; at < deleted.length; at += IDS_PER_STATEMENT) {
      const ids = deleted.slice(at, at + IDS_PER_STATEMENT);
      await tx.execute(`UPDATE task SET deleted_at = ?, updated_at = ? WHERE id IN (${plainPlaceholders(ids.length)})`, [now, now, ...ids]);
    }
    await enqueueOutboxAll("task", clean, tx);
    if (deleted.length > 0 && outboxCapturing()) await enqueueOutboxAll("task", await readTasks(deleted, tx), tx);
  });
}

/** Saves a batch (an AI reply's tasks) in one transaction: on a failure, which is raised, none is saved. */
export const saveTasksTogether = (tasks: readonly Task[]): Promise<void> => writeTasksTogether({ saved: tasks });

export async function saveTask(task: Task): Promise<void> {
  await saveTasks([task]);
}

/**
 * Writes pulled tasks, each only when its updatedAt is strictly newer than the stored one. Never
 * queues. A ValidationError of any task writes none.
 */
export async function applyRemoteTasks(tasks: readonly Task[]): Promise<void> {
  const rows = tasks.map((task) => taskRowValues(validateTask(task)));
  await writeIfNewer("task", TASK_COLUMN_NAMES, rows);
}

export const applyRemoteTask = (task: Task): Promise<void> => applyRemoteTasks([task]);

async function readTask(id: string): Promise<Task | null> {
  const rows = await database().select<Row>("SELECT * FROM task WHERE id = $1", [id]);
  return rows.length > 0 ? taskFromRow(rows[0]) : null;
}

/** The stored rows of those ids that exist, read through `on` (a transaction's handle, say). */
export async function readTasks(ids: readonly string[], on: SqlHandle): Promise<Task[]> {
  const found: Task[] = [];
  for (let at = 0; at < ids.length; at += IDS_PER_STATEMENT) {
    const chunk = ids.slice(at, at + IDS_PER_STATEMENT);
    const rows = await on.select<Row>(`SELECT * FROM task WHERE id IN (${plainPlaceholders(chunk.length)})`, chunk);
    found.push(...rows.map(taskFromRow));
  }
  return found;
}

/** Queues the stored form of each task that exists (no validation, no write). */
export async function enqueueTasksById(ids: readonly string[]): Promise<void> {
  for (const id of ids) {
    const task = await readTask(id);
    if (task) await enqueueOutbox("task", id, "upsert", task);
  }
}

/** Marks the task deleted (deleted_at and updated_at now) and queues the row as it now stands, together. */
export const softDeleteTask = (id: string): Promise<void> => writeTasksTogether({ deleted: [id] });

/**
 * Rows one statement of `loadTasks` reads. Every answer crosses from the SQL service to the page as
 * one text: pages keep that text, and what both processes hold of it, small however many tasks
 * there are.
 */
export const TASKS_PER_PAGE = 1_000;

// The row id travels as text: a number past 2^53 would come back rounded and skip or repeat rows.
const FIRST_TASKS = "SELECT CAST(rowid AS TEXT) AS load_order, * FROM task WHERE deleted_at IS NULL ORDER BY rowid LIMIT $1";
const NEXT_TASKS =
  "SELECT CAST(rowid AS TEXT) AS load_order, * FROM task WHERE deleted_at IS NULL AND rowid > CAST($2 AS INTEGER) ORDER BY rowid LIMIT $1";

/**
 * Every task not deleted, in row-id order (this order is ranking's tie-break), read a page at a
 * time from one snapshot: a task rewritten meanwhile (which moves it to the end) is neither read
 * twice nor missed.
 */
export async function loadTasks(): Promise<Task[]> {
  return database().snapshot(async (tx) => {
    const tasks: Task[] = [];
    let rows = await tx.select<Row>(FIRST_TASKS, [TASKS_PER_PAGE]);
    for (;;) {
      for (const row of rows) tasks.push(taskFromRow(row));
      if (rows.length < TASKS_PER_PAGE) return tasks;
      rows = await tx.select<Row>(NEXT_TASKS, [TASKS_PER_PAGE, rows[rows.length - 1].load_order as string]);
    }
  });
}

/** Snoozed tasks whose check-in time has come. */
export async function dueCheckins(now: Date = new Date()): Promise<Task[]> {
  const rows = await database().select<Row>(
    "SELECT * FROM task WHERE status = 'snoozed' AND checkin_at IS NOT NULL AND checkin_at <= $1 AND deleted_at IS NULL",
    [now.toISOString()],
  );
  return rows.map(taskFromRow);
}

/** Snoozed tasks whose reminder has come and whose check-in has not (a due check-in wins). */
export async function dueReminders(now: Date = new Date()): Promise<Task[]> {
  const rows = await database().select<Row>(
    "SELECT * FROM task WHERE status = 'snoozed' AND remind_at IS NOT NULL AND remind_at <= $1 AND (checkin_at IS NULL OR checkin_at > $1) AND deleted_at IS NULL",
    [now.toISOString()],
  );
  return rows.map(taskFromRow);
}

// `make bench` figures of the AI text paths, run in Node (npx vite-node bench/aiParsers.ts): reading
// a structuring reply of the full 262,144 characters, and the chat's line readers on 20,000-character
// lines built to make careless patterns backtrack. Prints one JSON object.
import { newCaseNameIn, wantsBrief } from "../main/capture/captureText";
import { parseStructuredTasks } from "../main/ai/replies";
import { isQuestion, overAskHint, parseChatCommand, type CommandTask } from "../main/chat/commands";

const RUNS = 30;

function time(run: () => void): { median: number; worst: number } {
  const ms: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    run();
    ms.push(performance.now() - start);
  }
  ms.sort((a, b) => a - b);
  return { median: ms[Math.floor(RUNS / 2)], worst: ms[RUNS - 1] };
}

// 50 tasks whose notes fill the reply to exactly 262,144 characters.
function fullReply(): string {
  const entry = (i: number, notes: string) => ({ title: `Task ${i}`, category: "errand", urgency: 55.5, importance: 40, calendarBound: false, dueAt: "2026-03-01", notes });
  const bare = JSON.stringify({ tasks: Array.from({ length: 50 }, (_, i) => entry(i, "")) });
  const per = Math.floor((262_144 - bare.length) / 50);
  const notes = Array.from({ length: 50 }, (_, i) => "n".repeat(per + (i === 0 ? 262_144 - bare.length - per * 50 : 0)));
  return JSON.stringify({ tasks: notes.map((n, i) => entry(i, n)) });
}

const reply = fullReply();
if (reply.length !== 262_144) throw new Error(`reply is ${reply.length} characters`);
let id = 0;
const parse = time(() => parseStructuredTasks(reply, () => `id-${id++}`));

const tasks: CommandTask[] = Array.from({ length: 200 }, (_, i) => ({ id: `t${i}`, title: `Task number ${i}`, status: "open", kind: "task" }));
const spaces = " ".repeat(20_000);
const lines = [
  "mark x" + spaces.slice(7) + "y",
  "mark " + "a ".repeat(9_997) + "!!!!",
  "new case" + spaces.slice(10) + "\nx",
  "x" + " ".repeat(9_995) + "is" + " ".repeat(9_996) + "don",
  "yoxel " + "please ".repeat(2_856),
  "add " + " a".repeat(9_998),
  "yoxel new case " + "case ".repeat(3_997),
  "put " + "add ".repeat(4_999),
].map((line) => line.slice(0, 20_000));
const readers = lines.map((line) =>
  time(() => {
    parseChatCommand(line, tasks);
    isQuestion(line);
    overAskHint(line);
    wantsBrief(line);
    newCaseNameIn(line);
  }),
);
const worstLine = readers.reduce((a, b) => (b.worst > a.worst ? b : a));

console.log(JSON.stringify({ parse, readers: { median: Math.max(...readers.map((r) => r.median)), worst: worstLine.worst, lines: lines.length } }));

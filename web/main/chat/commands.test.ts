import { describe, expect, it } from "vitest";
import { commandReplyText, isQuestion, overAskHint, parseChatCommand, stripQuotes, type CommandTask } from "./commands";

const tasks: CommandTask[] = [
  { id: "dentist", title: "Call the dentist", status: "open", kind: "task" },
  { id: "milk", title: "Buy milk", status: "open", kind: "task" },
  { id: "oat", title: "Buy oat milk", status: "done", kind: "task" },
  { id: "errands", title: "Errands", status: "open", kind: "heading" },
  { id: "gas", title: "Pay gas bill", status: "open", kind: "task" },
  { id: "bang", title: "Go!", status: "open", kind: "task" },
];

describe("parseChatCommand", () => {
  it.each([
    ["new case: “Garden”", { kind: "newCase", name: "Garden" }],
    ["Create a new case — 'Band stuff'", { kind: "newCase", name: "Band stuff" }],
    ["add case Work", { kind: "newCase", name: "Work" }],
    ["make a new section Errands", { kind: "newSection", name: "Errands" }],
    ["new section -Later", { kind: "newSection", name: "Later" }],
    ["new case:", { kind: "newCase", name: ":" }],
    ["help", { kind: "help" }],
    ["What can you do?", { kind: "help" }],
    ["?", { kind: "help" }],
    ["flag the dentist task !!", { kind: "flag", flag: 2, taskId: "dentist", title: "Call the dentist" }],
    ["mark dentist as urgent", { kind: "flag", flag: 3, taskId: "dentist", title: "Call the dentist" }],
    ["Mark the dentist URGENT", { kind: "flag", flag: 3, taskId: "dentist", title: "Call the dentist" }],
    ["mark gas urgent", { kind: "flag", flag: 3, taskId: "gas", title: "Pay gas bill" }],
    ["flag go! !", { kind: "flag", flag: 1, taskId: "bang", title: "Go!" }],
    ["unflag milk", { kind: "flag", flag: 0, taskId: "milk", title: "Buy milk" }],
    ["done with the milk", { kind: "done", taskId: "milk", title: "Buy milk" }],
    ["finished milk", { kind: "done", taskId: "milk", title: "Buy milk" }],
    ["tick dentist", { kind: "done", taskId: "dentist", title: "Call the dentist" }],
    ["milk is done", { kind: "done", taskId: "milk", title: "Buy milk" }],
    ["remove that milk task", { kind: "delete", taskId: "milk", title: "Buy milk" }],
  ])("%j", (line, expected) => {
    expect(parseChatCommand(line, tasks)).toEqual(expected);
  });

  it.each([
    ["two tasks match", "delete buy", [...tasks, { id: "bread", title: "Buy bread", status: "open", kind: "task" } as CommandTask]],
    ["a comma", "delete milk, bread", tasks],
    ["a line break", "delete milk\nnow", tasks],
    ["only filler words", "delete the task", tasks],
    ["a done task", "delete oat", tasks],
    ["a heading", "delete errands", tasks],
    ["four bangs", "flag milk !!!!", tasks],
    ["the first fitting pattern decides (mark … urgent names nothing)", "mark nothing urgent", tasks],
    ["a blank line", "   ", tasks],
    ["a new case without a name", "new case", tasks],
    ["a word running on from case", "add casework notes", tasks],
    ["a verb alone", "completed milk", tasks],
  ])("no command when %s", (_, line, list) => {
    expect(parseChatCommand(line, list)).toBeNull();
  });
});

describe("line readers", () => {
  it.each([
    ["call mum?", true],
    ["What is next", true],
    ["how", true],
    ["can you help me", true],
    ["Remind me what I said", true],
    ["whatever", false],
    ["show mum the photos", false],
    ["call mum", false],
    ["   ", false],
  ])("isQuestion(%j) is %s", (line, expected) => {
    expect(isQuestion(line)).toBe(expected);
  });

  const HINT = " (I can't do all of that yet — I file tasks and take simple commands; type 'help' to see them.)";
  it.each([
    ["please create a new folder for taxes", HINT],
    ["add a subtask to the dentist", HINT],
    ["yoxel could you sort my week", HINT],
    ["pls move everything, yoxel", HINT],
    ["yoxel is great, and later on I will surely please myself", null],
    ["yoxelish please", null],
    ["call mum", null],
  ])("overAskHint(%j)", (line, expected) => {
    expect(overAskHint(line)).toBe(expected);
  });

  it.each([
    ['"Garden"', "Garden"],
    ["‘Garden’", "Garden"],
    ["“ Garden ”", "Garden"],
    ["'Garden\"", "'Garden\""],
    ['"', '"'],
  ])("stripQuotes(%j)", (text, expected) => {
    expect(stripQuotes(text)).toBe(expected);
  });

  it.each([
    [{ kind: "flag", flag: 0, taskId: "m", title: "Buy milk" }, 'Cleared the mark on "Buy milk"'],
    [{ kind: "flag", flag: 3, taskId: "m", title: "Buy milk" }, 'Marked "Buy milk" !!!'],
    [{ kind: "done", taskId: "m", title: "Buy milk" }, 'Completed "Buy milk" — nice.'],
    [{ kind: "delete", taskId: "m", title: "Buy milk" }, 'Deleted "Buy milk"'],
    [{ kind: "newCase", name: "Garden" }, 'Created case "Garden"'],
    [{ kind: "newSection", name: "Later" }, 'Added section "Later"'],
  ] as const)("confirms %o", (command, text) => {
    expect(commandReplyText(command)).toBe(text);
  });
});

describe("long adversarial lines", () => {
  // With overlapping quantifiers each of these would take seconds or longer (the test's time-out);
  // here they are read at once, and read right.
  const spaces = " ".repeat(20_000);
  it.each([
    ["mark x" + spaces + "y", null, false, null],
    ["mark " + "a ".repeat(10_000) + "!!!!", null, false, null],
    ["new case" + spaces + "\nx", { kind: "newCase", name: "x" }, false, null],
    ["milk" + spaces + "is" + spaces + "done", { kind: "done", taskId: "milk", title: "Buy milk" }, false, null],
    ["yoxel " + "please ".repeat(2_800), null, false, " (I can't do all of that yet — I file tasks and take simple commands; type 'help' to see them.)"],
    ["add " + " a".repeat(9_990) + "?", null, true, null],
  ])("%#", (line, command, question, hint) => {
    expect(parseChatCommand(line, tasks)).toEqual(command);
    expect(isQuestion(line)).toBe(question);
    expect(overAskHint(line)).toBe(hint);
  });
});

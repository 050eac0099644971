import { describe, expect, it } from "vitest";
import { newCaseNameIn, wantsBrief } from "./captureText";

describe("wantsBrief", () => {
  it.each([
    ["put these in my brief: call mum, pay rent", true],
    ["pull the tasks for today", true],
    ["Stick the dentist on the BRIEF", true],
    ["send pay rent to brief", true],
    ["pull one task please", true],
    ["put this away. brief chat later", false],
    ["add milk? brief later", false],
    ["brief: add milk", false],
    ["briefly add milk", false],
    ["add milk to the briefcase", false],
    ["pull weeds, taskmaster style", false],
    ["call mum", false],
  ])("%j -> %s", (text, expected) => {
    expect(wantsBrief(text)).toBe(expected);
  });
});

describe("newCaseNameIn", () => {
  it.each([
    ["yoxel, make a case called Garden plans. dig beds and buy seed", "Garden plans"],
    ["make a case called Garden plans. dig beds and buy seed", null],
    ["Yoxel new case 'Band' please", null],
    ["Yoxel new case 'Band', please", "Band"],
    ['yoxel create a case named "Tax 2026"', "Tax 2026"],
    ["yoxel, new case Küche und Bad!", "Küche und Bad"],
    ["yoxel make a list for the garden", null],
    ["yoxel make a list: case Garden", "Garden"],
    ["yoxel new case (big) in case Shed; and more", "Shed"],
    ["yoxel, the case for a new case Shed; and more", "for a new case Shed"],
    ["yoxel new casework", null],
  ])("%j -> %j", (text, expected) => {
    expect(newCaseNameIn(text)).toBe(expected);
  });
});

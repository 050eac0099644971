// @vitest-environment jsdom
// A component whose module comes later: one load however often it is asked for, nothing drawn while
// it is on its way, and drawn at once (no placeholder commit) once it has come.
import { act } from "react";
import { afterEach, expect, it } from "vitest";
import { mount, type Mounted } from "../../test/dom";
import { later } from "./loadLater";

let page: Mounted | null = null;
afterEach(() => page?.remove());

function moduleOnItsWay() {
  let arrive: () => void = () => {};
  let loads = 0;
  const View = later<{ label: string }>(() => {
    loads++;
    return new Promise((resolve) => (arrive = () => resolve(({ label }) => <p>{label}</p>)));
  });
  return { View, arrive: () => arrive(), loads: () => loads };
}

it("draws nothing until its module has come, then the component, from one load", async () => {
  const { View, arrive, loads } = moduleOnItsWay();
  page = mount();
  await act(async () => page!.root.render(<View label="first" />));
  expect(page.host.innerHTML).toBe("");
  const preloaded = View.preload();
  await act(async () => {
    arrive();
    await preloaded;
  });
  expect(page.host.innerHTML).toBe("<p>first</p>");
  expect(loads()).toBe(1);
});

it("draws a preloaded component in the same commit that asks for it", async () => {
  const { View, arrive } = moduleOnItsWay();
  const preloaded = View.preload();
  arrive();
  await preloaded;
  page = mount();
  act(() => page!.root.render(<View label="at once" />));
  expect(page.host.innerHTML).toBe("<p>at once</p>");
});

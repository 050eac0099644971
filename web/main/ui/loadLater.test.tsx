// @vitest-environment jsdom
// A component whose module comes later: one load however often it is asked for, nothing drawn while
// it is on its way, and drawn at once (no placeholder commit) once it has come.
import { act, useEffect, useState } from "react";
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

it("keeps what a component drawn while its module was on its way holds when its parent draws again", async () => {
  // A view opened before the idle preload brought its module: its own state (a settings tab, a
  // form half filled) must live through the next change of the store that draws the frame again.
  let arrive: () => void = () => {};
  let mounts = 0;
  function Counter({ label }: { label: string }) {
    const [clicks, setClicks] = useState(0);
    useEffect(() => void mounts++, []);
    return (
      <button type="button" onClick={() => setClicks((n) => n + 1)}>
        {label} {clicks}
      </button>
    );
  }
  const View = later<{ label: string }>(() => new Promise((resolve) => (arrive = () => resolve(Counter))));
  page = mount();
  await act(async () => page!.root.render(<View label="first" />));
  await act(async () => {
    arrive();
    await View.preload();
  });
  await act(async () => page!.host.querySelector("button")!.click());
  expect(page.host.textContent).toBe("first 1");

  await act(async () => page!.root.render(<View label="second" />));
  expect([page.host.textContent, mounts]).toEqual(["second 1", 1]);
});

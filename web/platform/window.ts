// Window operations: the current window, its sizes, positions and state, and the monitors.
// Native replies are in physical pixels.
import { bridge, invoke } from "./core";
import { listen, WindowEvent, type Event, type UnlistenFn } from "./event";

export class LogicalSize {
  readonly type = "Logical";
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}
  toPhysical(scaleFactor: number): PhysicalSize {
    return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
  }
}

export class PhysicalSize {
  readonly type = "Physical";
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}
  toLogical(scaleFactor: number): LogicalSize {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
  }
}

export class LogicalPosition {
  readonly type = "Logical";
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}
  toPhysical(scaleFactor: number): PhysicalPosition {
    return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
  }
}

export class PhysicalPosition {
  readonly type = "Physical";
  constructor(
    readonly x: number,
    readonly y: number,
  ) {}
  toLogical(scaleFactor: number): LogicalPosition {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
  }
}

export interface Monitor {
  name: string | null;
  size: PhysicalSize;
  position: PhysicalPosition;
  scaleFactor: number;
  workArea: { position: PhysicalPosition; size: PhysicalSize };
}

export type Theme = "light" | "dark";

interface WireSize {
  width: number;
  height: number;
}
interface WirePosition {
  x: number;
  y: number;
}
interface WireMonitor {
  name: string | null;
  size: WireSize;
  position: WirePosition;
  scaleFactor: number;
  workArea: { position: WirePosition; size: WireSize };
}

const toSize = (s: WireSize) => new PhysicalSize(s.width, s.height);
const toPosition = (p: WirePosition) => new PhysicalPosition(p.x, p.y);

function toMonitor(m: WireMonitor | null): Monitor | null {
  if (!m) return null;
  return {
    name: m.name,
    size: toSize(m.size),
    position: toPosition(m.position),
    scaleFactor: m.scaleFactor,
    workArea: { position: toPosition(m.workArea.position), size: toSize(m.workArea.size) },
  };
}

/** Payload of the scale-change event. */
export interface ScaleChange {
  scaleFactor: number;
  size: PhysicalSize;
}

/** A window of the program, known by its label. Every call rejects with the native error text. */
export class Window {
  constructor(readonly label: string) {}

  private op<T = void>(name: string, extra: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${name}`, { label: this.label, ...extra });
  }

  show() { return this.op("show"); }
  hide() { return this.op("hide"); }
  setFocus() { return this.op("set_focus"); }
  maximize() { return this.op("maximize"); }
  unmaximize() { return this.op("unmaximize"); }
  toggleMaximize() { return this.op("toggle_maximize"); }
  unminimize() { return this.op("unminimize"); }
  startDragging() { return this.op("start_dragging"); }

  setSize(size: LogicalSize | PhysicalSize) {
    return this.op("set_size", { value: { type: size.type, width: size.width, height: size.height } });
  }
  setPosition(position: LogicalPosition | PhysicalPosition) {
    return this.op("set_position", { value: { type: position.type, x: position.x, y: position.y } });
  }

  async innerSize(): Promise<PhysicalSize> { return toSize(await this.op<WireSize>("inner_size")); }
  async outerSize(): Promise<PhysicalSize> { return toSize(await this.op<WireSize>("outer_size")); }
  async innerPosition(): Promise<PhysicalPosition> {
    return toPosition(await this.op<WirePosition>("inner_position"));
  }
  async outerPosition(): Promise<PhysicalPosition> {
    return toPosition(await this.op<WirePosition>("outer_position"));
  }

  scaleFactor() { return this.op<number>("scale_factor"); }
  isVisible() { return this.op<boolean>("is_visible"); }
  isFocused() { return this.op<boolean>("is_focused"); }
  isMaximized() { return this.op<boolean>("is_maximized"); }
  isMinimized() { return this.op<boolean>("is_minimized"); }
  isDecorated() { return this.op<boolean>("is_decorated"); }
  isResizable() { return this.op<boolean>("is_resizable"); }
  title() { return this.op<string>("title"); }
  theme() { return this.op<Theme | null>("theme"); }

  /** Listens for `event` sent to this window only. */
  listen<T>(event: string, handler: (event: Event<T>) => void): Promise<UnlistenFn> {
    return listen<T>(event, handler, { target: { kind: "Window", label: this.label } });
  }

  onResized(handler: (event: Event<PhysicalSize>) => void) {
    return this.listen<WireSize>(WindowEvent.RESIZED, (e) => handler({ ...e, payload: toSize(e.payload) }));
  }

  onMoved(handler: (event: Event<PhysicalPosition>) => void) {
    return this.listen<WirePosition>(WindowEvent.MOVED, (e) =>
      handler({ ...e, payload: toPosition(e.payload) }),
    );
  }

  onScaleChanged(handler: (event: Event<ScaleChange>) => void) {
    return this.listen<{ scaleFactor: number; size: WireSize }>(WindowEvent.SCALE_CHANGED, (e) =>
      handler({ ...e, payload: { scaleFactor: e.payload.scaleFactor, size: toSize(e.payload.size) } }),
    );
  }

  onCloseRequested(handler: (event: Event<unknown>) => void) {
    return this.listen<unknown>(WindowEvent.CLOSE_REQUESTED, handler);
  }

  /** Calls `handler` with true when the window gains the focus and false when it loses it. */
  async onFocusChanged(handler: (event: Event<boolean>) => void): Promise<UnlistenFn> {
    const stopFocus = await this.listen<unknown>(WindowEvent.FOCUS, (e) => handler({ ...e, payload: true }));
    let stopBlur: UnlistenFn;
    try {
      stopBlur = await this.listen<unknown>(WindowEvent.BLUR, (e) => handler({ ...e, payload: false }));
    } catch (error) {
      await stopFocus().catch(() => {});
      throw error;
    }
    return async () => {
      await Promise.all([stopFocus(), stopBlur()]);
    };
  }
}

/** The window whose page runs this script. */
export function getCurrentWindow(): Window {
  return new Window(bridge().metadata.currentWindow.label);
}

export async function currentMonitor(): Promise<Monitor | null> {
  return toMonitor(await invoke<WireMonitor | null>("plugin:window|current_monitor"));
}

export async function primaryMonitor(): Promise<Monitor | null> {
  return toMonitor(await invoke<WireMonitor | null>("plugin:window|primary_monitor"));
}

export async function availableMonitors(): Promise<Monitor[]> {
  const monitors = await invoke<WireMonitor[]>("plugin:window|available_monitors");
  return monitors.map((m) => toMonitor(m) as Monitor);
}

/** The monitor holding the physical point, or null when no monitor does. */
export async function monitorFromPoint(x: number, y: number): Promise<Monitor | null> {
  return toMonitor(await invoke<WireMonitor | null>("plugin:window|monitor_from_point", { x, y }));
}

/** Calls `handler` whenever a monitor came, went or changed size, or the work area changed. */
export function onMonitorsChanged(handler: () => void): Promise<UnlistenFn> {
  return listen<null>(WindowEvent.MONITORS_CHANGED, () => handler());
}

/** The pointer's position on the desktop, in physical pixels. */
export async function cursorPosition(): Promise<PhysicalPosition> {
  return toPosition(await invoke<WirePosition>("plugin:window|cursor_position"));
}

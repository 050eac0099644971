// Catches a failure while drawing its children: records it in the crash log and from then on
// shows a short notice (or nothing, when silent) until the page is loaded again.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { CRASH_HEADLINE, recordCrash, type WindowName } from "./crashLog";
import "../styles/shared.css";

interface Props {
  label: WindowName;
  silent?: boolean;
  children?: ReactNode;
}

interface State {
  message: string | null;
}

export class ErrorBoundary extends Component<Props, State> {
  state: State = { message: null };

  static getDerivedStateFromError(error: unknown): State {
    return { message: error instanceof Error ? error.message : String(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    recordCrash(this.props.label, "render", error, !this.props.silent);
    console.error(`[vl-crash:${this.props.label}] component stack`, info.componentStack);
  }

  render(): ReactNode {
    if (this.state.message === null) return this.props.children;
    if (this.props.silent) return null;
    return (
      <div style={{ fontFamily: "sans-serif", padding: "2rem", whiteSpace: "pre-wrap" }}>
        {`${CRASH_HEADLINE}\n${this.state.message}\nFull detail is in this window's console, prefixed [vl-crash].`}
      </div>
    );
  }
}

// The "Launch at login" switch: the registration as the system reports it, changed one request at
// a time.
import { useCallback, useEffect, useRef, useState } from "react";
import { callProgram, COMMANDS } from "../services/program";

export interface LaunchAtLogin {
  enabled: boolean;
  busy: boolean;
  failed: boolean;
  flip: () => void;
}

const isEnabled = () => callProgram(COMMANDS.autostartIsEnabled);

export function useLaunchAtLogin(): LaunchAtLogin {
  const [enabled, setEnabled] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const running = useRef(false);
  const shown = useRef(false);
  const show = useCallback((value: boolean) => {
    shown.current = value;
    setEnabled(value);
  }, []);

  useEffect(() => {
    isEnabled().then(show, (error) => {
      console.error("settings: could not read launch at login", error);
      setFailed(true);
    });
  }, [show]);

  const flip = useCallback(() => {
    if (running.current) return;
    running.current = true;
    const before = shown.current;
    show(!before);
    setBusy(true);
    setFailed(false);
    (async () => {
      try {
        await callProgram(before ? COMMANDS.autostartDisable : COMMANDS.autostartEnable);
        show(await isEnabled());
      } catch (error) {
        console.error("settings: could not update launch at login", error);
        show(before);
        setFailed(true);
      } finally {
        running.current = false;
        setBusy(false);
      }
    })();
  }, [show]);

  return { enabled, busy, failed, flip };
}

// Desktop notifications: the page side of the notification service.
import { invoke } from "./core";

export type Permission = "granted" | "denied" | "default";

export interface NotificationOptions {
  title: string;
  body?: string;
  icon?: string;
}

/** Whether this program may show notifications. Rejects with the native error text. */
export async function isPermissionGranted(): Promise<boolean> {
  return (await invoke<boolean>("plugin:notification|is_permission_granted")) === true;
}

/** Asks for permission; answers the outcome. Rejects with the native error text. */
export async function requestPermission(): Promise<Permission> {
  return await invoke<Permission>("plugin:notification|request_permission");
}

/**
 * Shows one notification. Resolves once the desktop took it or quietly failed to (a desktop
 * without a notification server is not an error for the page); rejects only for bad options.
 */
export async function sendNotification(options: NotificationOptions | string): Promise<void> {
  const opts = typeof options === "string" ? { title: options } : options;
  await invoke("plugin:notification|notify", { options: opts });
}

// Test-only: a fetch over Node's HTTPS client that trusts one extra certificate (a loopback
// stand-in's throwaway one), so requests really cross TLS. Streams the answer's body as the web
// view does and honours the request's abort signal, before and while the body arrives.
import { request } from "node:https";
import { Readable } from "node:stream";

export function trustingFetch(ca: Buffer): typeof fetch {
  return (async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const body = typeof init?.body === "string" ? init.body : undefined;
    const signal = init?.signal ?? undefined;
    return await new Promise<Response>((done, fail) => {
      const req = request(
        String(input),
        // Headers may come as a Headers object (the hosted-service library sends them so).
        { method: init?.method ?? "GET", headers: Object.fromEntries(new Headers(init?.headers).entries()), ca, signal },
        (res) => {
          const headers = new Headers();
          for (const [name, value] of Object.entries(res.headers)) {
            if (typeof value === "string") headers.set(name, value);
          }
          const status = res.statusCode ?? 0;
          const empty = status === 204 || status === 304;
          if (empty) res.resume();
          const stream = empty ? null : (Readable.toWeb(res) as ReadableStream<Uint8Array>);
          done(new Response(stream, { status, headers }));
        },
      );
      req.on("error", fail);
      req.end(body);
    });
  }) as typeof fetch;
}

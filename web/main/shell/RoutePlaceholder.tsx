// What a destination shows until its view is built: its name and a plain statement that it is not
// there yet.
export const NOT_BUILT_TEXT = "This view is not built yet.";

export function RoutePlaceholder({ name }: { name: string }) {
  return (
    <section className="vl-route-placeholder" aria-label={name}>
      <h2 className="vl-route-placeholder-name">{name}</h2>
      <p>{NOT_BUILT_TEXT}</p>
    </section>
  );
}

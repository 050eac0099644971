// Date texts in the user's locale. Formatters are costly to make and views draw many dates, so
// each (locale, options) pair is made once.

const cache = new Map<string, Intl.DateTimeFormat>();

/** A cached formatter; `locale` undefined means the user's locale. */
export function dateFormat(options: Intl.DateTimeFormatOptions, locale?: string): Intl.DateTimeFormat {
  const key = `${locale ?? ""}|${JSON.stringify(options)}`;
  let format = cache.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, options);
    cache.set(key, format);
  }
  return format;
}

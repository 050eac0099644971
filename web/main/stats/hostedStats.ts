// The statistics source over the hosted-service client: the project's views and its roll-up
// procedure. Which accounts may read them is the service's decision; its refusal comes back as
// an error with its message.
import type { SupabaseClient } from "@supabase/supabase-js";
import { STATS_DAYS, type CountryUsers, type HourOpens, type ScreenTime, type StatsRow, type StatsSource } from "./statsSource";

/** The rows of a read as `T`, or its error thrown. The views' columns are the service's: untyped here. */
async function rows<T>(read: PromiseLike<{ data: unknown; error: unknown }>): Promise<T[]> {
  const { data, error } = await read;
  if (error) throw error;
  return (data as T[] | null) ?? [];
}

export function hostedStatsSource(client: SupabaseClient): StatsSource {
  const ofDay = (view: string, columns: string, order: string, ascending: boolean, day: string) =>
    client.from(view).select(columns).eq("day", day).order(order, { ascending });
  return {
    days: () => rows<StatsRow>(client.from("daily_stats").select("*").order("day", { ascending: false }).limit(STATS_DAYS)),
    screens: (day) => rows<ScreenTime>(ofDay("daily_screen", "platform,screen,views,mean_ms", "views", false, day)),
    hours: (day) => rows<HourOpens>(ofDay("daily_hour", "hour,app_opens", "hour", true, day)),
    countries: (day) => rows<CountryUsers>(ofDay("daily_country", "country,active_users", "active_users", false, day)),
    async refreshToday() {
      const { error } = await client.rpc("analytics_refresh_today");
      if (error) throw error;
    },
  };
}

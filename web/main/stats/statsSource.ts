// What the owner statistics page reads from the hosted service: the rolled-up days and one day's
// three breakdowns, and the roll-up of today. Every call rejects with the service's error message.

export type StatsRow = Record<string, unknown>;

export interface ScreenTime {
  platform: string;
  screen: string;
  views: number;
  mean_ms: number;
}

export interface HourOpens {
  hour: number;
  app_opens: number;
}

export interface CountryUsers {
  country: string;
  active_users: number;
}

export interface StatsSource {
  /** Every column of `daily_stats`, newest day first, at most 90 rows. */
  days(): Promise<StatsRow[]>;
  /** `daily_screen` of `day`, most views first. */
  screens(day: string): Promise<ScreenTime[]>;
  /** `daily_hour` of `day`, by hour. */
  hours(day: string): Promise<HourOpens[]>;
  /** `daily_country` of `day`, most active users first. */
  countries(day: string): Promise<CountryUsers[]>;
  /** `analytics_refresh_today`: rolls today up again. */
  refreshToday(): Promise<void>;
}

export const STATS_DAYS = 90;

/** The table's columns, in order, with their headings. */
export const STATS_COLUMNS: ReadonlyArray<readonly [column: string, heading: string]> = [
  ["day", "Day"],
  ["dau_desktop", "Desktop DAU"],
  ["dau_mobile", "Mobile DAU"],
  ["dau_total", "Total DAU"],
  ["active_signed_in", "Signed in"],
  ["active_anonymous", "Anonymous"],
  ["installs_total", "Installs"],
  ["first_opens", "First opens"],
  ["dormant_30d", "Dormant 30d"],
  ["accounts_total", "Accounts"],
  ["accounts_created", "New accounts"],
  ["sign_ins", "Sign-ins"],
  ["sync_enabled", "Sync enabled"],
  ["downloads", "Downloads"],
  ["landing_pageviews", "Pageviews"],
  ["tasks_created", "Tasks made"],
  ["tasks_completed", "Completed"],
  ["briefings_shown", "Briefings"],
  ["ai_parses", "AI uses"],
  ["ai_errors", "AI errors"],
  ["onboarding_seen", "Onboarding"],
];

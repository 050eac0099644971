-- The owner's usage statistics as the hosted project keeps them: one row per UTC day rolled up from
-- the telemetry events (here the tests seed them, or the refresh rolls today up from the account
-- tables), and three breakdowns per day. Only accounts listed in private.analytics_owner may read
-- the views or call the refresh: anyone else is refused with SQLSTATE 42501, whatever the tables
-- hold.

CREATE TABLE private.analytics_owner (user_id uuid PRIMARY KEY);

CREATE TABLE private.daily_stats (
  day date PRIMARY KEY,
  dau_desktop integer, dau_mobile integer, dau_total integer,
  active_signed_in integer, active_anonymous integer,
  installs_total integer, first_opens integer, dormant_30d integer,
  accounts_total integer, accounts_created integer, sign_ins integer, sync_enabled integer,
  downloads integer, landing_pageviews integer,
  tasks_created integer, tasks_completed integer, briefings_shown integer,
  ai_parses integer, ai_errors integer, onboarding_seen integer
);
CREATE TABLE private.daily_screen (day date NOT NULL, platform text NOT NULL, screen text NOT NULL,
                                   views integer NOT NULL, mean_ms double precision NOT NULL);
CREATE TABLE private.daily_hour (day date NOT NULL, hour integer NOT NULL, app_opens integer NOT NULL);
CREATE TABLE private.daily_country (day date NOT NULL, country text NOT NULL, active_users integer NOT NULL);

-- Raises 42501 unless the caller is an analytics owner. Used as a condition without columns, so it
-- is checked once per query even when the table is empty.
CREATE FUNCTION private.require_analytics_owner() RETURNS boolean LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = private, pg_catalog AS $$
BEGIN
  IF auth.uid() IS NULL OR NOT EXISTS (SELECT 1 FROM private.analytics_owner WHERE user_id = auth.uid()) THEN
    RAISE EXCEPTION 'permission denied for the usage statistics' USING ERRCODE = '42501';
  END IF;
  RETURN true;
END $$;

CREATE VIEW public.daily_stats AS SELECT * FROM private.daily_stats WHERE private.require_analytics_owner();
CREATE VIEW public.daily_screen AS SELECT * FROM private.daily_screen WHERE private.require_analytics_owner();
CREATE VIEW public.daily_hour AS SELECT * FROM private.daily_hour WHERE private.require_analytics_owner();
CREATE VIEW public.daily_country AS SELECT * FROM private.daily_country WHERE private.require_analytics_owner();
GRANT SELECT ON public.daily_stats, public.daily_screen, public.daily_hour, public.daily_country TO authenticated;

-- Rolls today up again from what the account tables hold; the day's other figures stay.
CREATE FUNCTION public.analytics_refresh_today() RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = private, pg_catalog AS $$
DECLARE
  today date := (now() AT TIME ZONE 'UTC')::date;
  accounts integer;
BEGIN
  PERFORM private.require_analytics_owner();
  SELECT count(*) INTO accounts FROM (
    SELECT user_id FROM public.task UNION SELECT user_id FROM public.cases UNION SELECT user_id FROM public.setting_sync) a;
  INSERT INTO private.daily_stats AS d (day, accounts_total, sync_enabled, tasks_created, tasks_completed)
  VALUES (today, accounts, accounts,
          (SELECT count(*) FROM public.task WHERE (created_at AT TIME ZONE 'UTC')::date = today),
          (SELECT count(*) FROM public.task WHERE status = 'done' AND (updated_at AT TIME ZONE 'UTC')::date = today))
  ON CONFLICT (day) DO UPDATE SET accounts_total = EXCLUDED.accounts_total, sync_enabled = EXCLUDED.sync_enabled,
    tasks_created = EXCLUDED.tasks_created, tasks_completed = EXCLUDED.tasks_completed;
END $$;
REVOKE EXECUTE ON FUNCTION public.analytics_refresh_today() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.analytics_refresh_today() TO authenticated;

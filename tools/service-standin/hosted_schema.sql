-- The hosted account project's tables as the sync engine relies on them, for the loopback
-- stand-in's throwaway PostgreSQL cluster. Requests run as the role `authenticated` (a signed-in
-- caller, whose user id `auth.uid()` reads from the request) or `anon` (anyone else).
--
--   * Every table holds the rows of many accounts: the key is unique per account (user_id, key).
--   * `user_id` defaults to the caller; row-level security lets a caller read and write only their
--     own rows (a foreign row is refused with SQLSTATE 42501). `anon` may touch no table at all.
--   * `synced_at` is stamped by the server at every write, from one clock for all five tables, in
--     whole milliseconds and strictly increasing. The clock's row lock is held until the writing
--     transaction ends, so a write that commits later never carries an earlier stamp: a client
--     that reads each table in (synced_at, key) order from the last stamp it saw in that table
--     misses nothing (web/main/sync/pull.ts).
--   * A write that would replace a stored row with an older version (by updated_at) is skipped:
--     the stored row stays.
--   * `due_at` is kept as the client sent it: a due date without a time stays a date.

DO $$ BEGIN
  CREATE ROLE anon NOLOGIN;
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;
DO $$ BEGIN
  CREATE ROLE authenticated NOLOGIN;
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

CREATE SCHEMA auth;
CREATE SCHEMA private;

-- The caller's user id, set by the stand-in for the request's transaction (null for anon).
CREATE FUNCTION auth.uid() RETURNS uuid LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('request.jwt.claim.sub', true), '')::uuid
$$;

CREATE TABLE private.sync_clock (id integer PRIMARY KEY CHECK (id = 1), last timestamptz NOT NULL);
INSERT INTO private.sync_clock VALUES (1, '-infinity');

CREATE FUNCTION private.stamp_synced_at() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = private, pg_catalog AS $$
BEGIN
  UPDATE private.sync_clock
     SET last = greatest(date_trunc('milliseconds', clock_timestamp()), last + interval '1 millisecond')
   WHERE id = 1
  RETURNING last INTO NEW.synced_at;
  RETURN NEW;
END $$;

CREATE FUNCTION private.keep_newer_row() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF OLD.updated_at > NEW.updated_at THEN
    RETURN NULL;  -- the stored row is newer: leave it
  END IF;
  RETURN NEW;
END $$;

CREATE TABLE public.task (
  user_id uuid NOT NULL DEFAULT auth.uid(),
  id text NOT NULL,
  title text NOT NULL,
  notes text,
  category text NOT NULL DEFAULT 'other',
  urgency integer NOT NULL DEFAULT 45,
  importance integer NOT NULL DEFAULT 55,
  status text NOT NULL DEFAULT 'open',
  due_at text,
  remind_at timestamptz,
  checkin_at timestamptz,
  checkin_count integer NOT NULL DEFAULT 0,
  calendar_bound boolean NOT NULL DEFAULT false,
  source text NOT NULL DEFAULT 'manual',
  created_at timestamptz NOT NULL,
  updated_at timestamptz NOT NULL,
  case_id text NOT NULL DEFAULT 'tasks',
  flag integer NOT NULL DEFAULT 0,
  structuring text NOT NULL DEFAULT 'none',
  ai_new boolean NOT NULL DEFAULT false,
  deleted_at timestamptz,
  sort_order double precision,
  parent_id text,
  kind text NOT NULL DEFAULT 'task',
  planned_at timestamptz,
  planned_mins integer,
  project_data jsonb,
  brief_pinned boolean NOT NULL DEFAULT false,
  keep_private boolean NOT NULL DEFAULT false,
  synced_at timestamptz NOT NULL,
  PRIMARY KEY (user_id, id)
);

CREATE TABLE public.cases (
  user_id uuid NOT NULL DEFAULT auth.uid(),
  id text NOT NULL,
  name text NOT NULL,
  position integer NOT NULL DEFAULT 0,
  updated_at timestamptz NOT NULL,
  deleted_at timestamptz,
  keep_private boolean NOT NULL DEFAULT false,
  synced_at timestamptz NOT NULL,
  PRIMARY KEY (user_id, id)
);

CREATE TABLE public.note (
  user_id uuid NOT NULL DEFAULT auth.uid(),
  id text NOT NULL,
  title text NOT NULL DEFAULT '',
  body text NOT NULL DEFAULT '',
  position integer NOT NULL DEFAULT 0,
  created_at timestamptz NOT NULL,
  updated_at timestamptz NOT NULL,
  deleted_at timestamptz,
  synced_at timestamptz NOT NULL,
  PRIMARY KEY (user_id, id)
);

CREATE TABLE public.event (
  user_id uuid NOT NULL DEFAULT auth.uid(),
  id text NOT NULL,
  case_id text,
  title text NOT NULL,
  notes text,
  location text,
  starts_at timestamptz NOT NULL,
  ends_at timestamptz NOT NULL,
  all_day boolean NOT NULL DEFAULT false,
  origin text NOT NULL DEFAULT 'local',
  rrule text,
  exdates jsonb,
  recurrence_id text,
  series_id text,
  status text NOT NULL DEFAULT 'confirmed',
  colour text,
  reminders jsonb NOT NULL DEFAULT '[]',
  created_at timestamptz NOT NULL,
  updated_at timestamptz NOT NULL,
  deleted_at timestamptz,
  synced_at timestamptz NOT NULL,
  PRIMARY KEY (user_id, id)
);

CREATE TABLE public.setting_sync (
  user_id uuid NOT NULL DEFAULT auth.uid(),
  key text NOT NULL,
  value text NOT NULL,
  updated_at timestamptz NOT NULL,
  synced_at timestamptz NOT NULL,
  PRIMARY KEY (user_id, key)
);

GRANT USAGE ON SCHEMA public, auth TO anon, authenticated;
GRANT EXECUTE ON FUNCTION auth.uid() TO anon, authenticated;

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['task', 'cases', 'note', 'event', 'setting_sync'] LOOP
    EXECUTE format('CREATE INDEX %I ON public.%I (user_id, synced_at)', t || '_synced_idx', t);
    EXECUTE format('CREATE TRIGGER t1_keep_newer_row BEFORE UPDATE ON public.%I
                    FOR EACH ROW EXECUTE FUNCTION private.keep_newer_row()', t);
    EXECUTE format('CREATE TRIGGER t2_stamp_synced_at BEFORE INSERT OR UPDATE ON public.%I
                    FOR EACH ROW EXECUTE FUNCTION private.stamp_synced_at()', t);
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY own_rows ON public.%I FOR ALL TO authenticated
                    USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid())', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE ON public.%I TO authenticated', t);
  END LOOP;
END $$;

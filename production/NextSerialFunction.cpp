/*
 * Builds the SQL of a PL/pgSQL function that hands out one number of a series per call. It locks
 * the series' row or creates it, checks the number against format, step and limit, then moves
 * next_number on and records the number, all in the caller's transaction. A refusal comes back as
 * a row with taken false, not as an SQL error, and leaves the tables as they were.
 */
#include "production/NextSerialFunction.h"

namespace kvw::production {

namespace {

// The rule of SqlStore's own allocation, on the server: the series' next number or the start
// asked when that lies ahead; a new series starts past the earlier schema's counters; another
// format or step, or a number past the stamp, takes nothing.
constexpr const char* kBody = R"($$
DECLARE
    kept serial_series%ROWTYPE;
    wanted BIGINT;
BEGIN
    SELECT * INTO kept FROM serial_series s WHERE s.series = want_series FOR UPDATE;
    IF NOT FOUND THEN
        SELECT GREATEST(want_start, COALESCE(MAX(floors.floor), 0)) INTO wanted FROM (
            SELECT MAX(n.number) + 1 AS floor FROM serial_numbers n WHERE n.series LIKE old_place
            UNION ALL SELECT MAX(c.next_number) FROM serial_counters c WHERE c.series LIKE old_place) AS floors;
        IF wanted > want_last THEN
            RETURN QUERY SELECT wanted, FALSE, want_format, want_step, wanted, TRUE;
            RETURN;
        END IF;
        INSERT INTO serial_series AS s (series, format, step, next_number)
            VALUES (want_series, want_format, want_step, wanted + want_step) ON CONFLICT (series) DO NOTHING;
        IF FOUND THEN
            INSERT INTO serial_numbers (series, number) VALUES (want_series, wanted);
            RETURN QUERY SELECT wanted, TRUE, want_format, want_step, wanted, TRUE;
            RETURN;
        END IF;
        -- Another station created it a moment ago: go on from where it left it.
        SELECT * INTO kept FROM serial_series s WHERE s.series = want_series FOR UPDATE;
    END IF;
    wanted := GREATEST(want_start, kept.next_number);
    IF kept.format <> want_format OR kept.step <> want_step OR wanted > want_last THEN
        RETURN QUERY SELECT wanted, FALSE, kept.format, kept.step, kept.next_number, FALSE;
        RETURN;
    END IF;
    UPDATE serial_series s SET next_number = wanted + want_step WHERE s.series = want_series;
    INSERT INTO serial_numbers (series, number) VALUES (want_series, wanted);
    RETURN QUERY SELECT wanted, TRUE, kept.format, kept.step, kept.next_number, FALSE;
END
$$)";

} // namespace

// With step 2, next_number 10 and a start of 1, the call takes 10, stores 12 and returns 10 as
// was_next, because kept was read before the update. A start of 20 takes 20 and stores 22.
std::string NextSerialFunctionSql(const std::string& schema)
{
    // SECURITY DEFINER runs the body with the owner's rights, so search_path is fixed here rather
    // than taken from the caller; pg_temp comes last so that a temporary table cannot stand in for
    // serial_series. PostgreSQL's CREATE OR REPLACE cannot change the returned columns: another
    // column list needs a DROP first.
    return "CREATE OR REPLACE FUNCTION kvw_next_serial(want_series TEXT, old_place TEXT, want_format TEXT, "
           "want_step BIGINT, want_start BIGINT, want_last BIGINT) RETURNS TABLE (taken_number BIGINT, taken BOOLEAN, "
           "kept_format TEXT, kept_step BIGINT, was_next BIGINT, created BOOLEAN) LANGUAGE plpgsql SECURITY DEFINER "
           "SET search_path = "
        + schema + ", pg_temp AS " + kBody;
}

} // namespace kvw::production

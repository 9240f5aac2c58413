# The properties every production record keeps, whatever stopped the program: sourced by the
# tests that kill it or fill its disk. fail must be defined by the test.

check_rows() { # $1: a command that runs one SQL query and prints the result
  local query=$1
  local partial twice over
  partial=$($query "SELECT COUNT(*) FROM production_rows WHERE length(id) <> 36 OR time_utc NOT LIKE '____-__-__T__:__:__.___Z' OR operations = '' OR station = '' OR (passed = 1 AND failure_reason <> '') OR (passed = 0 AND failure_reason = '')")
  [ "$partial" = 0 ] || fail "$partial partial rows"
  # verify rows name the number they checked; a number is used once when one program stamped it.
  twice=$($query "SELECT COUNT(*) FROM (SELECT serial FROM production_rows WHERE operations LIKE 'program%' GROUP BY serial HAVING COUNT(*) > 1) AS t")
  [ "$twice" = 0 ] || fail "$twice serial numbers stamped twice"
  over=$($query "SELECT COUNT(*) FROM production_rows WHERE serial IS NOT NULL AND serial NOT IN (SELECT number FROM serial_numbers)")
  [ "$over" = 0 ] || fail "$over rows carry a number the store has not handed out"
}

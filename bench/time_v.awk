# One run's figures from the report of /usr/bin/time -v: prints
# "LABEL KEY WALL CPU KB", then EXTRA when given (wall and CPU time in
# seconds, peak memory in KB); for the host benchmarks
# (awk -v l=LABEL -v k=KEY [-v extra=TEXT] -f bench/time_v.awk REPORT).
/Elapsed \(wall clock\)/ { n = split($NF, p, ":"); wall = 0; for (i = 1; i <= n; ++i) wall = wall * 60 + p[i] }
/User time/ { cpu += $NF } /System time/ { cpu += $NF }
/Maximum resident set size/ { kb = $NF }
END { printf "%s %s %.2f %.2f %d%s\n", l, k, wall, cpu, kb, extra == "" ? "" : " " extra }

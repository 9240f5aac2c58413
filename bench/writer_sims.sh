# Sourced by the benchmarks that run simulated Writers: a work folder, and sims, the process ids
# of the Writers started in it; stop_sims ends them, and the end of the script ends them too and
# removes the folder.
work=$(mktemp -d)
sims=()
stop_sims() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
  sims=()
}
trap 'stop_sims; rm -rf "$work"' EXIT

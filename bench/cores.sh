# Sourced by the build benches: `cpus`, the cores to pin to, one element
# each, from CPUS (e.g. `2-3,8`) or else the cores this shell may use.
expand_cpus() {
  tr ',' '\n' <<<"$1" | while IFS=- read -r from to; do seq "$from" "${to:-$from}"; done
}
mapfile -t cpus < <(expand_cpus "${CPUS:-$(taskset -cp $$ | sed 's/.*: //')}")
# The first N of them, as taskset takes them: `first_cpus 2` gives `2,3`.
first_cpus() { (IFS=,; echo "${cpus[*]:0:$1}"); }

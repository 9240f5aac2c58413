#!/usr/bin/env bash
# In a unity build the files of a test executable share one translation unit, so their
# anonymous namespaces are one: a helper that two files name alike is a redefinition at best, and
# an overload called in place of the other file's at worst; one that takes the name of something
# in a header they include hides it from the files after it, silently. This check fails on both:
# a name declared at namespace scope in a file of a unity source is declared in no other of its
# files, nor in a project header that they include (the file's own header apart, whose functions
# it defines). A source file's functions count only in its anonymous namespace or static: its
# others define a header's or have a name the linker allows once.
# usage: unity_names.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")

# The names a file declares at namespace scope: "name<TAB>what", where what is the alias for an
# alias (one repeated word for word is the same alias) and the file for the rest. The code is
# clang-formatted and namespaces are not indented, so these are the declarations that begin a
# line; tests, macros, using-declarations and definitions of members or of other namespaces'
# functions declare none. GoogleTest picks a type's printer by its argument: overloads of
# PrintTo are meant.
declared_names() {
  awk -v file="${1#"$source"/}" '
    /^namespace \{/ { anonymous = 1; next }
    /^\} \/\/ namespace$/ { anonymous = 0; next }
    /^(namespace|TEST|INSTANTIATE_|TYPED_TEST|template|using namespace|extern|static_assert|#|[A-Z_]+\()/ { next }
    /^(struct|class|enum class|enum|union) [A-Za-z_]/ {
      n = $0; sub(/^(struct|class|enum class|enum|union) /, "", n); sub(/[^A-Za-z0-9_].*/, "", n)
      print n "\t" file; next
    }
    /^using [A-Za-z_][A-Za-z0-9_]* =/ { print $2 "\t" $0; next }
    /^using / { next }
    /^[A-Za-z_]/ {
      head = $0; sub(/[(=\[{;].*/, "", head)
      if (head ~ /operator/ || head ~ /::[~A-Za-z0-9_]*[ \t]*$/) next
      # A function of a source file outside its anonymous namespace defines one of a header
      # or is one of the program that the linker allows once.
      if (file ~ /\.cpp$/ && !anonymous && head !~ /^(static|constexpr|const) /) next
      if (!match(head, /[A-Za-z_][A-Za-z0-9_]*[ \t]*$/)) next
      n = substr(head, RSTART, RLENGTH); gsub(/[ \t]/, "", n)
      if (n != "PrintTo") print n "\t" file
    }
  ' "$1" | sort -u
}

# The project's headers that files include, directly or through other headers.
included_headers() {
  local -A seen=()
  local pending=("$@") file header
  while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[-1]}
    unset 'pending[-1]'
    while read -r header; do
      [ -f "$source/$header" ] && [ -z "${seen[$header]:-}" ] || continue
      seen[$header]=1
      pending+=("$source/$header")
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
  for header in "${!seen[@]}"; do echo "$source/$header"; done
}

# name<TAB>what<TAB>file for every name that the files given declare.
listing_of() {
  local file
  for file in "$@"; do
    declared_names "$file" | sed "s|\$|\t${file#"$source"/}|"
  done
}

mapfile -t units < <(find "$build" -path '*/Unity/unity_*.cxx' | sort)
[ ${#units[@]} -gt 0 ] || { echo "FAIL: no unity sources in $build"; exit 1; }
failed=0
for unit in "${units[@]}"; do
  target=$(basename "$(dirname "$(dirname "$unit")")" .dir)
  mapfile -t files < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$unit")
  mapfile -t headers < <(included_headers "${files[@]}")
  ours=$(listing_of "${files[@]}")
  theirs=$(listing_of "${headers[@]}")
  # Declared twice: a name with two different whats.
  while read -r name; do
    echo "FAIL: $target: $name is declared in $(awk -F'\t' -v n="$name" '$1 == n { print $3 }' <<< "$ours" | sort -u | paste -sd ' ')"
    failed=1
  done < <(cut -f1,2 <<< "$ours" | sort -u | cut -f1 | uniq -d)
  # Hiding a header's: the same name with another what, in a header not the file's own.
  while IFS=$'\t' read -r name header file; do
    echo "FAIL: $target: $name in $file hides the $name of $header"
    failed=1
  done < <(awk -F'\t' 'NR == FNR { ours[$1] = ours[$1] $2 "\t" $3 "\n"; next }
    $1 in ours {
      n = split(ours[$1], lines, "\n")
      for (i = 1; i < n; ++i) {
        split(lines[i], part, "\t"); own = part[2]; sub(/\.cpp$/, ".h", own)
        if (part[1] != $2 && $3 != own) print $1 "\t" $3 "\t" part[2]
      }
    }' <(printf '%s\n' "$ours") <(printf '%s\n' "$theirs") | sort -u)
done
[ "$failed" -eq 0 ] && echo "unity_names: ${#units[@]} unity sources, each name declared once"
exit "$failed"

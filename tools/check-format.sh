#!/usr/bin/env bash
# Checks that the lines a range of commits changed are as clang-format (with
# the house .clang-format) would write them; no other line is looked at, so
# files written before the house style never fail it, and a file that was
# moved counts only the lines changed in it (renames are followed).
# Usage: tools/check-format.sh [--fix] [BASE]   (checks BASE..HEAD)
# BASE defaults to $FORMAT_BASE, else to the merge base of HEAD with main
# (with origin/main in a clone that has no local main). On main itself, as in
# a clean checkout, that base is HEAD and no line is checked. Exit status 1,
# with the diff that formatting would apply, when a changed line is not
# formatted; 0 otherwise. With --fix the changed lines of the working tree's
# files are formatted in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
base="${1:-${FORMAT_BASE:-}}"
if [ -z "$base" ]; then
  for branch in main origin/main; do
    if git rev-parse --verify -q "$branch" >/dev/null; then
      base="$(git merge-base HEAD "$branch")"
      break
    fi
  done
fi
if [ -z "$base" ] || [ "$(git rev-parse "$base")" = "$(git rev-parse HEAD)" ] && [ "$fix" = 0 ]; then
  echo "check-format: no commits to check"
  exit 0
fi
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is missing (tools/setup.sh --deps-only installs it)" >&2
  exit 1
fi
# With --fix the working tree is compared with BASE; otherwise HEAD.
target=HEAD
[ "$fix" = 1 ] && target=""
FIX="$fix" python3 - "$base" $target <<'PY'
import difflib, os, re, subprocess, sys

base = sys.argv[1]
head = sys.argv[2] if len(sys.argv) > 2 else None
fix = os.environ.get("FIX") == "1"
exts = (".c", ".cc", ".cpp", ".h", ".hpp")
diff = subprocess.run(["git", "diff", "-M", "-U0", "--no-color", base] + ([head] if head else []) + ["--"],
                      check=True, capture_output=True, text=True).stdout
ranges = {}
path = None
for line in diff.splitlines():
    if line.startswith("+++ "):
        path = line[6:] if line.startswith("+++ b/") else None
    elif line.startswith("@@") and path and path.endswith(exts):
        m = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
        start, count = int(m.group(1)), int(m.group(2) or "1")
        if count > 0:
            ranges.setdefault(path, []).append((start, start + count - 1))
bad = 0
for path, spans in sorted(ranges.items()):
    if head:
        text = subprocess.run(["git", "show", f"{head}:{path}"], check=True, capture_output=True, text=True).stdout
    else:
        with open(path) as f:
            text = f.read()
    args = ["clang-format", "--style=file", f"--assume-filename={path}"] + [f"--lines={a}:{b}" for a, b in spans]
    formatted = subprocess.run(args, input=text, check=True, capture_output=True, text=True).stdout
    if formatted == text:
        continue
    if fix:
        with open(path, "w") as f:
            f.write(formatted)
        print(f"check-format: formatted the changed lines of {path}")
        continue
    bad += 1
    sys.stdout.writelines(difflib.unified_diff(text.splitlines(True), formatted.splitlines(True),
                                               f"a/{path}", f"b/{path}"))
short = subprocess.run(["git", "rev-parse", "--short", base], check=True, capture_output=True, text=True).stdout.strip()
if bad:
    print(f"check-format: {bad} file(s) above have lines changed since {short} that are not formatted;"
          f" run: tools/check-format.sh --fix {short}", file=sys.stderr)
    sys.exit(1)
if not fix:
    print(f"check-format: the lines changed since {short} are formatted")
PY

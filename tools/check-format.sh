#!/usr/bin/env bash
# Checks that the lines a range of commits changed are as `git clang-format`
# (with the house .clang-format) would write them; no other line is looked
# at, so files written before the house style never fail it.
# Usage: tools/check-format.sh [BASE]   (checks BASE..HEAD)
# BASE defaults to $FORMAT_BASE, else to the merge base of HEAD with main
# (with origin/main in a clone that has no local main). On main itself, as in
# a clean checkout, that base is HEAD and no line is checked. Exit status 1,
# with the diff that formatting would apply, when a changed line is not
# formatted; 0 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
base="${1:-${FORMAT_BASE:-}}"
if [ -z "$base" ]; then
  for branch in main origin/main; do
    if git rev-parse --verify -q "$branch" >/dev/null; then
      base="$(git merge-base HEAD "$branch")"
      break
    fi
  done
fi
if [ -z "$base" ] || [ "$(git rev-parse "$base")" = "$(git rev-parse HEAD)" ]; then
  echo "check-format: no commits to check"
  exit 0
fi
if ! command -v git-clang-format >/dev/null 2>&1; then
  echo "check-format: git-clang-format is missing (tools/setup.sh --deps-only installs it)" >&2
  exit 1
fi
out="$(git clang-format --diff "$base" HEAD -- 2>&1)" || true
case "$out" in
  "" | *"did not modify any files"* | *"no modified files to format"*)
    echo "check-format: the lines changed since $(git rev-parse --short "$base") are formatted"
    ;;
  *)
    echo "$out"
    echo "check-format: the lines above, changed since $(git rev-parse --short "$base"), are not formatted;" \
      "run: git clang-format $(git rev-parse --short "$base")" >&2
    exit 1
    ;;
esac

#!/usr/bin/env bash
# The link check on small trees: two layers, each a library of its own with the link check of
# tests/structure/link_check.cmake. A lower layer that calls nothing up builds; one that calls up a
# layer fails its build, also when the call is in an object that nothing else of its library uses.
#
#   link_check_test.sh LINK_CHECK_CMAKE CXX GENERATOR
set -u
module=${1:?usage: link_check_test.sh LINK_CHECK_CMAKE CXX GENERATOR}
cxx=${2:?usage: link_check_test.sh LINK_CHECK_CMAKE CXX GENERATOR}
generator=${3:?usage: link_check_test.sh LINK_CHECK_CMAKE CXX GENERATOR}
# The "checker" of each case configures and builds its tree.
checker=$(mktemp)
trap 'rm -f "$checker"' EXIT
cat >"$checker" <<EOS
tree=\$1
cmake -S "\$tree" -B "\$tree/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null || exit 2
cmake --build "\$tree/build" 2>&1 && echo "the layers link"
EOS
. "$(dirname "$0")/checker_test_lib.sh"
trap 'rm -rf "$work" "$checker"' EXIT

# lower: platform-like, linked to nothing; upper: linked to lower, and calls it.
make_tree() {
  local t=$1
  mkdir -p "$t"
  cat >"$t/CMakeLists.txt" <<EOS
cmake_minimum_required(VERSION 3.20)
project(layers LANGUAGES CXX)
include($module)
file(GLOB lowerSources \${CMAKE_SOURCE_DIR}/lower*.cpp)
add_library(zep71r_lower STATIC \${lowerSources})
add_library(zep71r_upper STATIC upper.cpp)
target_link_libraries(zep71r_upper PUBLIC zep71r_lower)
zep_link_check(lower)
zep_link_check(upper)
EOS
  printf 'int lowerValue() { return 1; }\n' >"$t/lower.cpp"
  printf 'int lowerValue();\nint upperValue() { return lowerValue() + 1; }\n' >"$t/upper.cpp"
}

make_tree "$work/good"
expect_checker "each layer calls only down" "$work/good" 0 "the layers link"

make_tree "$work/callup"
printf 'int upperValue();\nint lowerCallsUp() { return upperValue(); }\n' >>"$work/callup/lower.cpp"
expect_checker "a lower layer calls up" "$work/callup" 1 "upperValue()"

make_tree "$work/unused"
printf 'int upperValue();\nint nobodyCalls() { return upperValue(); }\n' >"$work/unused/lower_extra.cpp"
expect_checker "a call up in an object nothing uses" "$work/unused" 1 "upperValue()"

end_checker_test

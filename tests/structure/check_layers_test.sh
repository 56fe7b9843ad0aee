#!/usr/bin/env bash
# The include checker on small trees: a tree that keeps the rules passes, and each way of breaking
# them (an upward include, a table that loosens a fixed rule or forms a loop, ...) fails with its
# message.
#
#   check_layers_test.sh CHECKER
set -u
checker=${1:?usage: check_layers_test.sh CHECKER}
. "$(dirname "$0")/checker_test_lib.sh"

# A tree that keeps the rules: platform, core, screen, two subsystems and app, each including
# something of every folder its row names.
make_tree() {
  local t=$1
  mkdir -p "$t/src/platform" "$t/src/core" "$t/src/screen" "$t/src/menu" "$t/src/files" "$t/src/sim" "$t/src/app"
  cat >"$t/ARCHITECTURE.md" <<'EOF'
# A small house

### Include rules

| folder | may include, besides itself | because |
|---|---|---|
| `platform` | | |
| `core` | | |
| `screen` | `platform`, `core` | |
| `menu` | `screen`, `core` | |
| `files` | `menu`, `screen`, `core` | |
| `sim` | `core` | |
| `app` | `files`, `menu`, `screen`, `platform`, `core`, `sim` | |

### Something else
EOF
  printf '#pragma once\n' >"$t/src/platform/video.h"
  printf '#include "platform/video.h"\n' >"$t/src/platform/video.cpp"
  printf '#pragma once\n' >"$t/src/core/image.h"
  printf '#include "core/image.h"\n' >"$t/src/core/image.cpp"
  printf '#pragma once\n#include "core/image.h"\n' >"$t/src/screen/text.h"
  printf '#include "screen/text.h"\n#include "platform/video.h"\n' >"$t/src/screen/text.cpp"
  printf '#pragma once\n' >"$t/src/menu/menus.h"
  printf '#include "menu/menus.h"\n#include "screen/text.h"\n#include "core/image.h"\n' >"$t/src/menu/menus.cpp"
  printf '#pragma once\n' >"$t/src/files/data_file.h"
  printf '#include "files/data_file.h"\n#include "menu/menus.h"\n#include <cstdio>\n' >"$t/src/files/data_file.cpp"
  printf '#include "screen/text.h"\n#include "core/image.h"\n' >>"$t/src/files/data_file.cpp"
  printf '#include "core/image.h"\n' >"$t/src/sim/radio.cpp"
  printf '#include "files/data_file.h"\n#include "sim/radio.h"\n#include "menu/menus.h"\n' >"$t/src/app/main.cpp"
  printf '#include "screen/text.h"\n#include "platform/video.h"\n#include "core/image.h"\n' >>"$t/src/app/main.cpp"
  printf '#pragma once\n' >"$t/src/sim/radio.h"
  cat >"$t/CMakeLists.txt" <<'EOF'
zep_layer(platform)
zep_layer(core)
zep_layer(screen platform core)
zep_layer(menu screen core)
zep_layer(files menu screen core)
zep_layer(sim)
zep_layer(app files menu screen platform core sim)
EOF
}

# Each case: a name, a change made to a fresh tree, the expected exit code and a text the output
# must hold.
count=0
run_case() {
  local name=$1 change=$2 expected=$3 text=$4
  local t="$work/case$((++count))"
  make_tree "$t"
  (cd "$t" && eval "$change")
  expect_checker "$name" "$t" "$expected" "$text"
}

run_case "the tree as it stands" ":" 0 "include rules kept: 7 folders"
run_case "core includes a screen header" \
  "printf '#include \"screen/text.h\"\n' >>src/core/image.cpp" 1 "src/core/image.cpp:2: core may not include screen"
run_case "screen includes a subsystem" \
  "printf '#include \"menu/menus.h\"\n' >>src/screen/text.h" 1 "src/screen/text.h:3: screen may not include menu"
run_case "a subsystem includes app" \
  "printf '#pragma once\n' >src/app/program.h; printf '#include \"app/program.h\"\n' >>src/menu/menus.cpp" 1 \
  "menu may not include app"
run_case "sim includes the screen" \
  "printf '#include \"screen/text.h\"\n' >>src/sim/radio.cpp" 1 "sim may not include screen"
run_case "a header named without its folder" \
  "printf '#include \"image.h\"\n' >>src/core/image.cpp" 1 "names no folder"
run_case "a folder without a row" \
  "mkdir src/radio; printf '#include \"core/image.h\"\n' >src/radio/link.cpp" 1 "src/radio has no row"
run_case "the table lets core include screen" \
  "sed -i 's/^| \`core\` | |/| \`core\` | \`screen\` |/' ARCHITECTURE.md" 1 "core includes only core"
run_case "the table lets menu include app" \
  "sed -i 's/^| \`menu\` | \`screen\`/| \`menu\` | \`app\`, \`screen\`/' ARCHITECTURE.md" 1 "nobody but app includes app"
run_case "the table lets sim include radio" \
  "sed -i 's/^| \`sim\` | \`core\`/| \`sim\` | \`radio\`, \`core\`/' ARCHITECTURE.md" 1 "sim never includes radio"
run_case "two subsystems include each other" \
  "sed -i 's/^| \`menu\` | \`screen\`/| \`menu\` | \`files\`, \`screen\`/' ARCHITECTURE.md" 1 "form a loop"
run_case "a row names a folder its files never include" \
  "sed -i 's/^| \`menu\` | \`screen\`/| \`menu\` | \`platform\`, \`screen\`/' ARCHITECTURE.md" 1 \
  "the row of menu names platform, which no file of src/menu includes"
run_case "the build links a layer the table does not name" \
  "sed -i 's/^zep_layer(menu screen core)/zep_layer(menu files screen core)/' CMakeLists.txt" 1 \
  "zep_layer(menu) links files"
run_case "a folder with sources has no library" \
  "sed -i '/^zep_layer(sim)/d' CMakeLists.txt" 1 "src/sim has no zep_layer line"
run_case "no table at all" "printf '# A small house\n' >ARCHITECTURE.md" 1 "no table under"

end_checker_test

#!/usr/bin/env bash
# The folders under src/ read top-down: src/app (the application and the
# dialog) stands on the subsystems, and they stand on src/base. Nothing below
# reaches up into src/app but the dialog's handler files, through
# app/dialog.h; src/base reaches into no other folder.
set -euo pipefail
src=$1
status=0
complain() { echo "$1"; status=1; }

while IFS= read -r line; do
  complain "reaches up into src/app: $line"
done < <(grep -rn '#include "app/' "$src" --include='*.h' --include='*.cpp' \
           | grep -v "^$src/app/" | grep -v '#include "app/dialog.h"' || true)

# A header below the application may not bring the dialog in either: only
# handler files (.cpp) include it.
while IFS= read -r line; do
  complain "a header includes the dialog: $line"
done < <(grep -rn '#include "app/dialog.h"' "$src" --include='*.h' | grep -v "^$src/app/" || true)

while IFS= read -r line; do
  complain "src/base reaches into a subsystem: $line"
done < <(grep -rn '#include "\(app\|link\|exchange\|sections\|console\)/' "$src/base" || true)

exit $status

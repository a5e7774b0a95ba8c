#!/usr/bin/env bash
# Checks what the built module shows the system: its exports (only
# GetFilterPluginInfo, at ordinal 1 on Windows) and, for the DLL, its
# imports (system DLLs only, no MinGW runtime DLL).
#   check-module.sh MODULE [OBJDUMP]
set -euo pipefail
module=${1:?usage: check-module.sh MODULE [OBJDUMP]}
objdump=${2:-objdump}
fail=0

case $module in
  *.dll)
    dump=$("$objdump" -p "$module")
    grep -q 'file format pei-i386' <<<"$dump" || { echo "not a PE32 i386 image"; fail=1; }
    imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | sort)
    echo "imports:"; sed 's/^/  /' <<<"$imports"
    while read -r dll; do
      case ${dll,,} in
        kernel32.dll|user32.dll|msvcrt.dll) ;;
        *) echo "unexpected import: $dll"; fail=1 ;;
      esac
    done <<<"$imports"
    exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p')
    ordinals=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$dump")
    echo "exports:"; sed 's/^/  /' <<<"$exports"
    [ "$exports" = "0 GetFilterPluginInfo" ] || { echo "exports must be GetFilterPluginInfo alone"; fail=1; }
    grep -q 'Ordinal Base 1' <<<"$ordinals" || { echo "ordinal base is not 1"; fail=1; }
    ;;
  *)
    exports=$(nm -D --defined-only "$module" | awk '{print $3}')
    echo "exports:"; sed 's/^/  /' <<<"$exports"
    [ "$exports" = "GetFilterPluginInfo" ] || { echo "exports must be GetFilterPluginInfo alone"; fail=1; }
    ;;
esac
exit $fail

#!/usr/bin/env bash
# Checks what the built module shows the system: its exports (only
# GetFilterPluginInfo, at ordinal 1 on Windows) and, for the DLL, that it
# brings no start-up code into the host's process: exactly the imports the
# filter calls (and the two msvcrt ones the statically linked pow needs),
# no TLS directory or .CRT section, an entry point, and the DYNAMIC_BASE,
# NX_COMPAT and NO_SEH flags. OBJECTs (archives or object files linked
# into the DLL) must hold no static constructors or destructors, which
# nothing would run.
#   check-module.sh MODULE [OBJDUMP [OBJECT...]]
set -euo pipefail
module=${1:?usage: check-module.sh MODULE [OBJDUMP [OBJECT...]]}
objdump=${2:-objdump}
shift $(($# < 2 ? $# : 2))
fail=0

expected_imports="KERNEL32.dll GetCurrentDirectoryA
KERNEL32.dll GetPrivateProfileIntA
USER32.dll wsprintfA
msvcrt.dll __setusermatherr
msvcrt.dll _errno"

case $module in
  *.dll)
    dump=$("$objdump" -p "$module")
    grep -q 'file format pei-i386' <<<"$dump" || { echo "not a PE32 i386 image"; fail=1; }
    # "DLL Name: X", a column header, then "vma hint name" rows up to a blank line.
    imports=$(awk '/^\tDLL Name: /{dll=$3; next} dll!="" && /^\t[0-9a-f]+\t/{print dll, $3; next} /^$/{dll=""}' \
      <<<"$dump" | LC_ALL=C sort)
    echo "imports:"; sed 's/^/  /' <<<"$imports"
    [ "$imports" = "$(LC_ALL=C sort <<<"$expected_imports")" ] || {
      echo "imports differ from the expected list:"
      diff <(LC_ALL=C sort <<<"$expected_imports") <(echo "$imports") | sed -n 's/^\([<>]\)/  \1/p' || true
      fail=1
    }
    grep -Eq '^Entry 9 0+ 0+ Thread Storage Directory' <<<"$dump" || { echo "has a TLS directory"; fail=1; }
    grep -Eq '^AddressOfEntryPoint\s+0*[1-9a-f]' <<<"$dump" || { echo "has no entry point"; fail=1; }
    sections=$("$objdump" -h "$module" | awk '$1 ~ /^[0-9]+$/ {print $2}')
    for section in .CRT .tls; do
      grep -qx -- "$section" <<<"$sections" && { echo "has a $section section"; fail=1; }
    done
    flags=$(sed -n '/^DllCharacteristics/,/^[^\t]/p' <<<"$dump" | sed -n 's/^\t\+//p')
    for flag in DYNAMIC_BASE NX_COMPAT NO_SEH; do
      grep -qx "$flag" <<<"$flags" || { echo "DllCharacteristics lack $flag"; fail=1; }
    done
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

for object in "$@"; do
  found=$("$objdump" -h "$object" | awk '$1 ~ /^[0-9]+$/ && $2 ~ /^\.(ctors|dtors|init_array|fini_array)/ {print $2}' | sort -u)
  [ -z "$found" ] || { echo "$object: static constructors or destructors ($(echo $found))"; fail=1; }
done
exit $fail

#!/usr/bin/env bash
# End-to-end cases of gammahost against a built module, one row each.
#   gammahost_test.sh GAMMAHOST MODULE NO_EXPORT_MODULE BAD_HEADER_MODULE BAD_COUNT_MODULE [RUNNER...]
# RUNNER (for example the Wine wrapper) is put before every gammahost call.
set -u
. "$(dirname "$0")/e2e_lib.sh"
host=$1 M=$2 noexport=$3 badheader=$4 badcount=$5
shift 5
e2e_setup "$host" "$@"

# --- fixtures -----------------------------------------------------------------
head -c $((8 * 2 * 3 * 3)) /dev/urandom > in.raw  # three 8x3 frames
head -c $((32 * 2 + 16)) in.raw > short.raw      # two 8x2 frames' worth and 16 bytes
printf '[GammaFilter]\r\nGamma=2200\r\nBlackLevel=16\r\n[Other]\r\nWhiteLevel=3\r\n' > host.ini
printf '[GammaFilter]\r\nGamma=1.6\r\n' > decimal.ini
printf '[gammafilter]\r\ngamma=2200\r\nblacklevel=16\r\n' > lower.ini
printf '[GammaFilter]\r\nGamma=5000\r\n' > range.ini
printf '[GammaFilter]\r\nGamma=abc\r\n' > nonumber.ini
printf '[Filter]\r\nGamma=2200\r\n' > nosection.ini
printf '[GammaFilter]\r\nGamma=2200\r\nBrightness=3\r\n' > unknown.ini
printf '[GammaFilter]\r\nGamma=9\r\n' > nearblack.ini
mkdir -p stored nofile dir/gamma.ini nogamma partial
printf '[Other]\r\n0=5\r\n' > nogamma/gamma.ini
for i in $(seq 0 199); do printf '%d=%d\r\n' "$i" "$((255 - i))"; done | sed '1i [Gamma]' > partial/gamma.ini
# A directory of 250 characters or more, one more than the plug-in's path
# buffer leaves for it.
long=$PWD
while [ ${#long} -lt 260 ]; do long=$long/$(printf 'd%.0s' $(seq 40)); done
mkdir -p "$long"
cp host.ini in.raw "$M" "$long"/
head -c $((64 * 2 * 16 * 4)) /dev/urandom > big.raw  # four 64x16 frames, 8 KiB
head -c $((64 * 2 * 16 * 128)) /dev/zero > zeros.raw  # 256 KiB, more than a pipe holds
mod=module.${M##*.}
cp "$M" "$mod"
# Wine reads the arguments in the locale's character set.
export LC_ALL=C.UTF-8
# Files that are no module for this host: headers alone.
pe_header() {  # MACHINE (two bytes, little-endian, as printf escapes)
  { printf 'MZ'; head -c 58 /dev/zero; printf '\100\000\000\000PE\000\000'"$1"; head -c 16 /dev/zero
    printf '\042\040'; head -c 400 /dev/zero; }
}
pe_header '\144\206' > pe64.dll
pe_header '\114\001' > pe32.dll
{ printf '\177ELF\001\001\001'; head -c 400 /dev/zero; } > elf32.so
echo "not a module" > text.dll
mkdir -p here there 日本
cp "$badheader" "here/$(basename "$M")"
cp "$M" "there/$mod"
cp "$M" "日本/モジュール.${M##*.}"
cp host.ini 日本/設定.ini
cp in.raw 日本/入力.raw

# The info line under a setting's label holds "current VALUE,".
current() { grep -A1 -F "$1" stdout.txt | grep -qF "current $2,"; }

# Every luma byte of $2 is $1's mapped through the table $3, every chroma
# byte is unchanged, and the sizes agree.
verify_mapped() {
  od -An -v -tu1 -w1 "$1" > bytes-in.txt
  od -An -v -tu1 -w1 "$2" > bytes-out.txt
  [ "$(wc -l < bytes-in.txt)" -eq "$(wc -l < bytes-out.txt)" ] || return 1
  paste bytes-in.txt bytes-out.txt | awk -v T="$3" '
    BEGIN { while ((getline l < T) > 0) { split(l, a, " "); m[a[1]] = a[2] } }
    { i = NR - 1; want = (i % 4 == 0 || i % 4 == 2) ? m[$1 + 0] : $1 + 0; if ($2 + 0 != want) bad++ }
    END { exit bad > 0 }'
}

# --- the mapping and its settings ---------------------------------------------
row "BlackLevel=16 moves the table" 0 '' \
  'gh table "$M" --set BlackLevel=16' \
  'out_lines 256 && out_line "128 142" && out_line "17 3"'
row "Gamma=2.2 is the stored 2200" 0 '' \
  'gh table "$M" --set Gamma=2.2' \
  'out_line "128 186" && out_same table "$M" --set Gamma=2200'
row "Gamma=.5 is the stored 500" 0 '' \
  'gh table "$M" --set Gamma=.5' \
  'out_same table "$M" --set Gamma=500'
row "--set in order: white, then black above it" 0 "note: BlackLevel=150 became 99: the plug-in moved it" \
  'gh info "$M" --set WhiteLevel=100 --set BlackLevel=150' \
  'current "Black Level" 99 && current "White Level" 100'
row "--set in order: black, then white below it" 0 "note: WhiteLevel=100 became 151: the plug-in moved it" \
  'gh info "$M" --set BlackLevel=150 --set WhiteLevel=100' \
  'current "Black Level" 150 && current "White Level" 151'
row "info shows Gamma in its unit" 0 '' \
  'gh info "$M"' \
  'out_has "current 1.300, initial 1.300, range 0.000 to 3.000" && out_has "filter:  Gamma Filter"'
row "--settings reads each row's section and key" 0 '' \
  'gh table "$M" --settings host.ini' \
  'out_same table "$M" --set Gamma=2200 --set BlackLevel=16'
row "--set after --settings" 0 '' \
  'gh table "$M" --settings host.ini --set Gamma=1.3' \
  'out_same table "$M" --set BlackLevel=16'

# --- settings a host would never hand over, and what became of the others ------
row "a value above its range is refused, naming the range" 2 "Gamma=3.001 is outside 0.000 to 3.000" \
  'gh table "$M" --set Gamma=3.001'
row "a value below its range is refused" 2 "BlackLevel=-1 is outside 0 to 255" \
  'gh table "$M" --set BlackLevel=-1'
row "--unchecked passes any int32 to the handler" 0 '' \
  'gh info "$M" --unchecked --set Gamma=3.001 --set BlackLevel=-2147483648' \
  'current "Gamma" 3.001 && current "Black Level" -2147483648'
row "a settings file follows the range too" 2 "range.ini: Gamma=5000 is outside 0.000 to 3.000" \
  'gh table "$M" --settings range.ini'
row "a settings file value that is no number" 2 'nonumber.ini: bad setting value "abc"' \
  'gh table "$M" --settings nonumber.ini'
row "a settings file value with a decimal point is in the unit" 0 '' \
  'gh table "$M" --settings decimal.ini' \
  'out_same table "$M" --set Gamma=1.6'
row "settings file sections and keys match without regard to case" 0 '' \
  'gh table "$M" --settings lower.ini' \
  'out_same table "$M" --set Gamma=2200 --set BlackLevel=16'
row "--set keys match without regard to case" 0 '' \
  'gh table "$M" --set gamma=2.2 --set BLACKLEVEL=16' \
  'out_same table "$M" --set Gamma=2200 --set BlackLevel=16'
row "an integer that reads two ways is refused, with both spellings" 2 \
  "Gamma=2 reads two ways: write Gamma=2.0 for 2 in its unit, or Gamma=0.002 for the stored integer 2" \
  'gh ini "$M" --set Gamma=2 --output twoways.ini' 'err_line_count 1 && [ ! -e twoways.ini ]'
row "an integer that leaves the picture almost black is refused" 2 \
  "Gamma=9 is the stored integer, a gamma of 0.009, which leaves the picture almost black: write Gamma=0.009 to mean that (9 in its unit is outside 0.000 to 3.000)" \
  'gh run "$M" --size 8x3 --set Gamma=9 --input in.raw --output nearblack.raw' '[ ! -e nearblack.raw ]'
row "the decimal point states a near-black gamma plainly" 0 '' \
  'gh table "$M" --set Gamma=0.009' 'out_same table "$M" --settings nearblack.ini'
row "a settings file keeps its stored integers, a near-black one with a note" 0 \
  "nearblack.ini: Gamma=9 is the stored integer, a gamma of 0.009, which leaves the picture almost black" \
  'gh table "$M" --settings nearblack.ini' 'err_line_count 1 && ! grep -q "write" stderr.txt'
row "a small integer for a scaled setting gets a note" 0 \
  "note: Gamma=500 is the stored integer, which is 0.500" \
  'gh table "$M" --set Gamma=500' 'err_line_count 1 && ! grep -q "write" stderr.txt'
row "a value the handler moved gets a note" 0 "note: BlackLevel=255 became 254: the plug-in moved it" \
  'gh table "$M" --set BlackLevel=255' 'err_line_count 1'
row "a settings file without the section is an error" 2 "nosection.ini: no [GammaFilter] section" \
  'gh table "$M" --settings nosection.ini'
row "a key no setting has is a warning that --quiet keeps, the rest applies" 0 \
  "warning: unknown.ini: [GammaFilter] Brightness is no setting of this plug-in (known: Gamma, bUseStoredTable, UseGammaFilter, BlackLevel, WhiteLevel); ignored" \
  'gh table "$M" --settings unknown.ini --quiet' \
  'err_line_count 1 && out_same table "$M" --set Gamma=2200'
row "a settings file that is a directory" 1 "settings file: cannot read stored: it is a directory" \
  'gh table "$M" --settings stored'

# --- the stored table says where it comes from, and why it cannot -------------
identity() { awk '$1 != $2 { bad = 1 } END { exit bad || NR != 256 }' stdout.txt; }
row "stored table: the gamma.ini it reads" 0 "the stored table is read from " \
  'gh ini "$M" --set Gamma=2.2 --output stored/gamma.ini && cd stored && gh table "$M" --set bUseStoredTable=1' \
  'err_line_count 1 && grep -qE "stored.gamma\.ini.?$" stderr.txt && out_same table "$M" --set Gamma=2.2'
row "stored table: no gamma.ini" 0 "nofile" \
  '(cd nofile && gh table "$M" --set bUseStoredTable=1)' \
  'grep -q "cannot give a table: there is no such file; the table maps every value to itself" stderr.txt && identity'
row "--quiet: notes are left out" 0 '' 'gh table "$M" --set Gamma=500 --set BlackLevel=255 --quiet'
row "--quiet: run leaves out the notes too" 0 '' \
  'gh run "$M" --size 8x3 --set Gamma=500 --quiet --input in.raw --output quiet-note.raw'
row "--quiet: a warning still shows" 0 "warning: " \
  '(cd nofile && gh table "$M" --set bUseStoredTable=1 --quiet)' 'err_line_count 1 && identity'
row "stored table: gamma.ini is a directory" 0 "cannot give a table: it is a directory" \
  '(cd dir && gh table "$M" --set bUseStoredTable=1)' 'identity'
row "stored table: no [Gamma] section" 0 "cannot give a table: it has no [Gamma] section" \
  '(cd nogamma && gh table "$M" --set bUseStoredTable=1)' 'identity'
row "stored table: fewer than 256 keys" 0 "gives 200 of the 256 keys 0 to 255; the others map to themselves" \
  '(cd partial && gh table "$M" --set bUseStoredTable=1)' \
  'out_line "0 255" && out_line "199 56" && out_line "200 200"'
row --wine "stored table: a directory outside the ANSI code page" 0 "the directory's name lies outside the ANSI code page" \
  'mkdir -p 日本 && cp stored/gamma.ini 日本/ && cd 日本 && gh table "$M" --set bUseStoredTable=1' 'identity'
# Wine itself cannot start a program in a directory that long.
row --native "stored table: a directory longer than the plug-in reaches" 0 "characters long; the plug-in reaches 249 at most" \
  '(cd "$long" && gh table "$M" --set bUseStoredTable=1)' 'identity'

# --- run ----------------------------------------------------------------------
row "run maps luma through the table and keeps chroma" 0 '' \
  'gh run "$M" --size 8x3 --set Gamma=2.2 --set BlackLevel=16 --input in.raw --output out.raw' \
  'gh table "$M" --set Gamma=2.2 --set BlackLevel=16 > map.txt && verify_mapped in.raw out.raw map.txt'
row "run from standard input to standard output" 0 '' \
  'gh run "$M" --size 8x3 --set Gamma=2.2 < in.raw' \
  'gh run "$M" --size 8x3 --set Gamma=2.2 --input in.raw --output file.raw && same stdout.txt file.raw'
row "frames pass untouched while the filter is off" 0 '' \
  'gh run "$M" --size 8x3 --set Gamma=2.2 --set UseGammaFilter=0 --input in.raw --output off.raw' \
  'same in.raw off.raw'
row "--frames 2 writes two of three" 0 '' \
  'gh run "$M" --size 8x3 --frames 2 --input in.raw --output two.raw' \
  'size_is two.raw $((8 * 2 * 3 * 2))'
row "a short last frame: exit 1, whole frames kept" 1 "16 bytes left over of 32; the 2 whole frames before it were written" \
  'gh run "$M" --size 8x2 --input short.raw --output short-out.raw' \
  'size_is short-out.raw 64'
row "output path is the input path: refused, input intact" 2 "the output path same.raw is the input path same.raw" \
  'cp in.raw same.raw && gh run "$M" --size 8x3 --input same.raw --output same.raw' \
  'same in.raw same.raw'

# --- nothing lost: a file read is never the file written ------------------------
# Shell redirections get past a check of the names alone; what is behind
# standard input and output is compared too.
row "--output is standard input: refused, input intact" 2 "the output path v1.raw is standard input" \
  'cp in.raw v1.raw && gh run "$M" --size 8x3 --output v1.raw < v1.raw' \
  'same in.raw v1.raw'
row "standard output appends to the input: refused, input intact" 2 "standard output is the input path v2.raw" \
  'cp in.raw v2.raw && gh run "$M" --size 8x3 --input v2.raw >> v2.raw' \
  'same in.raw v2.raw'
row "standard input and output one file: refused" 2 "standard output is standard input" \
  'cp in.raw v3.raw && gh run "$M" --size 8x3 < v3.raw >> v3.raw' \
  'same in.raw v3.raw'
row "/dev/null as both standard input and output is fine, and said to hold no frames" 0 \
  "warning: no frames came in from standard input" \
  'gh run "$M" --size 8x3 < /dev/null > /dev/null'
row "--output names the loaded module: refused, module intact" 2 "the output path $mod is the loaded module" \
  'gh ini "./$mod" --output "$mod"' \
  'same "$M" "$mod"'
row "standard output appends to the loaded module: refused" 2 "standard output is the loaded module" \
  'gh info "./$mod" >> "$mod"' \
  'same "$M" "$mod"'
row "--output names the settings file: refused" 2 "is the settings file host.ini" \
  'cp host.ini keep-host.ini && gh ini "$M" --settings host.ini --output host.ini' \
  'same host.ini keep-host.ini'
row "--output names the settings file, with -y: still refused" 2 "is the settings file host.ini" \
  'gh ini "$M" --settings host.ini --output host.ini -y' 'same host.ini keep-host.ini'
# A write that fails half way (here at a file size limit) leaves the file
# that stood there as it was, and nothing beside it.
while read -r cmd file args; do
  row "a failed $cmd leaves the old file" 1 "cannot write $file" \
    'echo old > '"$file"' && (trap "" XFSZ; ulimit -f 1; gh '"$cmd"' "$M" -y --output '"$file $args"')' \
    'echo old | same - '"$file"' && [ -z "$(ls | grep gammahost-)" ]'
done << 'CASES'
ini  keep.ini
plot keep.svg
run  keep.raw --size 64x16 --input big.raw
CASES
row "a run stopped by SIGTERM leaves the old file and nothing beside it" 143 "$(on_wine && echo '*' || echo 'gammahost: interrupted; term.raw left as it was')" \
  'echo old > term.raw && mkfifo term.fifo &&
   { "${e2e_runner[@]}" "$e2e_host" run "$M" --size 8x3 --input term.fifo --output term.raw -y & pid=$!
     exec 3> term.fifo; head -c 48 in.raw >&3
     for i in $(seq 100); do ls term.raw.gammahost-* > /dev/null 2>&1 && break; sleep 0.1; done
     kill -TERM $pid; wait $pid; }' \
  'echo old | same - term.raw && [ -z "$(ls | grep gammahost-)" ]'
# Ctrl+\\ (SIGQUIT), as every signal that ends a process by default, even
# one the run was started with ignored, as a script's background job is.
row --native "a run stopped by SIGQUIT leaves the old file and nothing beside it" 131 \
  'gammahost: interrupted; quit.raw left as it was' \
  'echo old > quit.raw && mkfifo quit.fifo &&
   { env --ignore-signal=QUIT "$e2e_host" run "$M" --size 8x3 --input quit.fifo --output quit.raw -y & pid=$!
     exec 3> quit.fifo; head -c 48 in.raw >&3
     for i in $(seq 100); do ls quit.raw.gammahost-* > /dev/null 2>&1 && break; sleep 0.1; done
     kill -QUIT $pid; wait $pid; }' \
  'echo old | same - quit.raw && [ -z "$(ls | grep gammahost-)" ]'
# Ctrl+C (a console's Ctrl+C under Wine), which a background job ignores
# unless it is given back; a run that still waits 20 s on is killed.
row "a run stopped by Ctrl+C leaves the old file and nothing beside it" "$(on_wine && echo 58 || echo 130)" '*' \
  'echo old > int.raw && mkfifo int.fifo &&
   { env --default-signal=INT "${e2e_runner[@]}" "$e2e_host" run "$M" --size 8x3 --input int.fifo --output int.raw -y & pid=$!
     exec 3> int.fifo; head -c 48 in.raw >&3
     for i in $(seq 100); do ls int.raw.gammahost-* > /dev/null 2>&1 && break; sleep 0.1; done
     kill -INT $pid; timeout 20 tail -s 0.1 --pid=$pid -f /dev/null || kill -KILL $pid; wait $pid; }' \
  'echo old | same - int.raw && [ -z "$(ls | grep gammahost-)" ]'
row "levels: standard output appends to its input: refused" 2 "standard output is the input path lv.raw" \
  'cp in.raw lv.raw && gh levels lv.raw --size 8x3 >> lv.raw' \
  'same in.raw lv.raw'
row "levels: --plot names its input: refused, input intact" 2 "the plot path lp.raw is the input path lp.raw" \
  'cp in.raw lp.raw && gh levels lp.raw --size 8x3 --module "$M" --plot lp.raw' \
  'same in.raw lp.raw'
row "levels: --plot names the module: refused, module intact" 2 "the plot path $mod is the loaded module" \
  'gh levels in.raw --size 8x3 --module "./$mod" --plot "$mod"' \
  'same "$M" "$mod"'
# Windows' \\.\X:\ form names an ordinary file, here through Wine's drive Z:.
dotted() { echo "\\\\.\\Z:${PWD//\//\\}\\$1"; }
row --wine "a \\.\ OUTPUT naming the input: refused, input intact" 2 "is the input path dot.raw" \
  'cp in.raw dot.raw && gh run "$M" --size 8x3 --input dot.raw --output "$(dotted dot.raw)"' \
  'same in.raw dot.raw'
row --wine "a \\.\ OUTPUT naming the settings file: refused" 2 "is the settings file dot.ini" \
  'cp host.ini dot.ini && gh ini "$M" --settings dot.ini --output "$(dotted dot.ini)"' \
  'same host.ini dot.ini'
row --wine "a \\.\ OUTPUT naming the gamma.ini read: refused" 2 "is the stored table" \
  'mkdir -p dotstored && cd dotstored && gh ini "$M" --set Gamma=2.2 --output gamma.ini &&
   cp gamma.ini kept.ini && gh ini "$M" --set bUseStoredTable=1 --output "$(dotted gamma.ini)"' \
  'same dotstored/kept.ini dotstored/gamma.ini'
row --wine "a \\.\ OUTPUT of another file: staged, written, nothing beside it" 0 '' \
  'echo old > dotnew.ini && gh ini "$M" -y --set Gamma=2.2 --output "$(dotted dotnew.ini)"' \
  'gh ini "$M" --set Gamma=2.2 | same - dotnew.ini && [ -z "$(ls | grep gammahost-)" ]'
row --wine "an input's own stream as OUTPUT: refused" 2 "is the input path dot.raw" \
  'gh run "$M" --size 8x3 --input dot.raw --output "dot.raw::\$DATA"' 'same in.raw dot.raw'
row --wine "a stream of a file as OUTPUT: refused, nothing made" 1 "it names a stream of a file" \
  'gh ini "$M" --output "other.ini:extra"' '[ ! -e other.ini ] && [ -z "$(ls | grep gammahost-)" ]'
row --wine "a whole volume as OUTPUT: refused" 1 'cannot write \\.\Z:: it is a volume or disk' \
  'gh ini "$M" --output "\\\\.\\Z:"'
while read -r cmd; do
  row "$cmd: --output names the curves file: refused" 2 "the output path c.acv is the curves file c.acv" \
    'cp in.raw c.acv && gh '"$cmd"' "$M" --acv c.acv --output c.acv' 'same in.raw c.acv'
done << 'CASES'
ini
plot
CASES
row "ini over the gamma.ini the stored table is read from: refused" 2 "is the stored table" \
  'mkdir -p st2 && gh ini "$M" --set Gamma=2.2 --output st2/gamma.ini && cp st2/gamma.ini st2.ini &&
   cd st2 && gh ini "$M" --set bUseStoredTable=1 --output gamma.ini -y' \
  'same st2.ini st2/gamma.ini'
row --native "a replaced file keeps its permissions" 0 '' \
  'echo old > mode.ini && chmod 640 mode.ini && gh ini "$M" --output mode.ini -y' \
  '[ "$(stat -c %a mode.ini)" = 640 ] && grep -q "^\[Gamma\]" mode.ini'

# --- ini and plot -------------------------------------------------------------
row "ini written and loaded back gives the same mapping" 0 '' \
  'gh ini "$M" --set Gamma=2.2 --set BlackLevel=16 --set WhiteLevel=235 --output stored/gamma.ini -y' \
  '(cd stored && gh table "$M" --set bUseStoredTable=1) > loaded.txt &&
   gh table "$M" --set Gamma=2.2 --set BlackLevel=16 --set WhiteLevel=235 > curve.txt && same curve.txt loaded.txt'
row "plot writes an SVG naming the settings" 0 '' \
  'gh plot "$M" --set BlackLevel=16 --output curve.svg' \
  'grep -q "<polyline" curve.svg && grep -q "BlackLevel=16" curve.svg && grep -q ">black 16<" curve.svg'
row "plot of a stored table: no gamma or level markers" 0 "the stored table is read from" \
  'cd stored && gh plot "$M" --set BlackLevel=16 --set bUseStoredTable=1 --output ../stored.svg' \
  'grep -q "the stored table, from gamma.ini" stored.svg && ! grep -qE "Gamma=|>black |>white " stored.svg'

# --- modules this host cannot use ---------------------------------------------
row "missing module" 3 "cannot load module" 'gh table ./missing-module'
row "module without the export" 3 "does not export GetFilterPluginInfo" 'gh table "$noexport"'
row "descriptor header of another size" 3 "descriptor header of 80 bytes" 'gh table "$badheader"'
row "descriptor with another setting count" 3 "descriptor with 4 settings" 'gh table "$badcount"'
row "missing module: the reason, not the loader's guess" 3 "cannot load module ./missing-module: No such file or directory" \
  'gh table ./missing-module'
row "a directory as the module" 3 "cannot load module stored: it is a directory" 'gh table stored'
# A file that is no module for this host is named for what it is, and the
# system's message has no unfilled "%1".
while read -r side file text; do
  row ${side/--any/} "$file: $text" 3 "$text" 'gh info '"$file" '! grep -q "%1" stderr.txt'
done << 'CASES'
--any    pe64.dll   it is a 64-bit Windows DLL
--wine   elf32.so   it is an ELF shared object, not a Windows DLL
--native elf32.so   it is an ELF shared object (32-bit), and this host is 64-bit
--native pe32.dll   it is a 32-bit Windows DLL, not a shared object for this system
--any    text.dll   it is not a module at all
CASES

# --- finding the module -----------------------------------------------------------
# A name given without a directory is the file in the current directory,
# not one on a search path nor the copy beside gammahost; info names it.
row "a bare module name is the one in the current directory" 3 "descriptor header of 80 bytes" \
  'cd here && gh info "$(basename "$M")"'
row --wine "a .\\ module name is the one in the current directory" 3 "descriptor header of 80 bytes" \
  'cd here && gh info ".\\$(basename "$M")"'
if on_wine; then
  row "a DLL the module needs is found in the module's folder" 0 '' \
    'gh info "$GF_DEPENDENT_MODULE"' 'out_has "filter:  Fake"'
fi
row "info names the module it loaded, in full" 0 '' \
  'cd there && gh info "$mod"' \
  'grep -qE "^module:  .*there[/\\]$mod\$" stdout.txt'

# --- names, streams and directories ----------------------------------------------
row "names outside ASCII: frames, settings file and module" 0 '' \
  'gh run "日本/モジュール.${M##*.}" --size 8x3 --settings 日本/設定.ini --input 日本/入力.raw --output 日本/出力.raw' \
  'gh run "$M" --size 8x3 --settings host.ini --input in.raw --output ascii.raw -y && same ascii.raw 日本/出力.raw'
row "a message names a path outside ASCII as given" 1 "cannot read 日本/無い.raw: No such file or directory" \
  'gh run "$M" --size 8x3 --input 日本/無い.raw --output 日本/x.raw'
row "paths past 260 characters: module, frames and settings file" 0 '' \
  'gh run "$long/$(basename "$M")" --size 8x3 --settings "$long/host.ini" --input "$long/in.raw" --output "$long/out.raw"' \
  'gh run "$M" --size 8x3 --settings host.ini --input in.raw --output ascii.raw -y && same ascii.raw "$long/out.raw"'
row "- is standard input and output" 0 '' \
  'gh run "$M" --size 8x3 --set Gamma=2.2 --input - --output - < in.raw' \
  'gh run "$M" --size 8x3 --set Gamma=2.2 --input in.raw --output dash.raw && same stdout.txt dash.raw'
row "ini --output - writes to standard output" 0 '' \
  'gh ini "$M" --output -' 'out_has "[Gamma]" && out_lines 257'
row "a directory as --input" 1 "cannot read stored: it is a directory" \
  'gh run "$M" --size 8x3 --input stored --output x.raw'
row "a directory as standard input" 1 "cannot read standard input: it is a directory" \
  'gh run "$M" --size 8x3 < stored'
row "a directory as --output" 1 "cannot write stored: it is a directory" \
  'gh ini "$M" --output stored'
row "a closed output pipe is named" 1 "cannot write standard output: the reading end of the pipe was closed" \
  'gh run "$M" --size 64x16 --input zeros.raw | head -c 1 > /dev/null; exit ${PIPESTATUS[0]}'
# Every result on a full standard output is a failure, help and the version too.
while read -r args; do
  row "a full standard output: $args" 1 "cannot write standard output" \
    'gh '"$args"' > /dev/full'
done << CASES
--version
--help
help
help run
run --help
info "\$M"
table "\$M"
ini "\$M"
levels in.raw --size 8x3
CASES
# run never waits for frames typed at a terminal nor prints frames on one;
# script(1) gives the host a terminal, a console under Wine.
row "run refuses to write frames to a terminal" 0 '' \
  'on_tty tty1.txt run "$M" --size 8x3 --input in.raw; [ $? -eq 2 ]' \
  'grep -q "will not write frames to a terminal; give --output FILE" tty1.txt'
row "run refuses to wait for frames from a terminal" 0 '' \
  'on_tty tty2.txt run "$M" --size 8x3 --output tty2.raw; [ $? -eq 2 ]' \
  'grep -q "will not wait for frames from a terminal; give --input FILE" tty2.txt && [ ! -e tty2.raw ]'
row "an odd width names ffmpeg's padding" 2 "a 721 wide clip comes as 722x480" 'gh run "$M" --size 721x480'
if [ "${GF_SANITIZED:-0}" != 1 ]; then
  row --native "out of memory names the frame and the bytes" 1 "out of memory: a 16384x16384 frame needs 536870912 bytes" \
    '(ulimit -v 400000; gh run "$M" --size 16384x16384 --output never.raw)' '[ ! -e never.raw ]'
fi

# --- bad settings and command lines ---------------------------------------------
row "unknown setting" 2 'unknown setting "Brightness"' 'gh table "$M" --set Brightness=3'
row "setting value not a number" 2 'bad setting value "abc"' 'gh table "$M" --set Gamma=abc'
row "Gamma finer than its divisor" 2 "finer than 1/1000" 'gh table "$M" --set Gamma=1.0005'
row "level finer than its divisor" 2 "finer than 1/1" 'gh table "$M" --set BlackLevel=1.5'
row "zero size" 2 "must not be zero" 'gh run "$M" --size 0x4'
row "odd width" 2 "even width" 'gh run "$M" --size 3x2'
row "too large" 2 "too large" 'gh run "$M" --size 20000x2'
row "run without --size" 2 "--size WxH is required" 'gh run "$M"'
row "unknown command" 2 "unknown command" 'gh frobnicate "$M"'
row "missing settings file" 1 "settings file: cannot read missing.ini" 'gh table "$M" --settings missing.ini'
row --native "an empty TMPDIR is /tmp, as for any program" 0 '' \
  'TMPDIR= gh table "$M" --points "0/0 255/255"' 'out_line "128 128"'
row --native "a TMPDIR that is no directory is named" 1 'the temporary directory in.raw cannot be used' \
  'TMPDIR=in.raw gh table "$M" --points "0/0 255/255"'
# Files read whole end at their kind's limit, however large they say they
# are or grow: a sparse file, /dev/zero; a pipe of a small one still works.
truncate -s 3G sparse.bin
while read -r side option file text; do
  only=; [ "$side" = both ] || only=$side
  row $only "$option $file: refused at its limit" 1 "$text $file: it is larger than 1 MiB" \
    'timeout 20 "${e2e_runner[@]}" "$e2e_host" table "$M" '"$option $file"
done << 'CASES'
both     --acv      sparse.bin  cannot read curves file
both     --settings sparse.bin  settings file: cannot read
--native --acv      /dev/zero   cannot read curves file
--native --settings /dev/zero   settings file: cannot read
CASES
row --native "--settings from a pipe" 0 '' \
  'gh table "$M" --settings <(cat host.ini)' 'out_same table "$M" --settings host.ini'

# --- the command line's own conventions -----------------------------------------
# The module installed with gammahost: beside the program, or for a program
# in PREFIX/bin in PREFIX/lib/gamma-filter (natively), found from the
# program's own path; never from the current directory. The module as a
# first operand, the form before --module, is still taken.
lib=${M##*.} inst=$PWD/inst
mkdir -p "$inst/alone" "$inst/beside" "$inst/prefix/bin" "$inst/prefix/lib/gamma-filter"
cp "$e2e_host" "$inst/alone/" && cp "$e2e_host" "$M" "$inst/beside/" && cp "$e2e_host" "$inst/prefix/bin/"
cp "$M" "$inst/prefix/lib/gamma-filter/"
alone=$inst/alone/${e2e_host##*/} beside=$inst/beside/${e2e_host##*/} prefixed=$inst/prefix/bin/${e2e_host##*/}
run_as() { local program=$1; shift; "${e2e_runner[@]}" "$program" "$@"; }
row "no --module: the module beside gammahost" 0 '' \
  'gh table "$M" --set Gamma=1.6 > want.txt && run_as "$beside" table --set Gamma=1.6' 'same stdout.txt want.txt'
row "the module as the first operand, as before --module" 0 '' \
  'gh table --module "$M" --set Gamma=1.6 > want.txt && gh table "$M" --set Gamma=1.6' 'same stdout.txt want.txt'
row --native "no --module: the module make install puts in PREFIX/lib/gamma-filter" 0 '' \
  'gh table "$M" --set Gamma=1.6 > want.txt && run_as "$prefixed" table --set Gamma=1.6' 'same stdout.txt want.txt'
row "no module installed: where it was looked for, and how to name one" 3 \
  "no module given, and none is installed with gammahost (looked for $(on_wine && echo "Z:${inst//\//\\}\\alone\\GammaFilter.dll" || echo "$inst/alone/GammaFilter.so")" \
  'cp "$M" "GammaFilter.$lib" && run_as "$alone" info --set Gamma=1.6' \
  'grep -qF "name one with --module FILE" stderr.txt && [ ! -s stdout.txt ]'
# An existing output is replaced only when asked: -y replaces it, -n never
# does; without either gammahost asks on the terminal, reading the answer
# from the terminal (not from standard input, which carries run's frames),
# and refuses where there is none. Standard output and devices are no file
# of that kind.
while read -r cmd file args; do
  row "$cmd over an existing file without -y: refused, the file kept" 2 "File '$file' already exists; -y replaces it" \
    'echo old > '"$file"' && gh '"$cmd"' "$M" --output '"$file $args"' < /dev/null' \
    'echo old | same - '"$file"' && [ -z "$(ls | grep gammahost-)" ]'
  row "$cmd over an existing file with -n: refused, the file kept" 2 "File '$file' already exists; -n keeps it" \
    'echo old > '"$file"' && gh '"$cmd"' "$M" -n --output '"$file $args"' < /dev/null' 'echo old | same - '"$file"
  row "$cmd over an existing file with -y: replaced" 0 '' \
    'echo old > '"$file"' && gh '"$cmd"' "$M" --output '"$file"' -y '"$args"'' '! echo old | same - '"$file"' && [ -s '"$file"' ]'
done << 'CASES'
ini  over.ini
plot over.svg
run  over.raw --size 8x3 --input in.raw
CASES
row "levels --plot over an existing file without -y: refused" 2 "File 'over-levels.svg' already exists; -y replaces it" \
  'echo old > over-levels.svg && gh levels in.raw --size 8x3 --plot over-levels.svg' 'echo old | same - over-levels.svg'
row "-y and -n together" 2 '-y and -n: give one' 'gh ini "$M" -y -n --output never.ini' '[ ! -e never.ini ]'
row "a new file needs no -y, and a device none either" 0 '' \
  'gh ini "$M" --output new-file.ini && gh run "$M" --size 8x3 --input in.raw --output /dev/null' '[ -s new-file.ini ]'
row "asked on the terminal: y replaces, with run's frames from standard input" 0 '' \
  'echo old > asked.raw && (sleep 1; printf "y\r") | on_tty asked.txt run "$M" --size 8x3 --output asked.raw --input in.raw' \
  'screen_text asked.txt | grep -qF "File '"'"'asked.raw'"'"' already exists. Overwrite? [y/N]" && size_is asked.raw 144'
row "asked on the terminal: anything but y keeps the file" 0 '' \
  'echo old > kept.ini && (sleep 1; printf "n\r") | on_tty kept.txt ini "$M" --output kept.ini; [ $? -eq 2 ]' \
  'screen_text kept.txt | grep -qF "File '"'"'kept.ini'"'"' already exists; not replaced" && echo old | same - kept.ini'
row --native "the answer comes from the terminal, not from standard input" 0 '' \
  'echo old > stdin.raw && (sleep 1; printf "y\r") | script -qec "$(printf "%q " "$e2e_host" run "$M" --size 8x3 --output stdin.raw) < in.raw" stdin.txt > /dev/null' \
  'same stdin.raw asked.raw'
row "the module given twice" 2 'table: the module is given twice' 'gh table "$M" --module "$M"'
row "the installed module is guarded as a named one" 2 'is the loaded module' \
  'run_as "$beside" ini --set Gamma=1.6 --output "$inst/beside/GammaFilter.$lib"' \
  'cmp -s "$M" "$inst/beside/GammaFilter.$lib"'
row "help lists every command" 0 '' \
  'gh help' \
  'for c in info table run plot ini bench help; do out_has "gammahost $c " || exit 1; done'
row "help COMMAND gives its usage and options" 0 '' \
  'gh help run' \
  'out_line "usage: gammahost run --size WxH [--module FILE] [--input FILE] [--output FILE] [--frames N] [--quiet] [SETTINGS] [-y] [-n]" &&
   out_has "--frames N" && out_has "at most N frames"'
# Each key the module's descriptor has, with the range info reads from it.
keys_with_ranges() {
  gh info "$M" | tr -d '\r' | awk '/range .* to / { sub(/.*range /, ""); sub(/, step.*/, ""); r = $0 }
    /stored as/ { k = $0; sub(/.*\] /, "", k); sub(/,.*/, "", k); print k "|" r }'
}
row "help lists every setting key with the module's own range" 0 '' \
  'gh help && gh help filter > filter-help.txt' \
  'keys_with_ranges > keys.txt && [ "$(wc -l < keys.txt)" -eq 5 ] &&
   while IFS="|" read -r key range; do
     grep -qE "^  $key +.*$range" stdout.txt && grep -qE "^  $key +.*$range" filter-help.txt || exit 1
   done < keys.txt'
row "COMMAND --help needs nothing else" 0 '' \
  'gh plot --help' \
  'out_has "usage: gammahost plot --output FILE [--module FILE]" && ! out_has "--size"'
row "help of an unknown command" 2 'help: unknown command "frob"' 'gh help frob'
row "--version" 0 '' 'gh --version' 'grep -qxE "gammahost [0-9]+\.[0-9]+\.[0-9]+" stdout.txt'
row "a repeated single-valued option" 2 "run: --size given twice" \
  'gh run "$M" --size 8x2 --size 8x4 --input in.raw'
row "an option the command does not take" 2 'table: unexpected argument "--size"' \
  'gh table "$M" --size 8x2'
row "a usage error shows the command's usage" 2 'usage: gammahost ini [--module FILE] [--output FILE] [--points "X/Y ..."] [--acv FILE] [--interp NAME] [--range RANGE] [--quiet] [SETTINGS]' \
  'gh ini "$M" --output'
# Progress shows only on a terminal: script(1) gives standard error one.
row --native "run shows progress on a terminal" 0 '' \
  'script -qec "$(printf "%q " "$e2e_host" run "$M" --size 8x3 --set Gamma=2.2 --input in.raw --output tty.raw)" tty.txt' \
  'grep -q "frame 3, " tty.txt && same tty.raw file.raw'
row --native "--quiet: no progress on a terminal" 0 '' \
  'script -qec "$(printf "%q " "$e2e_host" run "$M" --size 8x3 --set Gamma=2.2 --quiet --input in.raw --output quiet.raw)" quiet.txt' \
  '! grep -q "frame [0-9]" quiet.txt && same quiet.raw file.raw'

e2e_finish

#!/usr/bin/env bash
# one-off renames, re-run after merges
files=$(git ls-files 'host/*' 'tests/*' 'bench/*' | grep -E '\.(cpp|h)$')
sed -i -e 's/\bReadMapping\b/ReadTable/g' -e 's/\bCurrentMapping\b/CurrentTable/g' $files
sed -i -e "s|compares the module's mapping|compares the module's table|; s|its mapping compared with the table|its table compared with the one given|; s|gamma.ini's text for a mapping|gamma.ini's text for a table|" host/module/stored_table.h

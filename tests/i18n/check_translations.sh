#!/bin/sh
# Every source text of the program has a finished English and Spanish
# translation, and lupdate over the tree would change neither file: a text
# added, changed or removed without its translations fails here, not in
# front of a player.
# Usage: check_translations.sh <source tree> <lupdate>
set -eu
tree=$1
lupdate=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$tree/i18n/quorvel_en.ts" "$tree/i18n/quorvel_es.ts" "$work/"
(cd "$tree" && "$lupdate" -silent -no-obsolete -locations none app qml \
    -ts "$work/quorvel_en.ts" "$work/quorvel_es.ts") > "$work/lupdate.log" 2>&1 || {
    cat "$work/lupdate.log"
    exit 1
}

status=0
for lang in en es; do
    if ! cmp -s "$tree/i18n/quorvel_$lang.ts" "$work/quorvel_$lang.ts"; then
        echo "i18n/quorvel_$lang.ts is not what lupdate makes of the tree; run lupdate and translate:"
        diff -u "$tree/i18n/quorvel_$lang.ts" "$work/quorvel_$lang.ts" | head -60
        status=1
    fi
    # A message left unfinished, or marked finished with nothing in it.
    if grep -n -e 'type="unfinished"' -e '<translation></translation>' -e '<translation/>' \
            "$tree/i18n/quorvel_$lang.ts"; then
        echo "i18n/quorvel_$lang.ts has messages without a translation (lines above)"
        status=1
    fi
done
exit $status

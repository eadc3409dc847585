#!/usr/bin/env bash
# Usage: tools/fuzz.sh SECONDS
# Fuzzes with libFuzzer, SECONDS per target, every parser of outside input:
#   usfm, osis, verse_list, sqlite_bible, module_file, zip: the importers, from
#     Debian's real files (bibledit-data, the SWORD modules);
#   backup: the export document's decode and merge (backups, sync files);
#   note_paste: HTML and Markdown pasted into a note;
#   sync_file: other devices' sync files, plain JSON and sealed TVS1;
#   settings: the settings file; installed: the module registry installed.json;
#   vault: the secret vault; update_feed: the catalogue and the update feed;
#   course: the learning courses' JSON and their stored progress;
#   voice_pack: voice-pack extraction;
#   module_readers: the module readers (topics, facts, summaries, commentaries,
#     articles, dictionaries, original texts, lexicons, English and Chinese
#     word help, the core module, Bibles and their search), seeded from the
#     bundled library's own files.
# Exit 0 only when no target found a crash, a hang or a memory blow-up;
# findings land in build-fuzz/findings/<target>/.
set -euo pipefail
seconds="${1:?usage: tools/fuzz.sh SECONDS}"
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

# clang and its libFuzzer runtime, from Debian, when missing.
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi

build="$top/build-fuzz"
targets=(usfm osis verse_list sqlite_bible module_file zip)
# The readers and the module-file and module-zip checks are compiled here with
# clang, instrumented for coverage and AddressSanitizer (the readers for
# UndefinedBehaviorSanitizer too, which clang 14 cannot assemble with the
# checks' coroutines); the rest of the library (the SQLite wrapper, texts) is
# linked from the developer build, uninstrumented.
dev="$top/build-dev"
if [ ! -f "$dev/build.ninja" ]; then
  cmake -S . -B "$dev" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
fi
cmake --build "$dev" -j "${JOBS:-3}" --target app_modules app_modules_import app_core
mkdir -p "$build/obj"
flags=(-std=c++20 -fPIC -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link
       -I"$top/app" -I"$dev/app" -I"$top/tools/fuzz" $(pkg-config --cflags Qt6Core Qt6Concurrent)
       -isystem /usr/include/qcoro6 -isystem /usr/include/qcoro6/qcoro -isystem /usr/include/qcoro6/QCoro)
readers=(usfm_reader osis_reader text_bible_reader markup_text parsed_bible bible_canon bible_zip_reader sqlite_bible_reader)
objects=()
for r in "${readers[@]}"; do
  src="$top/app/modules/import/$r.cpp"
  obj="$build/obj/$r.o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then clang++ "${flags[@]}" -c "$src" -o "$obj"; fi
  objects+=("$obj")
done
checks=(module_file_import zip_import)
for c in "${checks[@]}"; do
  src="$top/app/modules/$c.cpp"
  obj="$build/obj/$c.o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
    clang++ "${flags[@]/-fsanitize=address,undefined,fuzzer-no-link/-fsanitize=address,fuzzer-no-link}" -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done
libs=("$dev/app/modules/libapp_modules.a" "$dev/app/modules/import/libapp_modules_import.a" "$dev/app/core/libapp_core.a"
      $(pkg-config --libs Qt6Concurrent Qt6Network Qt6Widgets Qt6Svg Qt6Gui Qt6Core Qt6PrintSupport)
      -lQCoro6Core -lQCoro6Network -lsqlite3 -lssl -lcrypto -lz -lzip -lpthread)
for t in "${targets[@]}"; do
  clang++ "${flags[@]}" -fsanitize=fuzzer "$top/tools/fuzz/fuzz_$t.cpp" "${objects[@]}" "${libs[@]}" -o "$build/fuzz_$t"
done

# Seeds: slices of real files (libFuzzer works on small inputs), and a few
# whole small ones.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{usfm,osis,verse_list,sqlite_bible,module_file,zip}
demo=/usr/share/bibledit/demo
for f in "$demo"/32-OBAeng-web.usfm "$demo"/93-2JNeng-web.usfm "$demo"/82-1THeng-web.usfm; do
  [ -f "$f" ] && head -c 16000 "$f" >"$seeds/usfm/$(basename "$f")"
done
if [ -f /usr/share/bibledit/sources/kjv.xml ]; then
  head -c 12000 /usr/share/bibledit/sources/kjv.xml >"$seeds/osis/kjv-head.xml"
  tail -c 12000 /usr/share/bibledit/sources/kjv.xml >"$seeds/osis/kjv-tail.xml"
fi
# Verse lists from Debian's KJV module, its markup taken out and its heading
# lines (verse 0) left out: "Genesis 1:1 In the beginning …".
kjv_verses() {
  mod2vpl engKJV2006eb 1 2>/dev/null | sed -E 's/<[^>]*>//g' | grep -E '^[1-3]? ?[A-Za-z ]+ [0-9]+:[1-9][0-9]* ' |
    head -n 200 || true
}
{ printf '\0'; kjv_verses; } >"$seeds/verse_list/kjv.txt"
{ printf '\1'; kjv_verses | sed -E 's/^([1-3]? ?[A-Za-z ]+) ([0-9]+):([0-9]+) /\1,\2,\3,/'; } >"$seeds/verse_list/kjv.csv"
python3 - "$seeds" "$demo" <<'PY'
import os, sqlite3, sys, zipfile, gzip, glob
seeds, demo = sys.argv[1], sys.argv[2]
verses = []
for f in sorted(glob.glob(os.path.join(demo, "93-2JNeng-web.usfm")))[:1]:
    chapter = 0
    for line in open(f, encoding="utf-8", errors="replace"):
        if line.startswith("\\c "): chapter = int(line.split()[1])
        if line.startswith("\\v ") and chapter:
            parts = line.split(" ", 2)
            if len(parts) == 3: verses.append((63, chapter, int(parts[1].split("-")[0]), parts[2].strip()))
verses = verses[:20] or [(1, 1, 1, "In the beginning")]
def db(path, script, rows_sql, rows):
    if os.path.exists(path): os.remove(path)
    c = sqlite3.connect(path); c.executescript(script); c.executemany(rows_sql, rows); c.commit(); c.close()
db(os.path.join(seeds, "sqlite_bible", "0-mybible"), "CREATE TABLE verses (book_number INTEGER, chapter INTEGER, verse INTEGER, text TEXT); CREATE TABLE info (name TEXT, value TEXT);",
   "INSERT INTO verses VALUES (?, ?, ?, ?)", [(b * 10, c, v, t) for b, c, v, t in verses])
db(os.path.join(seeds, "sqlite_bible", "1-bblx"), "CREATE TABLE Bible (Book INTEGER, Chapter INTEGER, Verse INTEGER, Scripture TEXT);",
   "INSERT INTO Bible VALUES (?, ?, ?, ?)", [(b, c, v, "{\\rtf " + t + "}") for b, c, v, t in verses])
db(os.path.join(seeds, "sqlite_bible", "2-mysword"), "CREATE TABLE Bible (Book INTEGER, Chapter INTEGER, Verse INTEGER, Scripture TEXT);",
   "INSERT INTO Bible VALUES (?, ?, ?, ?)", [(b, c, v, t + "<CM>") for b, c, v, t in verses])
# The file name choice is the first byte of the input.
for name, first in (("0-mybible", b"\0"), ("1-bblx", b"\1"), ("2-mysword", b"\2")):
    p = os.path.join(seeds, "sqlite_bible", name)
    data = open(p, "rb").read(); open(p, "wb").write(first + data)
m = os.path.join(seeds, "module_file", "bible.sqlite")
db(m, "CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT); CREATE TABLE verses (book INTEGER, chapter INTEGER, verse INTEGER, text TEXT);",
   "INSERT INTO verses VALUES (?, ?, ?, ?)", verses)
c = sqlite3.connect(m); c.executemany("INSERT INTO module_info VALUES (?, ?)", [("id", "seed"), ("type", "bible"), ("version", "1"), ("title", '{"en": "Seed"}')]); c.commit(); c.close()
open(os.path.join(seeds, "module_file", "bible.sqlite.gz"), "wb").write(gzip.compress(open(m, "rb").read()))
usfm = sorted(glob.glob(os.path.join(seeds, "usfm", "*")))
osis = sorted(glob.glob(os.path.join(seeds, "osis", "*")))
with zipfile.ZipFile(os.path.join(seeds, "zip", "usfm.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for f in usfm[:2]: z.writestr(os.path.basename(f), open(f, "rb").read()[:4000])
with zipfile.ZipFile(os.path.join(seeds, "zip", "osis.zip"), "w", zipfile.ZIP_STORED) as z:
    for f in osis[:1]: z.writestr("Gen.xml", open(f, "rb").read()[:4000])
with zipfile.ZipFile(os.path.join(seeds, "zip", "module.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("bible/seed.sqlite", open(m, "rb").read())
PY

# The backup merge, which also takes every other device's sync file: the merge,
# the user database's records and the sermon and prayer stores instrumented,
# the rest from the developer build; seeded with a document the program's own
# exporter writes from one record of every kind.
cmake --build "$dev" -j "${JOBS:-3}" --target app_userdb app_notes app_sermons
merge_flags=("${flags[@]}" $(pkg-config --cflags Qt6Gui Qt6Widgets))
merge_objects=()
for src in core/json_depth userdb/user_import userdb/user_database userdb/note_records userdb/annotation_records \
           userdb/learning_records userdb/record_time userdb/row_values notes/prayer_store notes/sermons/sermon_store; do
  obj="$build/obj/merge_${src//\//_}.o"
  if [ ! -f "$obj" ] || [ "$top/app/$src.cpp" -nt "$obj" ]; then
    clang++ "${merge_flags[@]/-fsanitize=address,undefined,fuzzer-no-link/-fsanitize=address,fuzzer-no-link}" \
      -c "$top/app/$src.cpp" -o "$obj"
  fi
  merge_objects+=("$obj")
done
mapfile -t app_libs < <(find "$dev/app" -name 'libapp_*.a' | sort)
clang++ "${merge_flags[@]}" -fsanitize=fuzzer "$top/tools/fuzz/fuzz_backup.cpp" "${merge_objects[@]}" \
  -Wl,--start-group "${app_libs[@]}" -Wl,--end-group "${libs[@]}" -o "$build/fuzz_backup"
mkdir -p "$seeds/backup"
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen TARVENE_FUZZ_WRITE_SEED="$seeds/backup/export.json" \
  "$build/fuzz_backup" || { echo "fuzz_backup could not write its seed" >&2; exit 1; }
targets+=(backup)

# The note paste: the bounds before the toolkit's HTML and Markdown readers and
# the plain-text fallback, instrumented; the rest of the notes library and what
# it stands on come from the developer build. The first byte of an input picks
# HTML (even) or Markdown (odd).
cmake --build "$dev" -j "${JOBS:-3}" --target app_notes
paste_src="$top/app/notes/ui/note_editing.cpp"
paste_obj="$build/obj/note_editing.o"
if [ ! -f "$paste_obj" ] || [ "$paste_src" -nt "$paste_obj" ] || [ "$top/app/notes/ui/note_editing.h" -nt "$paste_obj" ]; then
  clang++ "${flags[@]/-fsanitize=address,undefined,fuzzer-no-link/-fsanitize=address,fuzzer-no-link}" \
    $(pkg-config --cflags Qt6Widgets Qt6Gui) -c "$paste_src" -o "$paste_obj"
fi
mapfile -t dev_libs < <(find "$dev/app" -name 'libapp_*.a' | sort)
clang++ "${flags[@]/-fsanitize=address,undefined,fuzzer-no-link/-fsanitize=address,fuzzer-no-link}" \
  $(pkg-config --cflags Qt6Widgets Qt6Gui) -fsanitize=fuzzer "$top/tools/fuzz/fuzz_note_paste.cpp" "$paste_obj" \
  -Wl,--start-group "${dev_libs[@]}" -Wl,--end-group "${libs[@]}" -lQCoro6Core -lQCoro6Network \
  $(pkg-config --libs Qt6HttpServer 2>/dev/null || true) -lfontconfig -o "$build/fuzz_note_paste"
mkdir -p "$seeds/note_paste"
printf '\0%s' '<html><body><h2>Sermon notes</h2><p style="font-size:20pt"><b>Grace</b> and <i>peace</i>, <a href="https://example.org">read more</a> &amp; <u>pray</u></p><ul><li>one<li>two<ol><li>nested</ol></ul><table><tr><td>a<td>b</table><blockquote>quoted</blockquote><img src="data:image/png;base64,iVBORw0KGgo="><!-- note --><script>x()</script></body></html>' \
  >"$seeds/note_paste/page.html"
printf '\0%s' "$(printf '<div>%.0s' $(seq 1 250))deep" >"$seeds/note_paste/deep.html"
printf '\1%s\n' '# Title' '' '**bold** and _italic_, `code`, [link](https://example.org)' '' '- item' '  - nested' '> quote' '' '<div>html</div>' \
  >"$seeds/note_paste/notes.md"
printf '\1%s' "$(printf '*a%.0s' $(seq 1 450))" >"$seeds/note_paste/marks.md"
targets+=(note_paste)

# What other devices, servers, hand edits and module files hand the program,
# each parser instrumented and the rest of the program from the developer
# build: sync files (plain JSON and the sealed TVS1 container), the settings
# file, the module registry installed.json, the secret vault, the catalogue and
# update feed, the learning courses' JSON, voice packs and the module readers.
# Seeds come from the bundled library and the program's own writers.
cmake --build "$dev" -j "${JOBS:-3}" --target app module-library
mapfile -t dev_libs < <(find "$dev/app" -name 'libapp_*.a' | sort)
mapfile -t dev_resources < <(find "$dev/app" -path '*/.rcc/*.o' | sort)
library="$dev/runner/module-library"
asan_flags=("${flags[@]/-fsanitize=address,undefined,fuzzer-no-link/-fsanitize=address,fuzzer-no-link}"
            $(pkg-config --cflags Qt6Gui Qt6Widgets Qt6Network))
# lib_target NAME SOURCE...: fuzz_NAME.cpp with the named sources of app/ instrumented.
lib_target() {
  local name=$1 src obj
  shift
  local objs=()
  for src in "$@"; do
    obj="$build/obj/${name}_${src//\//_}.o"
    if [ ! -f "$obj" ] || [ "$top/app/$src.cpp" -nt "$obj" ]; then
      clang++ "${asan_flags[@]}" -c "$top/app/$src.cpp" -o "$obj"
    fi
    objs+=("$obj")
  done
  clang++ "${asan_flags[@]}" -fsanitize=fuzzer "$top/tools/fuzz/fuzz_$name.cpp" "${objs[@]}" "${dev_resources[@]}" \
    -Wl,--start-group "${dev_libs[@]}" -Wl,--end-group "${libs[@]}" -lQCoro6Core -lQCoro6Network \
    $(pkg-config --libs Qt6HttpServer Qt6Multimedia Qt6WebSockets glib-2.0 2>/dev/null || true) \
    -ldl -lfontconfig -lfreetype -lzstd -lGLX -lOpenGL -o "$build/fuzz_$name"
  mkdir -p "$seeds/$name"
  targets+=("$name")
}
lib_target sync_file sync/sync_file sync/sync_key userdb/user_import core/json_depth
lib_target settings core/settings_store
lib_target installed modules/module_manager modules/module_install
lib_target vault sync/secret_store
lib_target update_feed modules/module_catalogue core/app_update_info
lib_target course learning/ancient_course learning/modern_course learning/course_resources
lib_target voice_pack speech/voice_packs
lib_target module_readers search/topical_index atlas/facts_module study/summary_module study/commentary_module \
  study/article_library original/dictionary_module original/original_modules original/english_word_help \
  original/chinese_word_help reader/data/core_module search/search_version reader/data/bible_version

run_seed() { ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$@" || { echo "$1 could not write its seed" >&2; exit 1; }; }
TARVENE_FUZZ_WRITE_SEED="$seeds/sync_file" TARVENE_FUZZ_DOCUMENT="$seeds/backup/export.json" run_seed "$build/fuzz_sync_file"
TARVENE_FUZZ_WRITE_SEED="$seeds/installed/installed.json" run_seed "$build/fuzz_installed"
TARVENE_FUZZ_WRITE_SEED="$seeds/vault/tarvene_vault.json" run_seed "$build/fuzz_vault"
cp "$library/manifest.json" "$seeds/update_feed/manifest.json"
python3 - "$seeds/update_feed/manifest.json" "$seeds/update_feed/with-app.json" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
m["app"] = {"latest": "9.9.9", "min_supported": "0.1.0", "notes": {"ko": "새 버전", "en": "New"},
            "windows": {"url": "https://example.org/Tarvene-Setup-9.9.9.exe", "sha256": "a" * 64, "size": 1024}}
m["modules"] = m["modules"][:4]
json.dump(m, open(sys.argv[2], "w"), ensure_ascii=False)
PY
printf '%s' '{"uiLang":"ko","modulesUrl":"exe:module-library","syncMode":"folder","syncFolder":"/tmp/sync","fontScale":1.2,"recentVersions":["kjv","web"],"readerPlace":{"book":43,"chapter":3}}' \
  >"$seeds/settings/settings.json"
for f in "$dev"/runner/assets/learning/*.json "$top"/assets/learning/*.json; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in
    ancient_course.json) b='\0' ;; modern_course.json) b='\1' ;; ancient_resources.json) b='\2' ;; *) continue ;;
  esac
  { printf "$b"; head -c 60000 "$f"; } >"$seeds/course/$(basename "$f")"
done
printf '\3%s' '{"lesson":4,"done":[0,1,2,3],"pad":"ἐν ἀρχῇ"}' >"$seeds/course/progress.json"
printf '\4%s' '{"lesson":2,"done":[0,1],"scores":{"0":3}}' >"$seeds/course/modern-progress.json"
python3 - "$seeds" "$library" <<'PY'
import gzip, json, os, shutil, sqlite3, sys
seeds, library = sys.argv[1], sys.argv[2]
# A small voice pack of the multilingual kind: its index, ten styles, a model part.
p = os.path.join(seeds, "voice_pack", "pack.sqlite")
if os.path.exists(p): os.remove(p)
c = sqlite3.connect(p); c.execute("CREATE TABLE files (name TEXT, data BLOB)")
c.execute("INSERT INTO files VALUES (?, ?)", ("unicode_indexer.json", b"[1,2,3,-1,65536]"))
style = b'{"style_ttl":{"dims":[1,2,2],"data":[[[0.1,0.2],[0.3,0.4]]]},"style_dp":{"dims":[1,1,2],"data":[[0.5,0.6]]}}'
for v in ("F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"):
    c.execute("INSERT INTO files VALUES (?, ?)", ("voice_styles/%s.json" % v, style))
c.commit(); c.close()
# Real module files of the bundled library, cut to their first rows so that a
# seed stays small: the reader bytes say which readers take each kind.
readers = {"topics": [0], "facts": [1], "summary": [2], "commentary": [3], "library": [4], "dictionary": [5],
           "lexicon": [7], "wordhelp": [8, 9], "core": [10], "bible": [6, 11, 12]}
manifest = json.load(open(os.path.join(library, "manifest.json")))
for m in manifest["modules"]:
    if m["type"] not in readers: continue
    src = os.path.join(library, m["file"])
    if not os.path.exists(src) and os.path.exists(src + ".gz"): src += ".gz"
    if not os.path.exists(src): continue
    tmp = os.path.join(seeds, "module_readers", "tmp.sqlite")
    with (gzip.open(src) if src.endswith(".gz") else open(src, "rb")) as f, open(tmp, "wb") as out:
        shutil.copyfileobj(f, out)
    c = sqlite3.connect(tmp)
    tables = [r[0] for r in c.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")]
    for t in tables:
        if t == "module_info": continue
        try: c.execute('DELETE FROM "%s" WHERE rowid NOT IN (SELECT rowid FROM "%s" LIMIT 12)' % (t, t))
        except sqlite3.DatabaseError:
            # WITHOUT ROWID tables: their first rows copied aside and back.
            try:
                c.execute('CREATE TEMP TABLE keep AS SELECT * FROM "%s" LIMIT 12' % t)
                c.execute('DELETE FROM "%s"' % t)
                c.execute('INSERT INTO "%s" SELECT * FROM keep' % t)
                c.execute('DROP TABLE keep')
            except sqlite3.DatabaseError: pass  # shadow tables of a full-text index follow their index
    c.commit(); c.execute("VACUUM"); c.close()
    data = open(tmp, "rb").read(); os.remove(tmp)
    if len(data) > 65000: continue  # beyond -max_len the fuzzer would cut it
    for r in readers[m["type"]]:
        open(os.path.join(seeds, "module_readers", "%d-%s" % (r, m["id"])), "wb").write(bytes([r]) + data)
PY

# A target fuzzed from nothing but empty seeds finds little: each needs real ones.
for t in "${targets[@]}"; do
  real=$(find "$seeds/$t" -type f -size +1c | wc -l)
  if [ "$real" -eq 0 ]; then
    echo "no seeds for fuzz_$t in $seeds/$t" >&2
    exit 1
  fi
done

status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  echo "== fuzz_$t for ${seconds}s"
  # A hang is an input that takes over 10 s; a blow-up one that takes over 2 GB
  # (the instrumented build's own overhead included).
  if ! (cd "$findings" && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 QT_QPA_PLATFORM=offscreen \
        "$build/fuzz_$t" "$corpus" "$seeds/$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536 -print_final_stats=1 \
        >"$build/fuzz_$t.log" 2>&1); then
    echo "fuzz_$t found something: $findings ($(tail -n 5 "$build/fuzz_$t.log" | tr '\n' ' '))"
    status=1
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+ *DONE" "$build/fuzz_$t.log" | tail -n 1 || true
  fi
done
exit "$status"

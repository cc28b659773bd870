#!/usr/bin/env bash
# Regenerates the checked-in seed corpora (run once by hand; the fuzz stage
# only reads them). Needs ffmpeg and iconv.
set -euo pipefail
cd "$(dirname "$0")/corpus"

# --- lyrics: the same song in UTF-8 (with and without BOM, LF and CR LF),
# UTF-16 LE and BE with a mark, CP932 and EUC-JP, plus a few odd layouts.
lyrics_utf8=$'[ti:夜明けの歌]\n[ar:山田太郎]\n[al:アルバム]\n[by:作成者]\n[offset:+120]\n[00:01.00]　はじめの行　\n[00:05.50][00:06.00]ふたつのタグ\n\n[01:02.345]ミリ秒の行\n [00:09.00]空白の後のタグ\n[TI:大文字]\n[length:03:20]\n終わり'
printf '%s\n' "$lyrics_utf8" > lyrics/utf8.lrc
printf '\xEF\xBB\xBF%s\n' "$lyrics_utf8" > lyrics/utf8_bom.lrc
printf '%s\n' "$lyrics_utf8" | sed 's/$/\r/' > lyrics/utf8_crlf.lrc
printf '%s\n' "$lyrics_utf8" | iconv -f UTF-8 -t CP932 > lyrics/cp932.lrc
printf '%s\n' "$lyrics_utf8" | iconv -f UTF-8 -t EUC-JP > lyrics/eucjp.lrc
printf '[ti:半角ｶﾅ]\r[00:01.00]ｱｲｳｴｵ\r' | iconv -f UTF-8 -t EUC-JP > lyrics/eucjp_halfwidth_cr.lrc
printf '[ti:x\xF0\x9F\x8E\xB5]\n[ar:\xF0\x9F\x8E\xB5]\n\xE2\x80\xA8[00:01.00]a\xC2\x85b\x0bc\x0cd\x1ce\x1df\x1eg\xE2\x80\xA9' > lyrics/utf8_breaks_astral.lrc
printf '[00:01.00]a\x00b\n\xED\xA0\x80\n[ti:\xFF\xFE]\n' > lyrics/invalid_nul_surrogate.lrc
printf '' > lyrics/empty.lrc
{ printf '\xFF\xFE'; printf '%s\n' "$lyrics_utf8" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } > lyrics/utf16le_bom.lrc
{ printf '\xFE\xFF'; printf '%s\n' "$lyrics_utf8" | iconv -f UTF-8 -t UTF-16BE; } > lyrics/utf16be_bom.lrc
printf '[ti:\x89\xCC] \r\n[ar:\x89\xCC\x8E\xE8\x1c\x89\xCC\x1a\x8E\x8C\x7f\xB1\x1c\xB1\r\n' > lyrics/cp932_control_bytes.lrc
printf '[ti:Title] \n[ar:Artist\n[al:Album]\t\xE3\x80\x80\n[by:]]\n[offset: ]\nx\n' > lyrics/tag_values_hand_edited.lrc

# --- time tags: one line per file
printf '%s' '[00:12.34]歌詞' > time_tags/plain.txt
printf '%s' '[00:01.00][00:02.00]  text  ' > time_tags/run.txt
printf '%s' '[00:01.00] [00:02.00]text' > time_tags/space_between.txt
printf '%s' 'abc[00:01.00]def[00:02.00]' > time_tags/inside.txt
printf '%s' '[[00:12.34]]' > time_tags/double_bracket.txt
printf '%s' '[０１:２３.４５]　全角　' > time_tags/fullwidth.txt
printf '%s' '[١٢:٣٤.٥٦٧]arabic-indic' > time_tags/arabic_indic.txt
printf '[\xF0\x9D\x9F\x8F:\xF0\x9D\x9F\x8E\xF0\x9D\x9F\x8F.\xF0\x9D\x9F\x8E\xF0\x9D\x9F\x8E]x' > time_tags/math_digits.txt
printf '%s' '[99999999999999999999999:59.999]' > time_tags/huge_minutes.txt
printf '%s' '[1:02:03]' > time_tags/colon_fraction.txt
printf '%s' '[00:12.3][00:12.3456][00:1.00][01:23,45][ 01:23.45][-1:59.99][ti:Title]' > time_tags/unreadable.txt
printf '\xFF\xFE[\x000\x000\x00:\x000\x001\x00.\x000\x000\x00]\x00\x00\xD8 \x00' > time_tags/utf16_lone_surrogate.txt
# lines with word tags, '|' split points and text for the word segmentation
printf '%s' '[00:12.00]<00:12.00>夜明けの <00:12.84>歌が <00:13.50>聴こえる<00:14.90>' > time_tags/word_tags.txt
printf '%s' '[00:01.00]<00:01.00>夜明け|の||歌|' > time_tags/word_stamping_marks.txt
printf '%s' '「夜明けの歌が聴こえる」、ああ。' > time_tags/japanese_words.txt
printf '%s' 'I love 東京タワー - Hello, world!  ' > time_tags/spaced_words.txt
printf '%s' '<00:01.00>Hello, <00:02.00>world!<00:03.00>  ' > time_tags/word_end_tag_space.txt
printf '%s' 'intro <1:02:03>a<00:12.345>b<０１:２３.４５>c|d' > time_tags/word_tag_forms.txt
printf '%s' '<<00:01.00>>x<00:0<00:02.00>3.00><00:04.00><00:05.00>' > time_tags/word_tags_nested.txt

# --- audio: 0.1 s tones at 8 kHz in each format the decoders meet
tone() { ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.1" "$@"; }
tone -ac 1 audio/mono16.wav
tone -ac 2 -c:a pcm_f32le audio/stereo_float.wav
tone -ac 1 -c:a pcm_s24le audio/mono24.wav
tone -ac 1 -c:a pcm_u8 audio/mono_u8.wav
tone -ac 1 -c:a pcm_mulaw audio/mono_mulaw.wav
tone -ac 2 audio/stereo.flac
tone -ac 1 -c:a libvorbis audio/mono.ogg
tone -ac 2 -c:a libopus -ar 48000 audio/stereo.opus.ogg
tone -ac 1 -c:a libmp3lame -b:a 32k audio/mono.mp3
tone -ac 2 -c:a libmp3lame -b:a 32k -write_xing 0 -id3v2_version 0 audio/stereo_noxing.mp3
tone -ac 1 -c:a mp2 -ar 16000 -f mp2 audio/mono.mp2.mp3
# --- subtitles: SubRip and WebVTT as players and editors write them, and as hands break them
mkdir -p srt webvtt
printf '1\r\n00:00:12,000 --> 00:00:14,900\r\n夜明けの 歌が\r\n\r\n2\r\n00:00:15,500 --> 00:00:20,000\r\n<i>a < b</i> & {\\an8}c\r\nsecond line\r\n\r\n' > srt/crlf_formatting.srt
printf '\xEF\xBB\xBF00:00:01.5 --> 00:00:02,000\none\n2\n00:03,250 --> 00:04,000 X1:10 X2:20\ntwo\n3\n00:00:05:120 --> 00:00:06\n\n100:00:00,000 --> 100:00:01,000\n[00:05.00]far\n' > srt/forms_without_blank_lines.srt
printf 'stray text\n\n1\n00:00:xx,000 --> 00:00:02,000\nlost\n\n2\n00:00:03,000 --> 00:61:00,000\nlost\nlove --> hate\n\n3\n00:00:04,000 --> 00:00:05,000\n<font color="red">kept</font> <b>bold\n' > srt/broken.srt
printf '1\n00:00:01,000 --> 00:00:02,000\n<00:00:01.500>not a word tag &amp; <1:02:03>\n' | iconv -f UTF-8 -t UTF-16LE | { printf '\xFF\xFE'; cat; } > srt/utf16le_bom.srt
printf 'WEBVTT - title\nKind: captions\n\nSTYLE\n::cue { color: red }\n\nNOTE a comment\n\nintro\n00:00:12.000 --> 00:00:14.900 align:center line:80%%\n夜明けの <00:00:12.840>歌が<00:00:14.500>\n\n00:15.500 --> 00:20.000\n<v Singer>a &lt; b &amp; c</v>\n<c.yellow>x</c> <ruby>夜明け<rt>よあけ</rt></ruby>\n' > webvtt/words_and_blocks.vtt
printf 'WEBVTT\n00:00:01.000 --> 00:00:03.000\n<00:00:01.500>a\n<00:00:02.000>b &nbsp;&#x41;&#66;&bogus; &#10; < c\n\n00:00:00a.000 --> 00:00:01.000\nlost\n\nstray\n' > webvtt/no_blank_after_header.vtt
printf '1\n00:00:01,000 --> 00:00:02,500\na {b} c\\N d \\h e\\\n\n2\n00:00:03,000 --> 00:00:04,000\n\\{x\\} back\\slash\n' > srt/braces_backslashes.srt
printf 'WEBVTT\n\n00:00:01.000 --> 00:00:03.000\n{a} <00:00:01.505>b\\N <00:00:02.000>c\\\n' > webvtt/words_with_braces.vtt
printf '00:00:01.000 --> 00:00:02.000\n[00:09.00]text like a tag {\\b1}x{\\b0}\n\n00:00:02.000 --> 00:00:03.000\n\n' > webvtt/no_header.vtt

# --- long lines near the fuzzers' size limit, of the characters whose
# closing partner a reader looks for: a reading that searches again from each
# of them takes minutes here instead of milliseconds.
many() { head -c "$2" /dev/zero | tr '\0' "$1"; }
{ printf '1\n00:00:01,000 --> 00:00:02,000\n'; many '<' 200000; printf '>\n'; } > srt/many_angles_one_close.srt
{ printf 'WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n'; many '&' 200000; printf '\n'; } > webvtt/many_ampersands.vtt
{ printf '[00:01.00]a'; for _ in $(seq 20000); do printf '<00:0'; done; printf '<00:01.00>'
  for _ in $(seq 20000); do printf '1.00>'; done; printf 'b'; } > time_tags/word_tags_nested_deep.txt
{ printf '[00:01.00]'; for _ in $(seq 20000); do printf '<00:01.00>a'; done; printf '|b'; } > time_tags/many_words_one_mark.txt
{ for i in $(seq 0 9999); do printf '[%02d:%02d.00]<%02d:%02d.00>歌詞の行 %d\n' $((i / 60 % 100)) $((i % 60)) $((i / 60 % 100)) $((i % 60)) "$i"; done; } > lyrics/ten_thousand_lines.lrc

ls -l lyrics time_tags audio srt webvtt

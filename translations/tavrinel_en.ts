<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AudioDecode</name>
    <message>
        <source>音声ファイルの読み込みに失敗しました。内蔵デコーダーでは読めず、FFmpeg も見つかりません。
FFmpeg をインストールして PATH に追加するか、アプリケーションと同じフォルダに ffmpeg を置いてから、アプリケーションを再起動してください。</source>
        <translation>Could not read the audio file. The built-in decoders cannot read it and FFmpeg was not found.
Install FFmpeg and add it to PATH, or put ffmpeg in the same folder as the application, then restart the application.</translation>
    </message>
</context>
<context>
    <name>FfmpegDecode</name>
    <message>
        <source>コマンド「%1」が異常終了しました（%2）。</source>
        <translation>The command &quot;%1&quot; crashed (%2).</translation>
    </message>
    <message>
        <source>コマンド「%1」が終了ステータス %2 で終了しました。</source>
        <translation>The command &quot;%1&quot; ended with exit status %2.</translation>
    </message>
    <message>
        <source>FFmpeg デコードに失敗しました。
CMD: %1
ERR: %2</source>
        <translation>FFmpeg could not decode the file.
CMD: %1
ERR: %2</translation>
    </message>
    <message>
        <source>ffmpeg からPCMが得られませんでした。</source>
        <translation>ffmpeg returned no PCM audio.</translation>
    </message>
    <message>
        <source>ffmpeg の出力（%1 バイト）が 32 ビット浮動小数点数の 4 バイト単位になっていません。</source>
        <translation>The ffmpeg output (%1 bytes) is not a whole number of 4-byte 32-bit floating-point samples.</translation>
    </message>
</context>
<context>
    <name>LyricsFile</name>
    <message>
        <source>歌詞ファイルを読み込めませんでした: %1 (%2)</source>
        <translation>Could not read the lyrics file: %1 (%2)</translation>
    </message>
    <message>
        <source>ファイルが存在しません</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>フォルダーです</source>
        <translation>It is a folder</translation>
    </message>
    <message>
        <source>歌詞ファイルが空です: %1</source>
        <translation>The lyrics file is empty: %1</translation>
    </message>
    <message>
        <source>保存できませんでした: %1 (%2)</source>
        <translation>Could not save: %1 (%2)</translation>
    </message>
    <message>
        <source>同じ名前のフォルダーがあります</source>
        <translation>A folder of the same name exists</translation>
    </message>
    <message>
        <source>フォルダーが存在しません</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>フォルダーではないものがパスに含まれています</source>
        <translation>Part of the path is not a folder</translation>
    </message>
    <message>
        <source>書き込みが許可されていないファイルです</source>
        <translation>Writing to the file is not permitted</translation>
    </message>
</context>
<context>
    <name>OverviewTexts</name>
    <message>
        <source>曲全体の波形: %1 を描画中</source>
        <translation>Whole-song view: drawing %1</translation>
    </message>
    <message>
        <source>波形を描画中...</source>
        <translation>Drawing the waveform...</translation>
    </message>
    <message>
        <source>曲全体の波形: %1</source>
        <translation>Whole-song view: %1</translation>
    </message>
    <message>
        <source>クリックした位置へ再生位置を移します</source>
        <translation>Click to move the playback position there</translation>
    </message>
    <message>
        <source>曲全体の波形: %1 を描画できません</source>
        <translation>Whole-song view: cannot draw %1</translation>
    </message>
    <message>
        <source>描画エラー: %1</source>
        <translation>Drawing error: %1</translation>
    </message>
    <message>
        <source>曲全体の波形: 曲がまだありません</source>
        <translation>Whole-song view: no song yet</translation>
    </message>
    <message>
        <source>「音楽ファイルを開く」か、曲のファイルをここにドロップしてください。</source>
        <translation>Use &quot;Open Music File&quot; or drop a song file here.</translation>
    </message>
</context>
<context>
    <name>RecoveryFile</name>
    <message>
        <source>ファイルに項目「%1」がありません</source>
        <translation>The file has no item &quot;%1&quot;</translation>
    </message>
    <message>
        <source>metadata に項目「%1」がありません</source>
        <translation>The metadata has no item &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ファイルに想定外の項目「%1」があります</source>
        <translation>The file has an unexpected item &quot;%1&quot;</translation>
    </message>
    <message>
        <source>metadata に想定外の項目「%1」があります</source>
        <translation>The metadata has an unexpected item &quot;%1&quot;</translation>
    </message>
    <message>
        <source>項目「%1」が文字列ではありません</source>
        <translation>The item &quot;%1&quot; is not a string</translation>
    </message>
    <message>
        <source>版の番号が読めません</source>
        <translation>The version number cannot be read</translation>
    </message>
    <message>
        <source>空のファイルです</source>
        <translation>The file is empty</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1 バイト）</source>
        <translation>The file is too large (%1 bytes)</translation>
    </message>
    <message>
        <source>JSON として読めません（%1 バイト目: %2）</source>
        <translation>Not readable as JSON (at byte %1: %2)</translation>
    </message>
    <message>
        <source>JSON のオブジェクトではありません</source>
        <translation>Not a JSON object</translation>
    </message>
    <message>
        <source>Tavrinel の復元ファイルではありません</source>
        <translation>Not a Tavrinel recovery file</translation>
    </message>
    <message>
        <source>この版では読めない形式です（版 %1、読めるのは版 %2）</source>
        <translation>This version cannot read the format (version %1; it reads version %2)</translation>
    </message>
    <message>
        <source>保存時刻が読めません</source>
        <translation>The save time cannot be read</translation>
    </message>
    <message>
        <source>音声ファイルのパスが空です</source>
        <translation>The audio file path is empty</translation>
    </message>
    <message>
        <source>項目「metadata」がオブジェクトではありません</source>
        <translation>The item &quot;metadata&quot; is not an object</translation>
    </message>
    <message>
        <source>項目「lines」が配列ではありません</source>
        <translation>The item &quot;lines&quot; is not an array</translation>
    </message>
    <message>
        <source>%1 行目が文字列ではありません</source>
        <translation>Line %1 is not a string</translation>
    </message>
    <message>
        <source>復元用のフォルダーを作れません: %1</source>
        <translation>Cannot create the recovery folder: %1</translation>
    </message>
    <message>
        <source>復元ファイルを書けません: %1 (%2)</source>
        <translation>Cannot write the recovery file: %1 (%2)</translation>
    </message>
    <message>
        <source>開けません (%1)</source>
        <translation>Cannot open (%1)</translation>
    </message>
</context>
<context>
    <name>SongTags</name>
    <message>
        <source>ファイルが存在しません</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>読み込みが許可されていないファイルです</source>
        <translation>Reading the file is not permitted</translation>
    </message>
    <message>
        <source>書き込みが許可されていないファイルです</source>
        <translation>Writing to the file is not permitted</translation>
    </message>
    <message>
        <source>フォルダーに書き込みが許可されていません</source>
        <translation>Writing to the folder is not permitted</translation>
    </message>
    <message>
        <source>この形式 (%1) には歌詞を書き込めません。MP3, FLAC, Ogg Vorbis, Opus, M4A に対応しています</source>
        <translation>Lyrics cannot be written to this format (%1). Supported: MP3, FLAC, Ogg Vorbis, Opus, M4A</translation>
    </message>
    <message>
        <source>拡張子なし</source>
        <translation>no extension</translation>
    </message>
    <message>
        <source>音声ファイルとして読み取れません。壊れているか、中身が拡張子と違います</source>
        <translation>Cannot be read as an audio file. It is damaged, or its content does not match its extension</translation>
    </message>
    <message>
        <source>歌詞が大きすぎてタグに収まりません (%1)</source>
        <translation>The lyrics are too large for the tags (%1)</translation>
    </message>
    <message>
        <source>作業用のコピーを作れませんでした: %1</source>
        <translation>Could not make a working copy: %1</translation>
    </message>
    <message>
        <source>タグを保存できませんでした</source>
        <translation>Could not save the tags</translation>
    </message>
    <message>
        <source>書き込んだタグを読み直すと内容が一致しませんでした (%1)</source>
        <translation>The tags read back do not match what was written (%1)</translation>
    </message>
    <message>
        <source>元のファイルを置き換えられませんでした: %1</source>
        <translation>Could not replace the original file: %1</translation>
    </message>
    <message>
        <source>歌詞をタグに書き込めませんでした</source>
        <translation>Could not write the lyrics to the tags</translation>
    </message>
    <message>
        <source>タグの歌詞を読み込めませんでした</source>
        <translation>Could not read the lyrics from the tags</translation>
    </message>
    <message>
        <source>書き込み中に別のプログラムが変更しました</source>
        <translation>Another program changed the file while it was being written</translation>
    </message>
</context>
<context>
    <name>StampCalibration</name>
    <message>
        <source>遅延 (中央値): %1 ms / ばらつき (中央絶対偏差): %2 ms</source>
        <translation>Delay (median): %1 ms / spread (median absolute deviation): %2 ms</translation>
    </message>
    <message>
        <source>測定値が範囲外のため %1 ms にしました</source>
        <translation>The measurement was out of range, so it was set to %1 ms</translation>
    </message>
    <message numerus="yes">
        <source>クリックに合った Enter が %n 回しかありません。%1 回以上必要です。保存できません。</source>
        <translation>
            <numerusform>Only %n Enter press matched a click. At least %1 are needed. Cannot save.</numerusform>
            <numerusform>Only %n Enter presses matched a click. At least %1 are needed. Cannot save.</numerusform>
        </translation>
    </message>
    <message>
        <source>クリックから離れた Enter %1 回と、同じクリックへの 2 回目以降の Enter %2 回は数えていません</source>
        <translation>Not counted: Enter presses away from any click: %1; second and later presses for one click: %2</translation>
    </message>
</context>
<context>
    <name>StampSnap</name>
    <message>
        <source>%1%2 ms: 声の立ち上がりに合わせました</source>
        <translation>%1%2 ms: snapped to the voice onset</translation>
    </message>
</context>
<context>
    <name>SubtitleExport</name>
    <message>
        <source>SubRip (*.srt)</source>
        <translation>SubRip (*.srt)</translation>
    </message>
    <message>
        <source>WebVTT (*.vtt)</source>
        <translation>WebVTT (*.vtt)</translation>
    </message>
    <message>
        <source>ASS カラオケ (*.ass)</source>
        <translation>ASS karaoke (*.ass)</translation>
    </message>
    <message>
        <source>TTML (*.ttml)</source>
        <translation>TTML (*.ttml)</translation>
    </message>
</context>
<context>
    <name>SubtitleImport</name>
    <message>
        <source>歌詞ファイルを読み込めませんでした: %1 (%2 の字幕として読める箇所がありません)</source>
        <translation>Could not read the lyrics file: %1 (nothing in it reads as %2 subtitles)</translation>
    </message>
    <message>
        <source>%1 ほか</source>
        <translation>%1 and more</translation>
    </message>
    <message numerus="yes">
        <source>読み取れない字幕を %n 個飛ばしました（%1 行目）</source>
        <translation>
            <numerusform>Skipped %n unreadable subtitle (line %1)</numerusform>
            <numerusform>Skipped %n unreadable subtitles (lines %1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TimingCheck</name>
    <message numerus="yes">
        <source>タイムスタンプのない行 %n 行 (最初: %1 行目)</source>
        <translation>
            <numerusform>%n line without a stamp (first: line %1)</numerusform>
            <numerusform>%n lines without a stamp (first: line %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>前の行より早いタイムスタンプ %n 行 (最初: %1 行目)</source>
        <translation>
            <numerusform>%n stamp earlier than the line before (first: line %1)</numerusform>
            <numerusform>%n stamps earlier than the line before (first: line %1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WaveformRender</name>
    <message>
        <source>色の指定「%1」を色として解釈できません。</source>
        <translation>Cannot read &quot;%1&quot; as a colour.</translation>
    </message>
    <message>
        <source>音声にサンプルがひとつもないため、波形を描画できません。</source>
        <translation>The audio has no samples, so the waveform cannot be drawn.</translation>
    </message>
    <message>
        <source>波形画像を書き込めません: %1
%2</source>
        <translation>Cannot write the waveform image: %1
%2</translation>
    </message>
</context>
<context>
    <name>tavrinel::CalibrationDialog</name>
    <message>
        <source>スタンプ遅延の測定</source>
        <translation>Measure Stamp Delay</translation>
    </message>
    <message>
        <source>「開始」を押すとクリック音が約 %1 秒ごとに %2 回鳴ります。
クリックが聞こえたら、そのたびに Enter を押してください (%3 回以上)。</source>
        <translation>Press &quot;Start&quot; to hear a click about every %1 seconds, %2 times.
Press Enter each time you hear a click (at least %3 times).</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>やり直す</source>
        <translation>Restart</translation>
    </message>
</context>
<context>
    <name>tavrinel::LyricsDocument</name>
    <message>
        <source>タイムスタンプ</source>
        <translation>stamp</translation>
    </message>
    <message>
        <source>間奏タイムスタンプ</source>
        <translation>interlude stamp</translation>
    </message>
    <message>
        <source>タイムスタンプの移動</source>
        <translation>stamp move</translation>
    </message>
    <message>
        <source>ワードの終わりのタイムスタンプ</source>
        <translation>word end stamp</translation>
    </message>
    <message>
        <source>ワードのタイムスタンプ</source>
        <translation>word stamp</translation>
    </message>
    <message>
        <source>ワードのタイムスタンプの微調整</source>
        <translation>word stamp nudge</translation>
    </message>
    <message>
        <source>タイムスタンプの微調整</source>
        <translation>stamp nudge</translation>
    </message>
    <message>
        <source>ワードの分割</source>
        <translation>word split</translation>
    </message>
    <message>
        <source>ワードの結合</source>
        <translation>word join</translation>
    </message>
    <message>
        <source>ワードのタイムスタンプの移動</source>
        <translation>word stamp move</translation>
    </message>
    <message>
        <source>タイムスタンプの一括移動</source>
        <translation>stamp shift</translation>
    </message>
    <message>
        <source>オフセットの反映</source>
        <translation>offset applied to the stamps</translation>
    </message>
</context>
<context>
    <name>tavrinel::MainWindow</name>
    <message>
        <source>行の編集</source>
        <comment>undo step</comment>
        <translation>line edit</translation>
    </message>
    <message>
        <source>行の挿入</source>
        <comment>undo step</comment>
        <translation>line insert</translation>
    </message>
    <message>
        <source>新規行を挿入しました</source>
        <translation>Inserted a new line</translation>
    </message>
    <message>
        <source>行の削除</source>
        <comment>undo step</comment>
        <translation>line delete</translation>
    </message>
    <message>
        <source>行を削除しました (%1+Zで戻せます)</source>
        <translation>Deleted the line (%1+Z to undo)</translation>
    </message>
    <message>
        <source>削除する行がありません</source>
        <translation>No lines to delete</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>歌詞行をすべて削除してよろしいですか？</source>
        <translation>Delete all lyric lines?</translation>
    </message>
    <message>
        <source>全行の削除</source>
        <comment>undo step</comment>
        <translation>delete all lines</translation>
    </message>
    <message>
        <source>すべての歌詞行を削除しました</source>
        <translation>Deleted all lyric lines</translation>
    </message>
    <message>
        <source>元に戻す操作はありません</source>
        <translation>Nothing to undo</translation>
    </message>
    <message>
        <source>やり直す操作はありません</source>
        <translation>Nothing to redo</translation>
    </message>
    <message>
        <source>元に戻しました: %1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>やり直しました: %1</source>
        <translation>Redone: %1</translation>
    </message>
    <message>
        <source>クリップボードにテキストがありません</source>
        <translation>No text on the clipboard</translation>
    </message>
    <message>
        <source>上書き確認</source>
        <translation>Confirm Overwrite</translation>
    </message>
    <message>
        <source>既に歌詞データがあります。クリップボードの内容で上書きしますか？</source>
        <translation>There are lyrics already. Replace them with the text on the clipboard?</translation>
    </message>
    <message>
        <source>取り込みをキャンセルしました</source>
        <translation>Import cancelled</translation>
    </message>
    <message>
        <source>クリップボード取込</source>
        <comment>undo step</comment>
        <translation>clipboard import</translation>
    </message>
    <message>
        <source>クリップボードから歌詞を取り込みました</source>
        <translation>Imported the lyrics from the clipboard</translation>
    </message>
    <message>
        <source>変換する歌詞がありません</source>
        <translation>No lyrics to convert</translation>
    </message>
    <message>
        <source>スペース変換</source>
        <comment>undo step</comment>
        <translation>space conversion</translation>
    </message>
    <message>
        <source>全角スペースを半角に変換しました</source>
        <translation>Converted full-width spaces to half-width</translation>
    </message>
    <message>
        <source>半角スペースを全角に変換しました</source>
        <translation>Converted half-width spaces to full-width</translation>
    </message>
    <message>
        <source>他の形式で書き出し</source>
        <translation>Export to Another Format</translation>
    </message>
    <message>
        <source>書き出しをキャンセルしました</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>%1 は既に存在します。
上書きしてよろしいですか？</source>
        <translation>%1 already exists.
Overwrite it?</translation>
    </message>
    <message>
        <source>先に音声ファイルを開いてください</source>
        <translation>Open an audio file first</translation>
    </message>
    <message>
        <source>オフセットはミリ秒の整数で入力してください (例: 500): 「%1」</source>
        <translation>Enter the offset as whole milliseconds (e.g. 500): &quot;%1&quot;</translation>
    </message>
    <message>
        <source>書き出す歌詞がありません</source>
        <translation>No lyrics to export</translation>
    </message>
    <message>
        <source>書き出しました: %1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>曲に書き込む歌詞がありません</source>
        <translation>No lyrics to write into the song</translation>
    </message>
    <message>
        <source>曲に歌詞を埋め込む</source>
        <translation>Embed Lyrics in Song</translation>
    </message>
    <message>
        <source>「%1」に歌詞を書き込みます。よろしいですか？</source>
        <translation>Write the lyrics into &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>曲への書き込みをキャンセルしました</source>
        <translation>Writing into the song cancelled</translation>
    </message>
    <message>
        <source>曲に歌詞を書き込みました: %1</source>
        <translation>Wrote the lyrics into the song: %1</translation>
    </message>
    <message>
        <source>曲のタグから歌詞を読み込む</source>
        <comment>undo step</comment>
        <translation>lyrics from the song&apos;s tags</translation>
    </message>
    <message>
        <source>曲のタグから歌詞を読み込みました: %1</source>
        <translation>Read the lyrics from the song&apos;s tags: %1</translation>
    </message>
    <message>
        <source>歌詞ファイルを選択</source>
        <translation>Choose Lyrics File</translation>
    </message>
    <message>
        <source>Lyrics (*.lrc *.txt *.srt *.vtt);;LRC / Text (*.lrc *.txt);;Subtitles (*.srt *.vtt);;All files (*.*)</source>
        <translation>Lyrics (*.lrc *.txt *.srt *.vtt);;LRC / Text (*.lrc *.txt);;Subtitles (*.srt *.vtt);;All files (*.*)</translation>
    </message>
    <message>
        <source>字幕ファイルを開く</source>
        <comment>undo step</comment>
        <translation>open subtitle file</translation>
    </message>
    <message>
        <source>歌詞ファイルを開く</source>
        <comment>undo step</comment>
        <translation>open lyrics file</translation>
    </message>
    <message numerus="yes">
        <source>字幕 %1 を %n 行の歌詞として読み込みました</source>
        <translation>
            <numerusform>Read the subtitles %1 as %n line of lyrics</numerusform>
            <numerusform>Read the subtitles %1 as %n lines of lyrics</numerusform>
        </translation>
    </message>
    <message>
        <source>メタ情報の編集</source>
        <comment>undo step</comment>
        <translation>metadata edit</translation>
    </message>
    <message>
        <source>保存をキャンセルしました</source>
        <translation>Save cancelled</translation>
    </message>
    <message>
        <source>LRCファイルを保存</source>
        <translation>Save LRC File</translation>
    </message>
    <message>
        <source>Lyrics (*.lrc);;All files (*.*)</source>
        <translation>Lyrics (*.lrc);;All files (*.*)</translation>
    </message>
    <message>
        <source>保存しました: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>テキストファイルを保存</source>
        <translation>Save Text File</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All files (*.*)</source>
        <translation>Text Files (*.txt);;All files (*.*)</translation>
    </message>
    <message>
        <source>コピーする歌詞がありません</source>
        <translation>No lyrics to copy</translation>
    </message>
    <message>
        <source>歌詞データをクリップボードにコピーしました</source>
        <translation>Copied the lyrics to the clipboard</translation>
    </message>
    <message>
        <source>前回の復元ファイルが壊れていて読めません（%1）。%2</source>
        <translation>The recovery file from last time is damaged and cannot be read (%1). %2</translation>
    </message>
    <message>
        <source>%1 に移しました</source>
        <translation>It was moved to %1</translation>
    </message>
    <message>
        <source>%1 に残しています</source>
        <translation>It is left at %1</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message numerus="yes">
        <source>前回、保存されないまま終了した歌詞があります。
自動保存: %1（%n 行、曲: %3）

復元しますか？「いいえ」を選んでもファイルは消さずに残します。</source>
        <translation>
            <numerusform>Lyrics were left unsaved when the program last ended.
Autosaved: %1 (%n line, song: %3)

Recover them? Choosing &quot;No&quot; keeps the file.</numerusform>
            <numerusform>Lyrics were left unsaved when the program last ended.
Autosaved: %1 (%n lines, song: %3)

Recover them? Choosing &quot;No&quot; keeps the file.</numerusform>
        </translation>
    </message>
    <message>
        <source>歌詞の復元</source>
        <translation>Recover Lyrics</translation>
    </message>
    <message>
        <source>復元しなかった歌詞を %1 に残しました</source>
        <translation>The lyrics not recovered were kept at %1</translation>
    </message>
    <message>
        <source>復元しなかった歌詞は %1 に残っています</source>
        <translation>The lyrics not recovered remain at %1</translation>
    </message>
    <message>
        <source>歌詞の復元</source>
        <comment>undo step</comment>
        <translation>lyrics recovery</translation>
    </message>
    <message numerus="yes">
        <source>歌詞を復元しました（%n 行）。保存するまで未保存の扱いです</source>
        <translation>
            <numerusform>Recovered the lyrics (%n line). They count as unsaved until saved</numerusform>
            <numerusform>Recovered the lyrics (%n lines). They count as unsaved until saved</numerusform>
        </translation>
    </message>
    <message>
        <source>。曲 %1 が見つからないため開いていません</source>
        <translation>. The song %1 was not found, so it was not opened</translation>
    </message>
    <message>
        <source>Enter が足りないため、スタンプ遅延は変更していません</source>
        <translation>Too few Enter presses: the stamp delay is unchanged</translation>
    </message>
    <message>
        <source>スタンプ遅延を %1 ms にしました</source>
        <translation>Stamp delay set to %1 ms</translation>
    </message>
    <message>
        <source>最後の行は歌い終わっています: 次に始まる行がありません</source>
        <translation>The last line has been sung: no line starts next</translation>
    </message>
    <message>
        <source>%1 行目: %2 → %3</source>
        <translation>Line %1: %2 → %3</translation>
    </message>
    <message>
        <source>自動追従を ON にしました</source>
        <translation>Follow turned ON</translation>
    </message>
    <message>
        <source>自動追従を OFF にしました</source>
        <translation>Follow turned OFF</translation>
    </message>
    <message numerus="yes">
        <source>、%n 個のタイムスタンプを 00:00.00 に留めました</source>
        <translation>
            <numerusform>, %n stamp held at 00:00.00</numerusform>
            <numerusform>, %n stamps held at 00:00.00</numerusform>
        </translation>
    </message>
    <message>
        <source>行が選択されていません</source>
        <translation>No line is selected</translation>
    </message>
    <message>
        <source>ワード %1 のタイムスタンプ: %2 (%3)</source>
        <translation>Word %1 stamp: %2 (%3)</translation>
    </message>
    <message>
        <source>ワード %1 はこれ以上動かせません (タイムスタンプがないか、隣のワードの時刻です)</source>
        <translation>Word %1 cannot move further (it has no stamp, or it is at the next word&apos;s time)</translation>
    </message>
    <message>
        <source>選択行にワードのタイムスタンプがありません</source>
        <translation>The selected line has no word stamps</translation>
    </message>
    <message>
        <source>選択行の行頭にタイムスタンプがありません</source>
        <translation>The selected line has no stamp at its start</translation>
    </message>
    <message>
        <source>ワードのタイムスタンプ</source>
        <translation>Word stamp</translation>
    </message>
    <message>
        <source>タイムスタンプ</source>
        <translation>Stamp</translation>
    </message>
    <message>
        <source>ずらす歌詞がありません</source>
        <translation>No lyrics to shift</translation>
    </message>
    <message>
        <source>ずらす量はミリ秒の整数で入力してください (例: -250): 「%1」</source>
        <translation>Enter the shift as whole milliseconds (e.g. -250): &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ずらす量が 0 のため変更はありません</source>
        <translation>The shift is 0: nothing changed</translation>
    </message>
    <message>
        <source>ずらすタイムスタンプがありません</source>
        <translation>No stamps to shift</translation>
    </message>
    <message numerus="yes">
        <source>%n 行のタイムスタンプを %2 ずらしました%3</source>
        <translation>
            <numerusform>Shifted the stamps of %n line by %2%3</numerusform>
            <numerusform>Shifted the stamps of %n lines by %2%3</numerusform>
        </translation>
    </message>
    <message>
        <source>オフセットが入力されていません</source>
        <translation>No offset entered</translation>
    </message>
    <message>
        <source>オフセット</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>オフセットを反映する歌詞がありません</source>
        <translation>No lyrics to apply the offset to</translation>
    </message>
    <message numerus="yes">
        <source>オフセット %1 を %n 行のタイムスタンプに反映しました%3</source>
        <translation>
            <numerusform>Applied the offset %1 to the stamps of %n line%3</numerusform>
            <numerusform>Applied the offset %1 to the stamps of %n lines%3</numerusform>
        </translation>
    </message>
    <message>
        <source>選択行にタイムスタンプがありません</source>
        <translation>The selected line has no stamp</translation>
    </message>
    <message>
        <source>%1 行目を %2 から再生します</source>
        <translation>Playing line %1 from %2</translation>
    </message>
    <message>
        <source> (確認: %1)</source>
        <translation> (check: %1)</translation>
    </message>
    <message>
        <source>確認する歌詞がありません</source>
        <translation>No lyrics to check</translation>
    </message>
    <message>
        <source>タイミングの問題は見つかりませんでした</source>
        <translation>No timing problems found</translation>
    </message>
    <message>
        <source>%1 行目: タイムスタンプがありません</source>
        <translation>Line %1: no stamp</translation>
    </message>
    <message>
        <source>%1 行目: 前の行より早いタイムスタンプです</source>
        <translation>Line %1: stamp earlier than the line before</translation>
    </message>
    <message>
        <source>ワード単位のタイムスタンプを ON にしました</source>
        <translation>Word stamps turned ON</translation>
    </message>
    <message>
        <source>ワード単位のタイムスタンプを OFF にしました</source>
        <translation>Word stamps turned OFF</translation>
    </message>
    <message>
        <source>ワード %1 / %2</source>
        <translation>Words %1 / %2</translation>
    </message>
    <message>
        <source>選択行にワードがありません</source>
        <translation>The selected line has no words</translation>
    </message>
    <message>
        <source>ワード %1 / %2 を選択</source>
        <translation>Selected word %1 of %2</translation>
    </message>
    <message>
        <source>編集欄の変更を先に反映してください</source>
        <translation>Apply the changes in the edit field first</translation>
    </message>
    <message>
        <source>ここでは分けられません: ワードの文字の間にカーソルを置いてください</source>
        <translation>Cannot split here: put the cursor between the letters of a word</translation>
    </message>
    <message numerus="yes">
        <source>ワードを分けました (ワード %n 個)</source>
        <translation>
            <numerusform>Split the word (%n word)</numerusform>
            <numerusform>Split the word (%n words)</numerusform>
        </translation>
    </message>
    <message>
        <source>結合する次のワードがありません</source>
        <translation>No next word to join</translation>
    </message>
    <message numerus="yes">
        <source>ワードを次のワードと結合しました (ワード %n 個)</source>
        <translation>
            <numerusform>Joined the word with the next one (%n word)</numerusform>
            <numerusform>Joined the word with the next one (%n words)</numerusform>
        </translation>
    </message>
    <message>
        <source>【ワード: ON】</source>
        <translation>[Words: ON]</translation>
    </message>
    <message>
        <source>【ワード: OFF】</source>
        <translation>[Words: OFF]</translation>
    </message>
    <message>
        <source>ワード %1 / %2: %3</source>
        <translation>Word %1 / %2: %3</translation>
    </message>
    <message>
        <source>音楽ファイルを開くと波形が表示されます</source>
        <translation>Open a music file to see its waveform</translation>
    </message>
    <message>
        <source>波形を作成中…</source>
        <translation>Drawing the waveform…</translation>
    </message>
    <message>
        <source>スペクトログラムを表示しました</source>
        <translation>Spectrogram shown</translation>
    </message>
    <message>
        <source>スペクトログラムを隠しました</source>
        <translation>Spectrogram hidden</translation>
    </message>
    <message>
        <source>描画エラー: %1</source>
        <translation>Drawing error: %1</translation>
    </message>
    <message>
        <source>ワード %1 のタイムスタンプ: %2</source>
        <translation>Word %1 stamp: %2</translation>
    </message>
    <message>
        <source>行頭にタイムスタンプがありません</source>
        <translation>The line has no stamp at its start</translation>
    </message>
    <message>
        <source>タイムスタンプ: %1</source>
        <translation>Stamp: %1</translation>
    </message>
    <message>
        <source>波形を描画中...</source>
        <translation>Drawing the waveform...</translation>
    </message>
    <message>
        <source>波形の読み込みが完了しました</source>
        <translation>Waveform loaded</translation>
    </message>
    <message>
        <source>音声ファイル: (未読み込み)</source>
        <translation>Audio file: (none)</translation>
    </message>
    <message>
        <source>音声ファイルを読めません: %1（%2）</source>
        <translation>Cannot read the audio file: %1 (%2)</translation>
    </message>
    <message>
        <source>クリック音を作成できませんでした: %1</source>
        <translation>Could not create the click sound: %1</translation>
    </message>
</context>
<context>
    <name>tavrinel::RecoveryAutosave</name>
    <message>
        <source>自動保存のロックファイルを作れません: %1</source>
        <translation>Cannot create the autosave lock file: %1</translation>
    </message>
</context>
<context>
    <name>tavrinel::WaveformWorker</name>
    <message>
        <source>波形の描画中に不明なエラーが発生しました。</source>
        <translation>An unknown error occurred while drawing the waveform.</translation>
    </message>
</context>
</TS>

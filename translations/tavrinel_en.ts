<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CommandTable</name>
    <message>
        <source>タイムスタンプ付与</source>
        <translation>Stamp the line</translation>
    </message>
    <message>
        <source>タイムスタンプ (Enter)</source>
        <translation>Stamp (Enter)</translation>
    </message>
    <message>
        <source>選択行に再生位置のタイムタグを付け、次の行へ進みます</source>
        <translation>Stamps the selected line with the play position and moves to the next line</translation>
    </message>
    <message>
        <source>間奏スタンプ</source>
        <translation>Interlude stamp</translation>
    </message>
    <message>
        <source>間奏タイムスタンプ (Shift+Enter)</source>
        <translation>Interlude (Shift+Enter)</translation>
    </message>
    <message>
        <source>間奏の空行にタイムタグを付けます</source>
        <translation>Stamps an empty interlude line</translation>
    </message>
    <message>
        <source>選択行移動</source>
        <translation>Select the previous/next line</translation>
    </message>
    <message>
        <source>5秒巻戻/早送り</source>
        <translation>Back/forward 5 seconds</translation>
    </message>
    <message>
        <source>再生/停止</source>
        <translation>Play/pause</translation>
    </message>
    <message>
        <source>再生/一時停止(Space)</source>
        <translation>Play/Pause (Space)</translation>
    </message>
    <message>
        <source>曲を再生または一時停止します</source>
        <translation>Plays or pauses the song</translation>
    </message>
    <message>
        <source>歌詞の自動追従 ON/OFF</source>
        <translation>Follow the song ON/OFF</translation>
    </message>
    <message>
        <source>新規行挿入</source>
        <translation>Insert a new line</translation>
    </message>
    <message>
        <source>選択行の前に新規行挿入</source>
        <translation>Insert Line Above</translation>
    </message>
    <message>
        <source>選択行の前に空の行を挿入します</source>
        <translation>Inserts an empty line above the selected line</translation>
    </message>
    <message>
        <source>選択行削除</source>
        <translation>Delete the selected line</translation>
    </message>
    <message>
        <source>選択行を削除 (BackSpace)</source>
        <translation>Delete Line (Backspace)</translation>
    </message>
    <message>
        <source>選択行を削除します</source>
        <translation>Deletes the selected line</translation>
    </message>
    <message>
        <source>直前の変更を元に戻す</source>
        <translation>Undo the last change</translation>
    </message>
    <message>
        <source>元に戻した変更をやり直す</source>
        <translation>Redo the undone change</translation>
    </message>
    <message>
        <source>選択行のタイムスタンプ（選択したワードがあればそのワード）を 0.01 秒早く/遅く</source>
        <translation>Move the selected line&apos;s stamp (or the selected word&apos;s) 0.01 s earlier/later</translation>
    </message>
    <message>
        <source>選択行のタイムスタンプを 0.1 秒早く/遅く</source>
        <translation>Move the selected line&apos;s stamp 0.1 s earlier/later</translation>
    </message>
    <message>
        <source>選択行を少し前から再生</source>
        <translation>Replay the selected line from a little before</translation>
    </message>
    <message>
        <source>タイミングを確認する次の行を選択</source>
        <translation>Select the next line whose timing needs a check</translation>
    </message>
    <message>
        <source>ワード単位のタイムスタンプ ON/OFF（ON の間、選択行の区切り予定を薄い | で表示、Enter は次のワード、Shift+Enter は行を終える、%1+←/→ は最後のワードを調整）</source>
        <translation>Word stamps ON/OFF (while ON, the selected line shows its planned word breaks as faint |; Enter stamps the next word, Shift+Enter ends the line, %1+←/→ adjusts the last word)</translation>
    </message>
    <message>
        <source>選択行の前/次のワードを選択（枠で表示、%1+←/→ でそのワードを調整）</source>
        <translation>Select the previous/next word of the selected line (framed; %1+←/→ adjusts that word)</translation>
    </message>
    <message>
        <source>編集欄: カーソルの位置でワードを分ける</source>
        <translation>Edit field: split the word at the cursor</translation>
    </message>
    <message>
        <source>編集欄: カーソルのワードを次のワードと結合（前のワードの時刻が残る）</source>
        <translation>Edit field: join the word at the cursor with the next word (the first word&apos;s time stays)</translation>
    </message>
    <message>
        <source>詳細波形の拡大/縮小</source>
        <translation>Zoom the detail view in/out</translation>
    </message>
    <message>
        <source>クリック: その位置へ移動 / 印をドラッグ: タイムスタンプを移動 / 印をダブルクリック: その行を選択 / %1+ホイール: 拡大・縮小</source>
        <translation>Click: go there / Drag a mark: move the stamp / Double-click a mark: select its line / %1+wheel: zoom</translation>
    </message>
    <message>
        <source>詳細波形のスペクトログラムを表示/非表示</source>
        <translation>Show/hide the spectrogram in the detail view</translation>
    </message>
    <message>
        <source>音楽ファイルを開く</source>
        <translation>Open Song</translation>
    </message>
    <message>
        <source>曲を開きます (%2)。ファイルをウィンドウにドロップしても開けます</source>
        <translation>Opens a song (%2). You can also drop the file on the window</translation>
    </message>
    <message>
        <source>歌詞ファイルを開く</source>
        <translation>Open Lyrics</translation>
    </message>
    <message>
        <source>歌詞ファイル (.lrc, .txt) を開きます。ファイルをウィンドウにドロップしても開けます</source>
        <translation>Opens a lyrics file (.lrc, .txt). You can also drop the file on the window</translation>
    </message>
    <message>
        <source>クリップボード取込</source>
        <translation>Paste Lyrics</translation>
    </message>
    <message>
        <source>クリップボードの文字を歌詞として取り込みます</source>
        <translation>Takes the text on the clipboard as the lyrics</translation>
    </message>
    <message>
        <source>歌詞を全て削除</source>
        <translation>Clear Lyrics</translation>
    </message>
    <message>
        <source>歌詞をすべて削除します</source>
        <translation>Deletes all the lyrics</translation>
    </message>
    <message>
        <source>lrcファイルを書き出し</source>
        <translation>Save LRC</translation>
    </message>
    <message>
        <source>タイムタグ付きの歌詞を曲と同じ名前の .lrc に書き出します</source>
        <translation>Writes the stamped lyrics to an .lrc with the name of the song</translation>
    </message>
    <message>
        <source>歌詞をクリップボードにコピー</source>
        <translation>Copy LRC</translation>
    </message>
    <message>
        <source>タイムタグ付きの歌詞をクリップボードにコピーします</source>
        <translation>Copies the stamped lyrics to the clipboard</translation>
    </message>
    <message>
        <source>その他機能</source>
        <translation>More</translation>
    </message>
    <message>
        <source>空白の変換、自動追従の切り替え、テキスト書き出し、タイムスタンプの修正、スタンプ遅延の測定</source>
        <translation>Space conversion, follow on/off, text export, stamp correction, delay measurement</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>文字の大きさ、波形の色、改行コードなどの設定</source>
        <translation>Font size, waveform colours, line breaks and more</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>キー操作の一覧とバージョン</source>
        <translation>The keys and the version</translation>
    </message>
    <message>
        <source>反映</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>編集欄の文字を選択行に反映します</source>
        <translation>Puts the edit field&apos;s text into the selected line</translation>
    </message>
    <message>
        <source>再生速度を 0.25 倍下げます</source>
        <translation>Lowers the playback speed by 0.25x</translation>
    </message>
    <message>
        <source>再生速度を 1.0 倍に戻します</source>
        <translation>Sets the playback speed back to 1.0x</translation>
    </message>
    <message>
        <source>再生速度を 0.25 倍上げます</source>
        <translation>Raises the playback speed by 0.25x</translation>
    </message>
    <message>
        <source>詳細波形: クリックでその位置へ移動、印をドラッグでタイムスタンプを移動（声の立ち上がりから 80 ms 以内ならそこへ、Shift を押しながらなら合わせない）、印をダブルクリックでその行を選択、%1+ホイールで拡大/縮小</source>
        <translation>Detail view: click to go there, drag a mark to move the stamp (to a voice onset within 80 ms; hold Shift to not snap), double-click a mark to select its line, %1+wheel to zoom in/out</translation>
    </message>
    <message>
        <source>全体の波形・再生位置バー: クリックでその位置へ移動</source>
        <translation>Whole-song view and position bar: click to go there</translation>
    </message>
    <message>
        <source>歌詞の行をダブルクリック: その行のタイムスタンプの位置へ移動</source>
        <translation>Double-click a lyrics line: go to the line&apos;s stamp</translation>
    </message>
    <message>
        <source>【保存処理について】</source>
        <translation>[Saving]</translation>
    </message>
    <message>
        <source>&#x3000;保存ボタンを押すと、作成した歌詞が現在再生している音声ファイルと同ディレクトリに「音楽ファイル名.lrc」として保存されます。</source>
        <translation>  Save writes the lyrics as &quot;song name.lrc&quot; into the folder of the song being played.</translation>
    </message>
    <message>
        <source>&#x3000;任意の場所に保存したい場合は、設定ダイアログで「保存時に場所を選択する」にチェックを入れてください。</source>
        <translation>  To save anywhere else, tick &quot;Choose where to save&quot; in the settings.</translation>
    </message>
    <message>
        <source>【操作説明】</source>
        <translation>[Keys and mouse]</translation>
    </message>
    <message>
        <source>バージョン: %1</source>
        <translation>Version: %1</translation>
    </message>
</context>
<context>
    <name>DesktopStart</name>
    <message>
        <source>使い方は tavrinel --help を見てください
</source>
        <translation>See tavrinel --help for the usage
</translation>
    </message>
</context>
<context>
    <name>OpenArguments</name>
    <message>
        <source>フォルダは開けません: %1</source>
        <translation>Cannot open a folder: %1</translation>
    </message>
    <message>
        <source>ファイルが見つかりません: %1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>通常のファイルではありません: %1</source>
        <translation>Not a regular file: %1</translation>
    </message>
    <message>
        <source>ファイルを読めません: %1</source>
        <translation>Cannot read the file: %1</translation>
    </message>
    <message>
        <source>開けるファイルがありません</source>
        <translation>No file to open</translation>
    </message>
    <message>
        <source>曲は一度に一つだけ開けます: %1, %2</source>
        <translation>Only one song can be opened at a time: %1, %2</translation>
    </message>
    <message>
        <source>歌詞ファイルは一度に一つだけ開けます: %1, %2</source>
        <translation>Only one lyrics file can be opened at a time: %1, %2</translation>
    </message>
    <message>
        <source>ローカルのファイルではありません: %1</source>
        <translation>Not a local file: %1</translation>
    </message>
    <message>
        <source>曲を再生しながら歌詞にタイムタグを付け、LRC ファイルを書き出します。
曲と歌詞ファイルは順不同で指定できます。</source>
        <translation>Stamps lyrics with time tags while the song plays and writes LRC files.
The song and the lyrics file may be given in any order.</translation>
    </message>
    <message>
        <source>開く曲 (%1)</source>
        <translation>The song to open (%1)</translation>
    </message>
    <message>
        <source>開く歌詞ファイル (.lrc, .txt など)</source>
        <translation>The lyrics file to open (.lrc, .txt, ...)</translation>
    </message>
    <message>
        <source>開けるのは曲と歌詞ファイルの二つまでです</source>
        <translation>At most two files can be opened: a song and a lyrics file</translation>
    </message>
</context>
<context>
    <name>UserDialogs</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>破棄</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>tavrinel::ExtraFunctionsDialog</name>
    <message>
        <source>その他機能</source>
        <translation>More</translation>
    </message>
    <message>
        <source>全半スペース変換</source>
        <translation>Convert Full-width Spaces</translation>
    </message>
    <message>
        <source>自動追従 ON/OFF 切り替え</source>
        <translation>Follow ON/OFF</translation>
    </message>
    <message>
        <source>歌詞をタイムスタンプなしでテキストファイルに保存</source>
        <translation>Save Lyrics as Text without Stamps</translation>
    </message>
    <message>
        <source>他の形式で書き出し</source>
        <translation>Export to Other Formats</translation>
    </message>
    <message>
        <source>SubRip (.srt)、WebVTT (.vtt)、ASS カラオケ (.ass)、TTML (.ttml) で書き出します</source>
        <translation>Writes SubRip (.srt), WebVTT (.vtt), ASS karaoke (.ass) or TTML (.ttml)</translation>
    </message>
    <message>
        <source>曲に歌詞を埋め込む</source>
        <translation>Embed Lyrics in the Song</translation>
    </message>
    <message>
        <source>歌詞を曲のタグに書き込みます (MP3, FLAC, Ogg Vorbis, Opus, M4A)</source>
        <translation>Writes the lyrics into the song&apos;s tags (MP3, FLAC, Ogg Vorbis, Opus, M4A)</translation>
    </message>
    <message>
        <source>スタンプ遅延の測定</source>
        <translation>Measure the Delay</translation>
    </message>
    <message>
        <source>タイムスタンプの修正</source>
        <translation>Correct the Stamps</translation>
    </message>
    <message>
        <source>例: -250 (早く) / 250 (遅く)</source>
        <translation>e.g. -250 (earlier) / 250 (later)</translation>
    </message>
    <message>
        <source>ずらす量 (ミリ秒):</source>
        <translation>Shift by (ms):</translation>
    </message>
    <message>
        <source>全行</source>
        <translation>All lines</translation>
    </message>
    <message>
        <source>選択行以降</source>
        <translation>From the selected line on</translation>
    </message>
    <message>
        <source>対象:</source>
        <translation>Lines:</translation>
    </message>
    <message>
        <source>タイムスタンプをずらす</source>
        <translation>Shift the Stamps</translation>
    </message>
    <message>
        <source>オフセットをタイムスタンプに反映</source>
        <translation>Apply the Offset to the Stamps</translation>
    </message>
    <message>
        <source>タイミングを確認する次の行を選択 (%1+G)</source>
        <translation>Next Line to Check (%1+G)</translation>
    </message>
</context>
<context>
    <name>tavrinel::MainWindow</name>
    <message>
        <source>タイトル [ti]</source>
        <translation>Title [ti]</translation>
    </message>
    <message>
        <source>アーティスト [ar]</source>
        <translation>Artist [ar]</translation>
    </message>
    <message>
        <source>アルバム [al]</source>
        <translation>Album [al]</translation>
    </message>
    <message>
        <source>作成者 [by]</source>
        <translation>Made by [by]</translation>
    </message>
    <message>
        <source>オフセット [offset]</source>
        <translation>Offset [offset]</translation>
    </message>
    <message>
        <source>メタ情報</source>
        <translation>Song Info</translation>
    </message>
    <message>
        <source>音声ファイル: (未読み込み)</source>
        <translation>Song: (none opened)</translation>
    </message>
    <message>
        <source>選択行編集</source>
        <translation>Edit the selected line</translation>
    </message>
    <message>
        <source>変更を保存しますか？</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>【自動追従: ON】</source>
        <translation>[Follow: ON]</translation>
    </message>
    <message>
        <source>【自動追従: OFF】</source>
        <translation>[Follow: OFF]</translation>
    </message>
    <message>
        <source>手動選択を検知したため自動追従を OFF にしました</source>
        <translation>Follow switched OFF because a line was selected by hand</translation>
    </message>
    <message>
        <source>保存しました: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>ファイル以外はドロップで開けません</source>
        <translation>Only files can be dropped to open</translation>
    </message>
    <message>
        <source>曲 %1 と歌詞 %2 を開きました</source>
        <translation>Opened the song %1 and the lyrics %2</translation>
    </message>
    <message>
        <source>曲 %1 を開きました</source>
        <translation>Opened the song %1</translation>
    </message>
    <message>
        <source>歌詞 %1 を開きました</source>
        <translation>Opened the lyrics %1</translation>
    </message>
    <message>
        <source>同じ名前の歌詞ファイル %1 も開きました</source>
        <translation>Also opened the lyrics file of the same name, %1</translation>
    </message>
    <message>
        <source>同じ名前の曲 %1 も開きました</source>
        <translation>Also opened the song of the same name, %1</translation>
    </message>
    <message>
        <source>歌詞がまだありません。
「歌詞ファイルを開く」か「クリップボード取込」で歌詞を読み込むか、.lrc / .txt ファイルをここにドロップしてください。</source>
        <translation>No lyrics yet.
Use &quot;Open Lyrics&quot; or &quot;Paste Lyrics&quot;, or drop an .lrc / .txt file here.</translation>
    </message>
    <message>
        <source>曲がまだありません。
「音楽ファイルを開く」か、曲のファイルをここにドロップしてください。</source>
        <translation>No song yet.
Use &quot;Open Song&quot;, or drop a song file here.</translation>
    </message>
    <message>
        <source>設定を保存しました (フォント: %1, 場所選択: %2, 行頭スペース削除: %3, 行末スペース削除: %4)</source>
        <translation>Settings saved (font: %1, choose where to save: %2, trim leading spaces: %3, trim trailing spaces: %4)</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>表示言語は次回の起動から変わります。</source>
        <translation>The language changes the next time Tavrinel starts.</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>音声を選択</source>
        <translation>Choose a Song</translation>
    </message>
    <message>
        <source>再生速度を %1x に変更しました</source>
        <translation>Playback speed set to %1x</translation>
    </message>
    <message>
        <source>範囲外</source>
        <translation>Out of range</translation>
    </message>
    <message>
        <source>再生速度は 0.5x ～ 5.0x の範囲で指定してください。</source>
        <translation>Enter a playback speed from 0.5x to 5.0x.</translation>
    </message>
    <message>
        <source>無効な値です。0.5〜5.0の範囲の数値で指定してください。</source>
        <translation>Not a valid value. Enter a number from 0.5 to 5.0.</translation>
    </message>
</context>
<context>
    <name>tavrinel::SettingsDialog</name>
    <message>
        <source>波形の色: %1</source>
        <translation>Waveform colour: %1</translation>
    </message>
    <message>
        <source>背景色: %1</source>
        <translation>Background colour: %1</translation>
    </message>
    <message>
        <source>%1 の範囲で指定します</source>
        <translation>Range: %1</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>歌詞フォントサイズ:</source>
        <translation>Lyrics font size:</translation>
    </message>
    <message>
        <source>8 ～ 48</source>
        <translation>8 to 48</translation>
    </message>
    <message>
        <source>歌詞フォントサイズは 8 ～ 48 の範囲で指定してください。</source>
        <translation>Enter a lyrics font size from 8 to 48.</translation>
    </message>
    <message>
        <source>改行コード:</source>
        <translation>Line breaks:</translation>
    </message>
    <message>
        <source>ワードの区切り方:</source>
        <translation>Split lines into words by:</translation>
    </message>
    <message>
        <source>単語 (words)</source>
        <translation>Words (words)</translation>
    </message>
    <message>
        <source>1 文字ずつ (chars)</source>
        <translation>Characters (chars)</translation>
    </message>
    <message>
        <source>文節 (phrases)</source>
        <translation>Phrases (phrases)</translation>
    </message>
    <message>
        <source>保存時に場所を選択する</source>
        <translation>Choose where to save</translation>
    </message>
    <message>
        <source>タイムスタンプ付与時に行頭スペースを削除</source>
        <translation>Trim leading spaces when stamping</translation>
    </message>
    <message>
        <source>タイムスタンプ付与時に行末スペースを削除</source>
        <translation>Trim trailing spaces when stamping</translation>
    </message>
    <message>
        <source>LRC をワード単位のタグなしで保存</source>
        <translation>Save LRC without word stamps</translation>
    </message>
    <message>
        <source>一覧でワード単位のタグを隠す</source>
        <translation>Hide word stamps in the list</translation>
    </message>
    <message>
        <source>行の再生し直し (%1+R) の助走:</source>
        <translation>Lead-in of the line replay (%1+R):</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>0.0 ～ 5.0 秒</source>
        <translation>0.0 to 5.0 s</translation>
    </message>
    <message>
        <source>助走は 0.0 ～ 5.0 秒の範囲で、0.1 秒単位で指定してください。</source>
        <translation>Enter a lead-in from 0.0 to 5.0 s in steps of 0.1 s.</translation>
    </message>
    <message>
        <source>スタンプ遅延 (各タイムスタンプから引く時間):</source>
        <translation>Delay (taken off every stamp):</translation>
    </message>
    <message>
        <source>%1 ～ %2 ms</source>
        <translation>%1 to %2 ms</translation>
    </message>
    <message>
        <source>スタンプ遅延は %1 の範囲で指定してください。</source>
        <translation>Enter a delay from %1.</translation>
    </message>
    <message>
        <source>リセット</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>詳細表示にスペクトログラムを表示</source>
        <translation>Show the spectrogram in the detail view</translation>
    </message>
    <message>
        <source>スタンプを声の立ち上がりに合わせる</source>
        <translation>Snap stamps to where a voice begins</translation>
    </message>
    <message>
        <source>合わせる範囲 (前後):</source>
        <translation>Snap within (before/after):</translation>
    </message>
    <message>
        <source>0 ～ %1 ms</source>
        <translation>0 to %1 ms</translation>
    </message>
    <message>
        <source>合わせる範囲は %1 で指定してください。</source>
        <translation>Enter a snap range from %1.</translation>
    </message>
    <message>
        <source>範囲外</source>
        <translation>Out of range</translation>
    </message>
</context>
<context>
    <name>tavrinel::SongSession</name>
    <message>
        <source>ファイルが存在しません</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>フォルダーです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>読み取りが許可されていません</source>
        <translation>reading it is not allowed</translation>
    </message>
    <message>
        <source>空のファイルです</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>音声として読み取れない形式です</source>
        <translation>its format cannot be read as audio</translation>
    </message>
    <message>
        <source>波形画像を読み込めません: %1
%2</source>
        <translation>Cannot read the waveform picture: %1
%2</translation>
    </message>
</context>
<context>
    <name>tavrinel::TransportBar</name>
    <message>
        <source>再生位置:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>&#x3000;音量&#x3000;:</source>
        <translation> Volume :</translation>
    </message>
</context>
</TS>

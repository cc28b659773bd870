<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AssImport</name>
    <message>
        <source>ASS の [Events] がありません</source>
        <translation>The ASS script has no [Events]</translation>
    </message>
    <message>
        <source>ASS に読める台詞がありません</source>
        <translation>The ASS script has no event that can be read</translation>
    </message>
</context>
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
    <message>
        <source>名前を付けて保存（保存先を選んで LRC ファイルを書き出す）</source>
        <translation>Save as (write the LRC file where and under the name you choose)</translation>
    </message>
    <message>
        <source>保存先と名前を選んで、タイムタグ付きの歌詞を .lrc に書き出します</source>
        <translation>Writes the time-tagged lyrics to an .lrc file of the name and folder you choose</translation>
    </message>
    <message>
        <source>タイムスタンプ</source>
        <translation>Stamp</translation>
    </message>
    <message>
        <source>巻戻/早送り</source>
        <translation>Back/Forward</translation>
    </message>
    <message>
        <source>自動追従</source>
        <translation>Follow lyrics</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>やり直す</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>タイムスタンプ調整 (0.01 秒)</source>
        <translation>Nudge stamp (0.01 s)</translation>
    </message>
    <message>
        <source>タイムスタンプ調整 (0.1 秒)</source>
        <translation>Nudge stamp (0.1 s)</translation>
    </message>
    <message>
        <source>少し前から再生</source>
        <translation>Replay line</translation>
    </message>
    <message>
        <source>次の確認行</source>
        <translation>Next line to check</translation>
    </message>
    <message>
        <source>ワードモード</source>
        <translation>Word mode</translation>
    </message>
    <message>
        <source>ワード選択</source>
        <translation>Select word</translation>
    </message>
    <message>
        <source>ワード分割</source>
        <translation>Split word</translation>
    </message>
    <message>
        <source>ワード結合</source>
        <translation>Join words</translation>
    </message>
    <message>
        <source>スペクトログラム</source>
        <translation>Spectrogram</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>キー設定</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>各操作のキーを変えます</source>
        <translation>Changes the key of each command</translation>
    </message>
    <message>
        <source>%1 は一つのキーではありません</source>
        <translation>%1 is not a single key</translation>
    </message>
    <message>
        <source>%1 はダイアログを閉じる・フォーカスを移すのに使われます</source>
        <translation>%1 closes dialogs and moves the focus</translation>
    </message>
    <message>
        <source>%1 は「%2」に使われています</source>
        <translation>%1 is used by “%2”</translation>
    </message>
    <message>
        <source>%1 は入力欄の編集に使われるため、入力欄でも働く「%2」には使えません</source>
        <translation>%1 edits text in a field, so “%2”, which also works in a field, cannot have it</translation>
    </message>
    <message>
        <source>前/次の曲</source>
        <translation>Previous / next song</translation>
    </message>
    <message>
        <source>曲キューの前/次の曲を歌詞と一緒に開く（未保存の変更は先に確認）</source>
        <translation>Open the previous / next song of the song queue with its lyrics (unsaved changes are asked about first)</translation>
    </message>
    <message>
        <source>曲キュー</source>
        <translation>Song queue</translation>
    </message>
    <message>
        <source>曲キューを表示/非表示</source>
        <translation>Show / hide the song queue</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>フォルダの曲を曲キューに加えます。曲をいくつもドロップしても加えられます</source>
        <translation>Adds the songs of a folder to the song queue. Several songs dropped on the window are added too</translation>
    </message>
    <message>
        <source>ワードの選択を解除（枠を消す）。下書きの途中なら下書きを中止</source>
        <translation>Drop the chosen word (its boxes go); during a draft, stop the draft</translation>
    </message>
    <message>
        <source>下書き</source>
        <translation>Draft</translation>
    </message>
    <message>
        <source>下書き: 曲を聴いて、タイムスタンプのない行すべてにタイムスタンプを提案（ワードモードではワードも。Esc で中止、元に戻すで一度に取り消し）</source>
        <translation>Draft: listen to the song and propose a stamp for every line without one (in word mode, its words too; Esc stops it, one undo takes it all back)</translation>
    </message>
    <message>
        <source>次の未確認行</source>
        <translation>Next unconfirmed line</translation>
    </message>
    <message>
        <source>下書きの未確認の次の行（時間順）を選択</source>
        <translation>Select the next unconfirmed drafted line (in time order)</translation>
    </message>
    <message>
        <source>最も不確かな行</source>
        <translation>Least sure line</translation>
    </message>
    <message>
        <source>下書きの未確認の行のうち、最も自信のない行を選択</source>
        <translation>Select the unconfirmed drafted line the draft is least sure of</translation>
    </message>
    <message>
        <source>下書きを確認</source>
        <translation>Confirm draft</translation>
    </message>
    <message>
        <source>選択行の下書きをそのまま確認し、次の未確認の行へ（Enter で打ち直すと確認になり、後の未確認の行が合わせ直される）</source>
        <translation>Confirm the selected line&apos;s drafted stamp as it is and go to the next unconfirmed line (stamping it anew with Enter confirms it too, and the unconfirmed lines after it are fitted again)</translation>
    </message>
    <message>
        <source>曲全体の下書き、空白の変換、自動追従の切り替え、テキスト書き出し、タイムスタンプの修正、スタンプ遅延の測定</source>
        <translation>Whole-song draft, space conversion, follow on/off, text export, stamp correction, delay measurement</translation>
    </message>
    <message>
        <source>下書き（ワードも）</source>
        <translation>Draft with Words</translation>
    </message>
    <message>
        <source>タイムスタンプのない行とそのワードに、曲を聴いてタイムスタンプを提案します（ワードの区切り方は設定のとおり）</source>
        <translation>Listens to the song and proposes stamps for every line without one and for its words (split as the settings say)</translation>
    </message>
    <message>
        <source>歌い手の切り替え</source>
        <translation>Next singer</translation>
    </message>
    <message>
        <source>選択行の歌い手を次の歌い手に切り替え（最後の次はなし）</source>
        <translation>Gives the selected line the next singer (after the last one, none)</translation>
    </message>
    <message>
        <source>背景ボーカルの切り替え</source>
        <translation>Toggle background vocals</translation>
    </message>
    <message>
        <source>選択行を上の行の背景ボーカルにする/戻す</source>
        <translation>Makes the selected line background vocals of the line above, or a line again</translation>
    </message>
    <message>
        <source>翻訳として貼り付け</source>
        <translation>Paste as translation</translation>
    </message>
    <message>
        <source>クリップボードの行を選択行からの翻訳として貼り付け</source>
        <translation>Pastes the clipboard&apos;s lines as the translations of the lines from the selected one on</translation>
    </message>
    <message>
        <source>キューを下書き</source>
        <translation>Draft the queue</translation>
    </message>
    <message>
        <source>曲キューの、タイムタグのない歌詞の曲をすべて一曲ずつ下書きし、曲の横に LRC を書き出す（LRC のある曲は飛ばす。もう一度押すと中止）</source>
        <translation>Draft every song of the queue whose lyrics have no stamps, one after another, writing an LRC beside each song (songs with an LRC are skipped; press again to stop)</translation>
    </message>
    <message>
        <source>開いている曲のほかの、タイムタグのない歌詞の曲を一曲ずつ下書きし、曲の横に LRC を書き出します（Esc で中止）</source>
        <translation>Drafts, one after another, every song other than the open one whose lyrics have no stamps, writing an LRC beside each song (Esc stops)</translation>
    </message>
    <message>
        <source>読みとして貼り付け</source>
        <translation>Paste as romanisation</translation>
    </message>
    <message>
        <source>クリップボードの行を選択行からの読みとして貼り付け</source>
        <translation>Pastes the clipboard&apos;s lines as the romanisations of the lines from the selected one on</translation>
    </message>
    <message>
        <source>歌い手の編集</source>
        <translation>Edit singers</translation>
    </message>
    <message>
        <source>歌い手の一覧: 名前と種類を変え、追加・削除する（OK で一度に反映）</source>
        <translation>The singers: rename them, choose their kinds, add and remove them (OK applies it all at once)</translation>
    </message>
    <message>
        <source>歌い手…</source>
        <translation>Singers…</translation>
    </message>
    <message>
        <source>曲の歌い手に名前を付け、種類を選び、追加・削除します</source>
        <translation>Names the song&apos;s singers, chooses their kinds, adds and removes singers</translation>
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
    <name>DraftBeside</name>
    <message>
        <source>曲を読めません: %1 (%2)</source>
        <translation>Cannot read the song: %1 (%2)</translation>
    </message>
    <message>
        <source>曲が見つかりません: %1</source>
        <translation>Song not found: %1</translation>
    </message>
    <message>
        <source>書き出し先がすでにあります: %1</source>
        <translation>The output already exists: %1</translation>
    </message>
    <message>
        <source>書き出せません: %1 (%2)</source>
        <translation>Cannot write: %1 (%2)</translation>
    </message>
    <message>
        <source>LRC がすでにあります</source>
        <translation>an LRC is already there</translation>
    </message>
    <message>
        <source>歌詞を読めません: %1</source>
        <translation>cannot read the lyrics: %1</translation>
    </message>
    <message>
        <source>歌詞がありません</source>
        <translation>no lyrics found</translation>
    </message>
    <message>
        <source>歌詞にタイムタグがあります</source>
        <translation>the lyrics already have stamps</translation>
    </message>
    <message>
        <source>曲に歌声が見つかりません</source>
        <translation>no voice found in the song</translation>
    </message>
</context>
<context>
    <name>DraftCommand</name>
    <message>
        <source>下書きしています… %1 %</source>
        <translation>Drafting… %1 %</translation>
    </message>
    <message>
        <source>書き出し先がすでにあります (上書きするには --force): %1</source>
        <translation>The output file already exists (use --force to replace it): %1</translation>
    </message>
    <message>
        <source>曲に歌声が見つかりません: %1</source>
        <translation>No voice found in the song: %1</translation>
    </message>
    <message>
        <source>標準出力に書き出せません</source>
        <translation>Cannot write to the standard output</translation>
    </message>
    <message>
        <source>書き出せません: %1</source>
        <translation>Cannot write: %1</translation>
    </message>
    <message>
        <source>フォルダが見つかりません: %1</source>
        <translation>Folder not found: %1</translation>
    </message>
    <message>
        <source>フォルダに曲がありません: %1</source>
        <translation>No songs in the folder: %1</translation>
    </message>
    <message>
        <source>下書きしました: %1 → %2</source>
        <translation>drafted: %1 → %2</translation>
    </message>
    <message>
        <source>飛ばしました: %1 (%2)</source>
        <translation>skipped: %1 (%2)</translation>
    </message>
    <message>
        <source>失敗しました: %1 (%2)</source>
        <translation>failed: %1 (%2)</translation>
    </message>
    <message>
        <source>下書き %1 曲、飛ばした曲 %2、失敗 %3 曲</source>
        <translation>%1 drafted, %2 skipped, %3 failed</translation>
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
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1 バイト、読めるのは %2 バイトまで）</source>
        <translation>The file is too large (%1 bytes; at most %2 bytes are read)</translation>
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
    <message>
        <source>フォルダに曲がありません: %1</source>
        <translation>No songs in the folder: %1</translation>
    </message>
    <message>
        <source>曲を再生しながら歌詞にタイムタグを付け、LRC ファイルを書き出します。
曲と歌詞ファイルは順不同で指定できます。
曲をいくつも、またはフォルダを指定すると、その曲を曲キューに加えます。</source>
        <translation>Stamps lyrics with time tags while the song plays and writes LRC files.
The song and the lyrics file may be given in any order.
Several songs, or folders, go into the song queue.</translation>
    </message>
    <message>
        <source>--draft には曲と歌詞ファイルをこの順に一つずつ指定します</source>
        <translation>--draft takes one song and one lyrics file, in that order</translation>
    </message>
    <message>
        <source>--draft には書き出し先 -o OUT が要ります</source>
        <translation>--draft needs an output file: -o OUT</translation>
    </message>
    <message>
        <source>ウィンドウを開かずに、曲 SONG と歌詞 LYRICS から全行のタイムタグの下書きを作り、-o のファイルに LRC で書き出します (打ってあるタイムタグはそのまま残します)</source>
        <translation>Without opening a window, drafts a time tag for every line from the song SONG and the lyrics LYRICS and writes it as LRC to the file of -o (time tags already there are kept)</translation>
    </message>
    <message>
        <source>--draft で単語ごとのタイムタグも下書きします</source>
        <translation>With --draft, drafts a time tag for each word too</translation>
    </message>
    <message>
        <source>--draft の書き出し先 (- で標準出力)</source>
        <translation>The output file of --draft (- for the standard output)</translation>
    </message>
    <message>
        <source>--draft で既にある書き出し先を上書きします</source>
        <translation>With --draft, replaces an existing output file</translation>
    </message>
    <message>
        <source>--%1 は --draft と一緒にだけ使えます</source>
        <translation>--%1 can only be used with --draft</translation>
    </message>
    <message>
        <source>--draft --all にはフォルダを一つ指定します</source>
        <translation>--draft --all takes exactly one folder</translation>
    </message>
    <message>
        <source>--draft --all は各曲の横に LRC を書き出すので、-o と --force は使えません</source>
        <translation>--draft --all writes an LRC beside each song, so -o and --force cannot be used with it</translation>
    </message>
    <message>
        <source>--draft でフォルダ FOLDER の歌詞のある曲をすべて下書きし、LRC のない曲の横に &lt;曲名&gt;.lrc を書き出します (タイムタグのある歌詞の曲は飛ばします)</source>
        <translation>with --draft, draft every song with lyrics in the folder FOLDER and write &lt;song&gt;.lrc beside each song that has no LRC (songs whose lyrics have stamps are skipped)</translation>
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
    <message>
        <source>項目「drafted」が配列ではありません</source>
        <translation>The item &quot;drafted&quot; is not an array</translation>
    </message>
    <message>
        <source>下書きの %1 番目の項目が読めません</source>
        <translation>Drafted entry %1 cannot be read</translation>
    </message>
    <message>
        <source>項目「voices」の %1 が読めません</source>
        <translation>The %1 of the item &quot;voices&quot; cannot be read</translation>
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
        <source>ディスクの空き容量が足りません</source>
        <translation>There is not enough free space on the disk</translation>
    </message>
    <message>
        <source>ディスクの使用量の上限に達しました</source>
        <translation>The disk quota is used up</translation>
    </message>
    <message>
        <source>書き込みが許可されていません</source>
        <translation>Writing is not permitted</translation>
    </message>
    <message>
        <source>読み取り専用のファイルシステムです</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます</source>
        <translation>The file name is too long</translation>
    </message>
    <message>
        <source>ファイルかフォルダーが見つかりません</source>
        <translation>A file or folder was not found</translation>
    </message>
    <message>
        <source>ディスクの読み書きでエラーが起きました</source>
        <translation>An error occurred reading or writing the disk</translation>
    </message>
    <message>
        <source>別のファイルシステムをまたいで置き換えられません</source>
        <translation>Cannot replace a file across file systems</translation>
    </message>
    <message>
        <source>書き込んだファイルが同じ形式の音声として読み取れません</source>
        <translation>the written file no longer reads as audio of the same format</translation>
    </message>
    <message>
        <source>歌詞のテキスト: %1 個</source>
        <translation>lyrics texts found: %1</translation>
    </message>
    <message>
        <source>時刻付きの歌詞 (SYLT): %1 個</source>
        <translation>synchronised lyrics (SYLT) found: %1</translation>
    </message>
    <message>
        <source>タグを保存できませんでした: %1</source>
        <translation>Could not save the tags: %1</translation>
    </message>
    <message>
        <source>書き込んだタグを読み直すと内容が一致しませんでした (%1)。曲は元のままです</source>
        <translation>The tags read back do not match what was written (%1). The song is unchanged</translation>
    </message>
    <message>
        <source>書き込み中に別のプログラムが曲を変更したため、置き換えませんでした</source>
        <translation>Another program changed the song while it was being written, so it was not replaced</translation>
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
    <message>
        <source>この形式には読みを書き出せません</source>
        <translation>This format cannot hold the romanisation</translation>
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
    <message>
        <source> (確認: %1)</source>
        <translation> (check: %1)</translation>
    </message>
</context>
<context>
    <name>TtmlImport</name>
    <message>
        <source>TTML として読めません（%1 行目: %2）</source>
        <translation>Cannot be read as TTML (line %1: %2)</translation>
    </message>
    <message>
        <source>TTML に歌詞の行がありません</source>
        <translation>The TTML holds no lyric line</translation>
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
    <name>tavrinel::DraftController</name>
    <message>
        <source>下書き %p%（Esc で中止）</source>
        <translation>Draft %p% (Esc stops it)</translation>
    </message>
    <message numerus="yes">
        <source>未確認の下書き: %n 行</source>
        <translation>
            <numerusform>Unconfirmed draft: %n line</numerusform>
            <numerusform>Unconfirmed draft: %n lines</numerusform>
        </translation>
    </message>
    <message>
        <source>下書きを中止しました（歌詞は変わっていません）</source>
        <translation>Draft stopped (the lyrics did not change)</translation>
    </message>
    <message>
        <source>下書きの合わせ直しを中止しました</source>
        <translation>Stopped fitting the drafted lines again</translation>
    </message>
    <message>
        <source>下書きする歌詞がありません</source>
        <translation>No lyrics to draft</translation>
    </message>
    <message>
        <source>下書きの途中です（Esc で中止）</source>
        <translation>A draft is under way (Esc stops it)</translation>
    </message>
    <message>
        <source>曲の波形を読み終えてから下書きできます</source>
        <translation>The draft can start once the song&apos;s waveform is read</translation>
    </message>
    <message>
        <source>下書き</source>
        <translation>Draft</translation>
    </message>
    <message numerus="yes">
        <source>未確認の下書きの行が %n 行あります。それらも下書きし直しますか？
「いいえ」では、タイムスタンプのない行だけを下書きします。</source>
        <translation>
            <numerusform>%n drafted line is not confirmed yet. Draft it again too?
&quot;No&quot; drafts only the lines without a stamp.</numerusform>
            <numerusform>%n drafted lines are not confirmed yet. Draft them again too?
&quot;No&quot; drafts only the lines without a stamp.</numerusform>
        </translation>
    </message>
    <message>
        <source>タイムスタンプのない行がありません</source>
        <translation>No line without a stamp</translation>
    </message>
    <message>
        <source>下書き中...（Esc で中止）</source>
        <translation>Drafting... (Esc stops it)</translation>
    </message>
    <message>
        <source>曲に歌声が見つからないため、下書きできません</source>
        <translation>No voice found in the song, so nothing can be drafted</translation>
    </message>
    <message>
        <source>下書きの間に歌詞が変わったため、下書きを取りやめました</source>
        <translation>The lyrics changed during the draft, so the draft was dropped</translation>
    </message>
    <message>
        <source>下書きできる行がありませんでした</source>
        <translation>No line could be drafted</translation>
    </message>
    <message>
        <source>下書きの合わせ直し</source>
        <translation>Fit drafted lines again</translation>
    </message>
    <message numerus="yes">
        <source>%1 行目の修正に合わせて、後の %n 行を合わせ直しました</source>
        <translation>
            <numerusform>Fitted the %n line after line %1 again to its correction</numerusform>
            <numerusform>Fitted the %n lines after line %1 again to its correction</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 行を下書きしました</source>
        <translation>
            <numerusform>Drafted %n line</numerusform>
            <numerusform>Drafted %n lines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>（うち自信のない行 %n 行）</source>
        <translation>
            <numerusform> (%n of them unsure)</numerusform>
            <numerusform> (%n of them unsure)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>。下書きの間に変わった %n 行はそのままです</source>
        <translation>
            <numerusform>. %n line changed during the draft and stays as it is</numerusform>
            <numerusform>. %n lines changed during the draft and stay as they are</numerusform>
        </translation>
    </message>
    <message>
        <source>。%1 で次の未確認の行へ</source>
        <translation>. %1 goes to the next unconfirmed line</translation>
    </message>
    <message>
        <source>未確認の下書きの行はありません</source>
        <translation>No unconfirmed drafted line</translation>
    </message>
    <message numerus="yes">
        <source>%1 行目: 下書きの確かさ %2%（未確認 %n 行）</source>
        <translation>
            <numerusform>Line %1: draft %2% sure (%n unconfirmed line)</numerusform>
            <numerusform>Line %1: draft %2% sure (%n unconfirmed lines)</numerusform>
        </translation>
    </message>
    <message>
        <source>選択行は未確認の下書きではありません</source>
        <translation>The selected line is no unconfirmed draft</translation>
    </message>
    <message numerus="yes">
        <source>%1 行目を確認しました（未確認 %n 行）</source>
        <translation>
            <numerusform>Confirmed line %1 (%n unconfirmed line left)</numerusform>
            <numerusform>Confirmed line %1 (%n unconfirmed lines left)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 行目を確認しました。下書きはすべて確認済みです</source>
        <translation>Confirmed line %1. Every drafted line is confirmed</translation>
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
        <translation>-250 earlier / 250 later</translation>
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
    <message>
        <source>下書き (%1)</source>
        <translation>Draft (%1)</translation>
    </message>
    <message>
        <source>曲を聴いて、タイムスタンプのない行すべてにタイムスタンプを提案します。あなたが付けたタイムスタンプは変えずに手がかりにします</source>
        <translation>Listens to the song and proposes a stamp for every line without one. The stamps you made stay as they are and guide the draft</translation>
    </message>
</context>
<context>
    <name>tavrinel::KeysDialog</name>
    <message>
        <source>キー設定</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>既定のキー</source>
        <translation>Default key</translation>
    </message>
    <message>
        <source>キー</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>新しいキー (押して入力):</source>
        <translation>New key (press it):</translation>
    </message>
    <message>
        <source>キーを外す</source>
        <translation>Remove key</translation>
    </message>
    <message>
        <source>この操作を既定に戻す</source>
        <translation>Reset this command</translation>
    </message>
    <message>
        <source>すべて既定に戻す</source>
        <translation>Reset all</translation>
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
    <message>
        <source>歌い手の設定</source>
        <translation>Set singer</translation>
    </message>
    <message>
        <source>背景ボーカルの切り替え</source>
        <translation>Toggle background vocals</translation>
    </message>
    <message>
        <source>翻訳の編集</source>
        <translation>Edit translation</translation>
    </message>
    <message>
        <source>読みの編集</source>
        <translation>Edit romanisation</translation>
    </message>
    <message>
        <source>翻訳として貼り付け</source>
        <translation>Paste as translation</translation>
    </message>
    <message>
        <source>読みとして貼り付け</source>
        <translation>Paste as romanisation</translation>
    </message>
    <message>
        <source>歌い手の編集</source>
        <translation>Edit singers</translation>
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
        <translation>Song: (none)</translation>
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
        <source>音声ファイルを読めません: %1（%2）</source>
        <translation>Cannot read the audio file: %1 (%2)</translation>
    </message>
    <message>
        <source>クリック音を作成できませんでした: %1</source>
        <translation>Could not create the click sound: %1</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>ほか %n 行</source>
        <translation>
            <numerusform>and %n more line</numerusform>
            <numerusform>and %n more lines</numerusform>
        </translation>
    </message>
    <message>
        <source>次の行は、このファイルを開き直すとメタ情報（曲名・歌手など）として読まれ、歌詞から消えます。

%1

このまま保存しますか？</source>
        <translation>When this file is opened again, these lines will be read as song info (title, artist and so on) and disappear from the lyrics.

%1

Save anyway?</translation>
    </message>
    <message>
        <source>メタ情報として読まれる行</source>
        <translation>Lines Read as Song Info</translation>
    </message>
    <message>
        <source>%1 の歌詞は、同じ名前の歌詞ファイルにも曲のタグにもありません。
今の歌詞（前の曲の歌詞）をこの曲の歌詞として残しますか？
「いいえ」を選ぶと歌詞の一覧を空にします（元に戻せます）。</source>
        <translation>No lyrics for %1 were found, neither in a lyrics file of the same name nor in the song&apos;s tags.
Keep the current lyrics (the previous song&apos;s) as this song&apos;s lyrics?
&quot;No&quot; empties the lyrics list (this can be undone).</translation>
    </message>
    <message>
        <source>歌詞の確認</source>
        <translation>Lyrics for this song</translation>
    </message>
    <message>
        <source>前の曲の歌詞を %1 の歌詞として残しました</source>
        <translation>Kept the previous song&apos;s lyrics as the lyrics of %1</translation>
    </message>
    <message>
        <source>前の曲の歌詞を閉じる</source>
        <comment>undo step</comment>
        <translation>Close the previous song&apos;s lyrics</translation>
    </message>
    <message>
        <source>前の曲の歌詞を閉じました。%1 の歌詞はまだありません</source>
        <translation>Closed the previous song&apos;s lyrics. %1 has no lyrics yet</translation>
    </message>
    <message>
        <source>保存できませんでした</source>
        <translation>Could not save</translation>
    </message>
    <message>
        <source>別の場所に保存しますか？</source>
        <translation>Save somewhere else?</translation>
    </message>
    <message>
        <source>音声ファイルを読めません: %1（%2）。%3 を開いたままにします</source>
        <translation>Cannot read the audio file: %1 (%2). %3 stays open</translation>
    </message>
    <message>
        <source>ワードの選択を解除しました</source>
        <translation>No word chosen any more</translation>
    </message>
    <message numerus="yes">
        <source>保存しました: %1（未確認の下書きが %n 行あります）</source>
        <translation>
            <numerusform>Saved: %1 (%n drafted line is not confirmed yet)</numerusform>
            <numerusform>Saved: %1 (%n drafted lines are not confirmed yet)</numerusform>
        </translation>
    </message>
    <message>
        <source>翻訳（Enter で反映）</source>
        <translation>Translation (Enter applies it)</translation>
    </message>
    <message>
        <source>Lyrics (*.lrc *.txt *.srt *.vtt *.ttml *.ass);;LRC / Text (*.lrc *.txt);;Subtitles (*.srt *.vtt);;TTML / ASS (*.ttml *.ass *.ssa);;All files (*.*)</source>
        <translation>Lyrics (*.lrc *.txt *.srt *.vtt *.ttml *.ass);;LRC / Text (*.lrc *.txt);;Subtitles (*.srt *.vtt);;TTML / ASS (*.ttml *.ass *.ssa);;All files (*.*)</translation>
    </message>
    <message>
        <source>行を選択してください</source>
        <translation>Select a line first</translation>
    </message>
    <message>
        <source>全員</source>
        <translation>all</translation>
    </message>
    <message>
        <source>%1 行目の歌い手: %2</source>
        <translation>Singer of line %1: %2</translation>
    </message>
    <message>
        <source>%1 行目の歌い手をなしにしました</source>
        <translation>Line %1 has no singer now</translation>
    </message>
    <message>
        <source>最初の行は背景ボーカルにできません</source>
        <translation>The first line cannot be background vocals</translation>
    </message>
    <message>
        <source>%1 行目を背景ボーカルにしました</source>
        <translation>Line %1 is background vocals now</translation>
    </message>
    <message>
        <source>%1 行目を背景ボーカルから戻しました</source>
        <translation>Line %1 is no longer background vocals</translation>
    </message>
    <message>
        <source>貼り付ける翻訳がありません</source>
        <translation>There is no translation to paste</translation>
    </message>
    <message numerus="yes">
        <source>%n 行に翻訳を貼り付けました</source>
        <translation>
            <numerusform>Pasted a translation into %n line</numerusform>
            <numerusform>Pasted translations into %n lines</numerusform>
        </translation>
    </message>
    <message>
        <source>読み（Enter で反映）</source>
        <translation>Reading (Enter applies it)</translation>
    </message>
    <message>
        <source>貼り付ける読みがありません</source>
        <translation>Nothing to paste as romanisation</translation>
    </message>
    <message numerus="yes">
        <source>%n 行に読みを貼り付けました</source>
        <translation>
            <numerusform>Pasted a romanisation into %n line</numerusform>
            <numerusform>Pasted romanisations into %n lines</numerusform>
        </translation>
    </message>
    <message>
        <source>歌い手を変更しました</source>
        <translation>Singers changed</translation>
    </message>
</context>
<context>
    <name>tavrinel::QueueController</name>
    <message>
        <source>キューの下書き: 下書き %1 曲、飛ばした曲 %2、失敗 %3 曲</source>
        <translation>Queue drafts: %1 drafted, %2 skipped, %3 failed</translation>
    </message>
    <message>
        <source>%1（中止しました）</source>
        <translation>%1 (stopped)</translation>
    </message>
    <message>
        <source>下書きする曲がありません（タイムタグのない歌詞の曲がありません）</source>
        <translation>No song to draft (no song has lyrics without stamps)</translation>
    </message>
    <message>
        <source>%1 を下書きできませんでした: %2</source>
        <translation>Could not draft %1: %2</translation>
    </message>
    <message>
        <source>曲のフォルダを選択</source>
        <translation>Choose a folder of songs</translation>
    </message>
    <message>
        <source>フォルダに曲がありません: %1</source>
        <translation>No songs in the folder: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n 曲を曲キューに加えました</source>
        <translation>
            <numerusform>Added %n song to the song queue</numerusform>
            <numerusform>Added %n songs to the song queue</numerusform>
        </translation>
    </message>
    <message>
        <source>どの曲も曲キューにあります</source>
        <translation>Every song is already in the song queue</translation>
    </message>
    <message>
        <source>曲が見つかりません: %1</source>
        <translation>Song not found: %1</translation>
    </message>
    <message>
        <source>曲 %1 と歌詞 %2 を開きました</source>
        <translation>Opened the song %1 and the lyrics %2</translation>
    </message>
    <message>
        <source>前の曲の歌詞を閉じる</source>
        <comment>undo step</comment>
        <translation>Close the previous song&apos;s lyrics</translation>
    </message>
    <message>
        <source>曲 %1 を開きました。歌詞はまだありません</source>
        <translation>Opened the song %1. It has no lyrics yet</translation>
    </message>
    <message>
        <source>曲キューに曲がありません</source>
        <translation>The song queue has no songs</translation>
    </message>
    <message>
        <source>曲キューの最後の曲です</source>
        <translation>This is the last song of the song queue</translation>
    </message>
    <message>
        <source>曲キューの最初の曲です</source>
        <translation>This is the first song of the song queue</translation>
    </message>
</context>
<context>
    <name>tavrinel::QueuePane</name>
    <message>
        <source>曲キュー</source>
        <translation>Song queue</translation>
    </message>
    <message>
        <source>未完了の曲だけ表示</source>
        <translation>Only songs not done</translation>
    </message>
    <message>
        <source>完了 %1 / %2 曲</source>
        <translation>Done %1 / %2 songs</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>下書き中 %1 / %2: %3 (%4 %)</source>
        <translation>Drafting %1 / %2: %3 (%4 %)</translation>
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
        <translation>Words</translation>
    </message>
    <message>
        <source>1 文字ずつ (chars)</source>
        <translation>Characters</translation>
    </message>
    <message>
        <source>文節 (phrases)</source>
        <translation>Phrases</translation>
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
    <name>tavrinel::SingersDialog</name>
    <message>
        <source>歌い手</source>
        <translation>Singers</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>個人</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>グループ</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>その他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>「%1」を削除します。歌っている行はありません。</source>
        <translation>&quot;%1&quot; will be removed. It sings no line.</translation>
    </message>
    <message numerus="yes">
        <source>「%1」を削除します。歌っている %n 行は歌い手なしになります。</source>
        <translation>
            <numerusform>&quot;%1&quot; will be removed. The line it sings will have no singer.</numerusform>
            <numerusform>&quot;%1&quot; will be removed. The %n lines it sings will have no singer.</numerusform>
        </translation>
    </message>
    <message>
        <source>OK を押すまで歌詞は変わりません。</source>
        <translation>Nothing changes in the lyrics until OK.</translation>
    </message>
    <message>
        <source>%1 の名前が空です。名前を入れてください。</source>
        <translation>%1 has no name. Please type one.</translation>
    </message>
    <message>
        <source>名前「%1」が %2 と %3 の両方に付いています。別の名前にしてください。</source>
        <translation>Both %2 and %3 are named &quot;%1&quot;. Please give them different names.</translation>
    </message>
</context>
<context>
    <name>tavrinel::SongQueue</name>
    <message>
        <source>確認中</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Missing</translation>
    </message>
    <message>
        <source>歌詞なし</source>
        <translation>No lyrics</translation>
    </message>
    <message>
        <source>タイムタグなし</source>
        <translation>No stamps</translation>
    </message>
    <message>
        <source>%1 / %2 行</source>
        <translation>%1 / %2 lines</translation>
    </message>
    <message>
        <source>下書き（未確認）</source>
        <translation>Draft (not checked)</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>タグ</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>曲キューのファイル %1 を読めません: %2</source>
        <translation>Cannot read the song queue file %1: %2</translation>
    </message>
    <message>
        <source>JSON として読めません（%1 バイト目: %2）</source>
        <translation>Not readable as JSON (byte %1: %2)</translation>
    </message>
    <message>
        <source>曲キューのファイルではありません</source>
        <translation>Not a song queue file</translation>
    </message>
    <message>
        <source>この版では読めない版です（%1）</source>
        <translation>A version this version cannot read (%1)</translation>
    </message>
    <message>
        <source>曲の一覧がありません</source>
        <translation>No list of songs</translation>
    </message>
    <message>
        <source>曲の項目が読めません</source>
        <translation>A song entry cannot be read</translation>
    </message>
    <message>
        <source>曲キューのファイル %1 を読めませんでした（%2）。%3</source>
        <translation>Could not read the song queue file %1 (%2). %3</translation>
    </message>
    <message>
        <source>%1 に移しました</source>
        <translation>Moved it to %1</translation>
    </message>
    <message>
        <source>そのまま残しています</source>
        <translation>It was left where it is</translation>
    </message>
    <message>
        <source>フォルダを作れません: %1</source>
        <translation>Cannot create the folder: %1</translation>
    </message>
    <message>
        <source>曲キューを保存できませんでした: %1</source>
        <translation>Could not save the song queue: %1</translation>
    </message>
    <message>
        <source>曲</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>歌詞</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>State</translation>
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
<context>
    <name>tavrinel::WaveformWorker</name>
    <message>
        <source>波形の描画中に不明なエラーが発生しました。</source>
        <translation>An unknown error occurred while drawing the waveform.</translation>
    </message>
</context>
</TS>

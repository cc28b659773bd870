/*
 * Holds the program's commands as one table and derives from it the shortcuts, button texts,
 * tooltips, help box and key conflict checks. The table itself never changes after it is built; a
 * user's own keys live apart, in a KeyBindings value that overrides a command's defaults slot by
 * slot. A change runs through key_refusal(), which says whether a key may be taken, then
 * with_slot_key(), which returns an altered copy, and then use_key_bindings(), which puts that
 * copy in use for the whole program. The text functions read the keys in use at each call, so
 * texts already on screen have to be asked for again after a change.
 */
#include "app/command_table.h"

#include "app/open_arguments.h"
#include "app/app_constants.h"
#include "app/field_editing_keys.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>
#include <QStringList>

#include <algorithm>

namespace tavrinel {

namespace {

// A text of the table in the program's own language; shown through
// translated(), in the language of the run.
QString source(const char *text)
{
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools and hands it back
    // unchanged. The table can therefore be built once and still be shown in whichever language is
    // installed later.
    return QString::fromUtf8(text);
}

// The text with "%1" as the modifier and "%2" as the song's file types.
QString filled(QString text, const QString &modifier)
{
    // Plain replace() instead of arg(), because arg() fills the lowest-numbered marker it finds.
    // In a text that holds only "%2", such as the tooltip of open_audio, arg(modifier) would put
    // the modifier where the file types belong.
    return text.replace(QStringLiteral("%1"), modifier)
        .replace(QStringLiteral("%2"), audio_extensions().join(QStringLiteral(", ")));
}

// Each entry is the keys, the argument sent along with the command and, if given, the alias flag.
// An alias works as a shortcut by default but has no slot of its own and is not named in texts.
QList<KeyBinding> bound(std::initializer_list<KeyBinding> bindings)
{
    return QList<KeyBinding>(bindings);
}

// The keys a person is promised, then the platform's own for the same
// action, each once: Qt's list for X11 lacks Ctrl+Y, Windows' lacks nothing.
QList<KeyBinding> literal_and_platform(const QList<QKeySequence> &literal, QKeySequence::StandardKey standard)
{
    // The literal keys come first and keep their order, since a key's position decides its slot
    // and whether it is an alias.
    QList<QKeySequence> keys = literal;
    for (const QKeySequence &platform : QKeySequence::keyBindings(standard)) {
        if (!keys.contains(platform))
            keys.append(platform);
    }
    QList<KeyBinding> bindings;
    // Keys after the literal ones are marked as aliases. Redo has two literal keys, so indexes 0
    // and 1 become slots the user can change, and what the platform adds from index 2 on is an
    // alias.
    for (qsizetype i = 0; i < keys.size(); ++i)
        bindings.append({keys.at(i), 0, i >= literal.size()});
    return bindings;
}

// The columns are id, name, default bindings, shortcut context, title, help line, button text and
// tooltip. Row order is also the order of the lines in the help box. The argument tells apart keys
// that share a row: nudge carries -10 and +10 for 0.01 seconds, so its unit is the millisecond,
// and nudge_large carries 100 for 0.1 seconds. Rows without bindings start out as buttons only,
// and since their title is empty, command_title() names them by their button text.
QList<Command> build_table()
{
    // clang-format off
    return {
        {CommandId::stamp, QStringLiteral("stamp"), bound({{QKeySequence(Qt::Key_Return), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "タイムスタンプ")), source(QT_TRANSLATE_NOOP("CommandTable", "タイムスタンプ付与")),
         source(QT_TRANSLATE_NOOP("CommandTable", "タイムスタンプ (Enter)")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行に再生位置のタイムタグを付け、次の行へ進みます"))},
        {CommandId::stamp_interlude, QStringLiteral("stamp_interlude"),
         bound({{QKeySequence(Qt::SHIFT | Qt::Key_Return), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "間奏スタンプ")), source(QT_TRANSLATE_NOOP("CommandTable", "間奏スタンプ")),
         source(QT_TRANSLATE_NOOP("CommandTable", "間奏タイムスタンプ (Shift+Enter)")), source(QT_TRANSLATE_NOOP("CommandTable", "間奏の空行にタイムタグを付けます"))},
        {CommandId::move_line, QStringLiteral("move_line"),
         bound({{QKeySequence(Qt::Key_Up), -1}, {QKeySequence(Qt::Key_Down), +1}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行移動")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行移動")), {}, {}},
        {CommandId::skip, QStringLiteral("skip"),
         bound({{QKeySequence(Qt::Key_Left), -5}, {QKeySequence(Qt::Key_Right), +5}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "巻戻/早送り")), source(QT_TRANSLATE_NOOP("CommandTable", "5秒巻戻/早送り")), {}, {}},
        {CommandId::play_pause, QStringLiteral("play_pause"), bound({{QKeySequence(Qt::Key_Space), 0}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "再生/停止")), source(QT_TRANSLATE_NOOP("CommandTable", "再生/停止")),
         source(QT_TRANSLATE_NOOP("CommandTable", "再生/一時停止(Space)")), source(QT_TRANSLATE_NOOP("CommandTable", "曲を再生または一時停止します"))},
        {CommandId::toggle_follow, QStringLiteral("toggle_follow"), bound({{QKeySequence(Qt::CTRL | Qt::Key_A), 0}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "自動追従")), source(QT_TRANSLATE_NOOP("CommandTable", "歌詞の自動追従 ON/OFF")), {}, {}},
        {CommandId::insert_line, QStringLiteral("insert_line"), bound({{QKeySequence(Qt::CTRL | Qt::Key_I), 0}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "新規行挿入")), source(QT_TRANSLATE_NOOP("CommandTable", "新規行挿入")),
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行の前に新規行挿入")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行の前に空の行を挿入します"))},
        {CommandId::delete_line, QStringLiteral("delete_line"), bound({{QKeySequence(Qt::Key_Backspace), 0}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行削除")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行削除")),
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行を削除 (BackSpace)")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行を削除します"))},
        {CommandId::undo, QStringLiteral("undo"),
         literal_and_platform({QKeySequence(Qt::CTRL | Qt::Key_Z)}, QKeySequence::Undo), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "元に戻す")), source(QT_TRANSLATE_NOOP("CommandTable", "直前の変更を元に戻す")), {}, {}},
        {CommandId::redo, QStringLiteral("redo"),
         literal_and_platform({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
                              QKeySequence::Redo),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "やり直す")), source(QT_TRANSLATE_NOOP("CommandTable", "元に戻した変更をやり直す")), {}, {}},
        {CommandId::nudge, QStringLiteral("nudge"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_Left), -10}, {QKeySequence(Qt::CTRL | Qt::Key_Right), +10}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "タイムスタンプ調整 (0.01 秒)")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行のタイムスタンプ（選択したワードがあればそのワード）を 0.01 秒早く/遅く")), {}, {}},
        {CommandId::nudge_large, QStringLiteral("nudge_large"),
         bound({{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), -100},
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), +100}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "タイムスタンプ調整 (0.1 秒)")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行のタイムスタンプを 0.1 秒早く/遅く")), {}, {}},
        {CommandId::replay_line, QStringLiteral("replay_line"), bound({{QKeySequence(Qt::CTRL | Qt::Key_R), 0}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "少し前から再生")), source(QT_TRANSLATE_NOOP("CommandTable", "選択行を少し前から再生")), {}, {}},
        {CommandId::next_timing_issue, QStringLiteral("next_timing_issue"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_G), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "次の確認行")), source(QT_TRANSLATE_NOOP("CommandTable", "タイミングを確認する次の行を選択")), {}, {}},
        {CommandId::toggle_word_mode, QStringLiteral("toggle_word_mode"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_K), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "ワードモード")),
         source(QT_TRANSLATE_NOOP("CommandTable", "ワード単位のタイムスタンプ ON/OFF（ON の間、選択行の区切り予定を薄い | で表示、Enter は次のワード、"
                        "Shift+Enter は行を終える、%1+←/→ は最後のワードを調整）")),
         {}, {}},
        {CommandId::select_word, QStringLiteral("select_word"),
         bound({{QKeySequence(Qt::ALT | Qt::Key_Left), -1}, {QKeySequence(Qt::ALT | Qt::Key_Right), +1}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "ワード選択")),
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行の前/次のワードを選択（枠で表示、%1+←/→ でそのワードを調整）")), {}, {}},
        {CommandId::clear_word_choice, QStringLiteral("clear_word_choice"), bound({{QKeySequence(Qt::Key_Escape), 0}}),
         Qt::WindowShortcut, QStringLiteral("Esc"),
         source(QT_TRANSLATE_NOOP("CommandTable", "ワードの選択を解除（枠を消す）。下書きの途中なら下書きを中止")), {}, {}},
        {CommandId::split_word, QStringLiteral("split_word"),
         bound({{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), 0}}), Qt::WidgetShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "ワード分割")), source(QT_TRANSLATE_NOOP("CommandTable", "編集欄: カーソルの位置でワードを分ける")), {}, {}},
        {CommandId::join_words, QStringLiteral("join_words"),
         bound({{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J), 0}}), Qt::WidgetShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "ワード結合")), source(QT_TRANSLATE_NOOP("CommandTable", "編集欄: カーソルのワードを次のワードと結合（前のワードの時刻が残る）")),
         {}, {}},
        {CommandId::zoom_detail, QStringLiteral("zoom_detail"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_Equal), +1}, {QKeySequence(Qt::CTRL | Qt::Key_Plus), +1, true},
                {QKeySequence(Qt::CTRL | Qt::Key_Minus), -1}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "詳細波形の拡大/縮小")), source(QT_TRANSLATE_NOOP("CommandTable", "詳細波形の拡大/縮小")), {},
         source(QT_TRANSLATE_NOOP("CommandTable", "クリック: その位置へ移動 / 印をドラッグ: タイムスタンプを移動 / "
                        "印をダブルクリック: その行を選択 / %1+ホイール: 拡大・縮小"))},
        {CommandId::toggle_spectrogram, QStringLiteral("toggle_spectrogram"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_B), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "スペクトログラム")),
         source(QT_TRANSLATE_NOOP("CommandTable", "詳細波形のスペクトログラムを表示/非表示")), {}, {}},
        {CommandId::draft_song, QStringLiteral("draft_song"), bound({{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), 0}}),
         Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "下書き")),
         source(QT_TRANSLATE_NOOP("CommandTable", "下書き: 曲を聴いて、タイムスタンプのない行すべてにタイムスタンプを提案（ワードモードではワードも。Esc で中止、元に戻すで一度に取り消し）")),
         {}, {}},
        {CommandId::next_drafted_line, QStringLiteral("next_drafted_line"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_N), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "次の未確認行")),
         source(QT_TRANSLATE_NOOP("CommandTable", "下書きの未確認の次の行（時間順）を選択")), {}, {}},
        {CommandId::least_sure_line, QStringLiteral("least_sure_line"),
         bound({{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "最も不確かな行")),
         source(QT_TRANSLATE_NOOP("CommandTable", "下書きの未確認の行のうち、最も自信のない行を選択")), {}, {}},
        {CommandId::confirm_drafted_line, QStringLiteral("confirm_drafted_line"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_Return), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "下書きを確認")),
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行の下書きをそのまま確認し、次の未確認の行へ（Enter で打ち直すと確認になり、後の未確認の行が合わせ直される）")),
         {}, {}},
        {CommandId::next_singer, QStringLiteral("next_singer"), bound({{QKeySequence(Qt::ALT | Qt::Key_S), 0}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "歌い手の切り替え")),
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行の歌い手を次の歌い手に切り替え（最後の次はなし）")), {}, {}},
        {CommandId::edit_singers, QStringLiteral("edit_singers"), bound({{QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_S), 0}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "歌い手の編集")),
         source(QT_TRANSLATE_NOOP("CommandTable", "歌い手の一覧: 名前と種類を変え、追加・削除する（OK で一度に反映）")),
         source(QT_TRANSLATE_NOOP("CommandTable", "歌い手…")),
         source(QT_TRANSLATE_NOOP("CommandTable", "曲の歌い手に名前を付け、種類を選び、追加・削除します"))},
        {CommandId::toggle_background, QStringLiteral("toggle_background"), bound({{QKeySequence(Qt::ALT | Qt::Key_B), 0}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "背景ボーカルの切り替え")),
         source(QT_TRANSLATE_NOOP("CommandTable", "選択行を上の行の背景ボーカルにする/戻す")), {}, {}},
        {CommandId::paste_translation, QStringLiteral("paste_translation"), bound({{QKeySequence(Qt::ALT | Qt::Key_T), 0}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "翻訳として貼り付け")),
         source(QT_TRANSLATE_NOOP("CommandTable", "クリップボードの行を選択行からの翻訳として貼り付け")), {}, {}},
        {CommandId::paste_roman, QStringLiteral("paste_roman"), bound({{QKeySequence(Qt::ALT | Qt::Key_R), 0}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "読みとして貼り付け")),
         source(QT_TRANSLATE_NOOP("CommandTable", "クリップボードの行を選択行からの読みとして貼り付け")), {}, {}},
        // Ctrl+Shift+S splits a word in the edit field.
        {CommandId::save_lrc_as, QStringLiteral("save_lrc_as"),
         bound({{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), 0}}), Qt::WindowShortcut,
         source(QT_TRANSLATE_NOOP("CommandTable", "名前を付けて保存")),
         source(QT_TRANSLATE_NOOP("CommandTable", "名前を付けて保存（保存先を選んで LRC ファイルを書き出す）")), {},
         source(QT_TRANSLATE_NOOP("CommandTable", "保存先と名前を選んで、タイムタグ付きの歌詞を .lrc に書き出します"))},
        {CommandId::queue_song, QStringLiteral("queue_song"),
         bound({{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}, {QKeySequence(Qt::CTRL | Qt::Key_PageDown), +1}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "前/次の曲")),
         source(QT_TRANSLATE_NOOP("CommandTable", "曲キューの前/次の曲を歌詞と一緒に開く（未保存の変更は先に確認）")), {},
         {}},
        {CommandId::toggle_queue, QStringLiteral("toggle_queue"), bound({{QKeySequence(Qt::CTRL | Qt::Key_L), 0}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "曲キュー")),
         source(QT_TRANSLATE_NOOP("CommandTable", "曲キューを表示/非表示")), {}, {}},
        {CommandId::draft_queue, QStringLiteral("draft_queue"), bound({{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), 0}}),
         Qt::WindowShortcut, source(QT_TRANSLATE_NOOP("CommandTable", "キューを下書き")),
         source(QT_TRANSLATE_NOOP("CommandTable", "曲キューの、タイムタグのない歌詞の曲をすべて一曲ずつ下書きし、曲の横に LRC を書き出す（LRC のある曲は飛ばす。もう一度押すと中止）")),
         source(QT_TRANSLATE_NOOP("CommandTable", "キューを下書き")),
         source(QT_TRANSLATE_NOOP("CommandTable", "開いている曲のほかの、タイムタグのない歌詞の曲を一曲ずつ下書きし、曲の横に LRC を書き出します（Esc で中止）"))},

        {CommandId::open_audio, QStringLiteral("open_audio"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "音楽ファイルを開く")),
         source(QT_TRANSLATE_NOOP("CommandTable", "曲を開きます (%2)。ファイルをウィンドウにドロップしても開けます"))},
        {CommandId::open_folder, QStringLiteral("open_folder"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "フォルダを開く")),
         source(QT_TRANSLATE_NOOP("CommandTable", "フォルダの曲を曲キューに加えます。曲をいくつもドロップしても加えられます"))},
        {CommandId::open_lyrics, QStringLiteral("open_lyrics"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "歌詞ファイルを開く")),
         source(QT_TRANSLATE_NOOP("CommandTable", "歌詞ファイル (.lrc, .txt) を開きます。ファイルをウィンドウにドロップしても開けます"))},
        {CommandId::import_clipboard, QStringLiteral("import_clipboard"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "クリップボード取込")), source(QT_TRANSLATE_NOOP("CommandTable", "クリップボードの文字を歌詞として取り込みます"))},
        {CommandId::clear_all, QStringLiteral("clear_all"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "歌詞を全て削除")), source(QT_TRANSLATE_NOOP("CommandTable", "歌詞をすべて削除します"))},
        {CommandId::save_lrc, QStringLiteral("save_lrc"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "lrcファイルを書き出し")), source(QT_TRANSLATE_NOOP("CommandTable", "タイムタグ付きの歌詞を曲と同じ名前の .lrc に書き出します"))},
        {CommandId::copy_lrc, QStringLiteral("copy_lrc"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "歌詞をクリップボードにコピー")), source(QT_TRANSLATE_NOOP("CommandTable", "タイムタグ付きの歌詞をクリップボードにコピーします"))},
        {CommandId::extra_functions, QStringLiteral("extra_functions"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "その他機能")),
         source(QT_TRANSLATE_NOOP("CommandTable", "曲全体の下書き、空白の変換、自動追従の切り替え、テキスト書き出し、タイムスタンプの修正、スタンプ遅延の測定"))},
        {CommandId::draft_song_words, QStringLiteral("draft_song_words"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "下書き（ワードも）")),
         source(QT_TRANSLATE_NOOP("CommandTable", "タイムスタンプのない行とそのワードに、曲を聴いてタイムスタンプを提案します（ワードの区切り方は設定のとおり）"))},
        {CommandId::settings, QStringLiteral("settings"), {}, Qt::WindowShortcut, {}, {}, source(QT_TRANSLATE_NOOP("CommandTable", "設定")),
         source(QT_TRANSLATE_NOOP("CommandTable", "文字の大きさ、波形の色、改行コードなどの設定"))},
        {CommandId::help, QStringLiteral("help"), {}, Qt::WindowShortcut, {}, {}, source(QT_TRANSLATE_NOOP("CommandTable", "ヘルプ")),
         source(QT_TRANSLATE_NOOP("CommandTable", "キー操作の一覧とバージョン"))},
        {CommandId::key_settings, QStringLiteral("key_settings"), {}, Qt::WindowShortcut, {}, {},
         source(QT_TRANSLATE_NOOP("CommandTable", "キー設定")), source(QT_TRANSLATE_NOOP("CommandTable", "各操作のキーを変えます"))},
        {CommandId::apply_edit, QStringLiteral("apply_edit"), {}, Qt::WindowShortcut, {}, {}, source(QT_TRANSLATE_NOOP("CommandTable", "反映")),
         source(QT_TRANSLATE_NOOP("CommandTable", "編集欄の文字を選択行に反映します"))},
        {CommandId::rate_down, QStringLiteral("rate_down"), {}, Qt::WindowShortcut, {}, {}, QStringLiteral("-0.25x"),
         source(QT_TRANSLATE_NOOP("CommandTable", "再生速度を 0.25 倍下げます"))},
        {CommandId::rate_reset, QStringLiteral("rate_reset"), {}, Qt::WindowShortcut, {}, {}, QStringLiteral("1.0x"),
         source(QT_TRANSLATE_NOOP("CommandTable", "再生速度を 1.0 倍に戻します"))},
        {CommandId::rate_up, QStringLiteral("rate_up"), {}, Qt::WindowShortcut, {}, {}, QStringLiteral("+0.25x"),
         source(QT_TRANSLATE_NOOP("CommandTable", "再生速度を 0.25 倍上げます"))},
    };
    // clang-format on
}

// What the mouse does, after the keys in the help box.
const QStringList pointer_help = {
    source(QT_TRANSLATE_NOOP("CommandTable", "詳細波形: クリックでその位置へ移動、印をドラッグでタイムスタンプを移動（声の立ち上がりから 80 ms "
                   "以内ならそこへ、Shift を押しながらなら合わせない）、印をダブルクリックでその行を選択、"
                   "%1+ホイールで拡大/縮小")),
    source(QT_TRANSLATE_NOOP("CommandTable", "全体の波形・再生位置バー: クリックでその位置へ移動")),
    source(QT_TRANSLATE_NOOP("CommandTable", "歌詞の行をダブルクリック: その行のタイムスタンプの位置へ移動")),
};

} // namespace

const QList<Command> &command_table()
{
    // Built on the first call and then kept until the program ends, so the references and pointers
    // that command() and command_named() hand out stay valid. The platform's undo and redo keys
    // are also read just this once.
    static const QList<Command> table = build_table();
    return table;
}

// Every CommandId needs a row in the table. An id without one stops a debug build at the
// assertion, so a new id and its row have to be added together.
const Command &command(CommandId id)
{
    const QList<Command> &table = command_table();
    const auto row = std::find_if(table.cbegin(), table.cend(), [id](const Command &c) { return c.id == id; });
    Q_ASSERT(row != table.cend());
    return *row;
}

QString translated(const QString &text)
{
    // An empty text means that the row has none, and it stays empty so that callers can test for
    // it.
    if (text.isEmpty())
        return text;
    // The context has to be the same "CommandTable" that the QT_TRANSLATE_NOOP marks use, or the
    // lookup finds nothing. Without a translation Qt returns the source text itself.
    return QCoreApplication::translate("CommandTable", text.toUtf8().constData());
}

// Finds a row by its exact name, case included. Unlike command(), it accepts that there may be no
// such row and returns null then, which the caller has to check.
const Command *command_named(const QString &name)
{
    for (const Command &row : command_table()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

// The places of a command that a user can give a key, one for each default binding that is not an
// alias. An index into this list is the slot number used by the functions below and the position
// in a chosen list. For zoom_detail, slot 0 is Ctrl+= with +1 and slot 1 is Ctrl+- with -1; the
// alias Ctrl++ between them is left out.
QList<KeyBinding> key_slots(const Command &command)
{
    QList<KeyBinding> places;
    for (const KeyBinding &binding : command.bindings) {
        if (!binding.alias)
            places.append(binding);
    }
    // A command without default keys still gets one empty slot, so that a user can put a key on
    // it.
    if (places.isEmpty())
        places.append({QKeySequence(), 0});
    return places;
}

// The keys that really work for a command. With nothing chosen these are the defaults, aliases
// included. Once there is a choice it replaces all of them, and the aliases drop out too.
QList<KeyBinding> bindings_of(const Command &command, const KeyBindings &bindings)
{
    const auto chosen = bindings.chosen.constFind(command.id);
    if (chosen == bindings.chosen.cend())
        return command.bindings;
    QList<KeyBinding> places = key_slots(command);
    QList<KeyBinding> now;
    // Each chosen key takes the argument of its slot, so the direction belongs to the position and
    // not to the key. With an empty key and Ctrl+M chosen for zoom_detail, the result is the
    // single binding Ctrl+M with -1. The double bound lets a chosen list be shorter or longer than
    // the slots.
    for (qsizetype i = 0; i < places.size() && i < chosen->size(); ++i) {
        if (!chosen->at(i).isEmpty())
            now.append({chosen->at(i), places.at(i).argument});
    }
    return now;
}

// The key in one slot, or an empty sequence if the slot is cleared or out of range, as value()
// gives a default for a missing index. Unlike bindings_of(), it does not skip empty keys, so slot
// numbers stay aligned.
QKeySequence slot_key(const Command &command, qsizetype slot, const KeyBindings &bindings)
{
    const auto chosen = bindings.chosen.constFind(command.id);
    if (chosen != bindings.chosen.cend())
        return chosen->value(slot);
    return key_slots(command).value(slot).keys;
}

// Works on its own copy and returns it, so nothing changes for the program until the result goes
// to use_key_bindings(). It does not look for conflicts; key_refusal() does that.
KeyBindings with_slot_key(KeyBindings bindings, CommandId id, qsizetype slot, const QKeySequence &key)
{
    const Command &row = command(id);
    const QList<KeyBinding> places = key_slots(row);
    // A slot the command does not have leaves the bindings as they were.
    if (slot < 0 || slot >= places.size())
        return bindings;
    // The whole row is written out, because an entry in chosen replaces all of the command's
    // defaults. Giving slot 0 of move_line the key Ctrl+Up stores Ctrl+Up and Down; storing the
    // first alone would leave the second slot without a key.
    QList<QKeySequence> keys;
    for (qsizetype i = 0; i < places.size(); ++i)
        keys.append(i == slot ? key : slot_key(row, i, bindings));
    // If every slot is back at its default the entry is removed instead of stored. A stored copy
    // of the defaults would behave differently: bindings_of() would leave out the aliases, and
    // button_text() would treat the command as changed.
    bool defaults = true;
    for (qsizetype i = 0; i < places.size(); ++i)
        defaults = defaults && keys.at(i) == places.at(i).keys;
    if (defaults)
        bindings.chosen.remove(id);
    else
        bindings.chosen.insert(id, keys);
    return bindings;
}

namespace {

// The one set of bindings shared by the whole program. It starts with nothing chosen, so the
// defaults of the table apply until use_key_bindings() is called.
KeyBindings &bindings_in_use()
{
    static KeyBindings bindings;
    return bindings;
}

// Where a key is pressed by an arrow, the arrow stands for it.
const std::pair<const char *, const char *> ARROWS[] = {
    {"Left", "←"}, {"Right", "→"}, {"Up", "↑"}, {"Down", "↓"}};

// The name's last key and what comes before it ("Ctrl+" of "Ctrl+←").
std::pair<QString, QString> split_last_key(const QString &name)
{
    // A key named "+" ends in "++"; the last "+" before it splits.
    const qsizetype plus = name.size() > 1 ? name.lastIndexOf(QLatin1Char('+'), -2) : -1;
    // The search starts at the second-last character, so "Ctrl++" splits into "Ctrl+" and "+".
    // Without a separator plus is -1, and the first part is empty while the second is the whole
    // name, as with "Space".
    return {name.left(plus + 1), name.mid(plus + 1)};
}

bool is_arrow_pair(const QString &first, const QString &second)
{
    // The order counts: left comes before right and up before down. A user who swaps the two keys
    // sees them named separately, as "→ / ←".
    return (first == u"←" && second == u"→") || (first == u"↑" && second == u"↓");
}

// The keys named one by one with " / " between, a pair of opposite arrows
// with the same modifiers as one: "Ctrl+←/→".
QString named_keys(const QList<KeyBinding> &bindings, const QString &modifier)
{
    // Aliases and empty keys are dropped first, so that the two arrows of a pair end up next to
    // each other.
    QStringList names;
    for (const KeyBinding &binding : bindings) {
        if (!binding.alias && !binding.keys.isEmpty())
            names.append(key_name(binding.keys, modifier));
    }
    QStringList parts;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i + 1 < names.size()) {
            // Compares each name with the one after it. "Ctrl+←" and "Ctrl+→" share "Ctrl+" and
            // become "Ctrl+←/→", while "Ctrl+=" and "Ctrl+-" are no arrow pair and are joined
            // later as "Ctrl+= / Ctrl+-".
            const auto [before, last] = split_last_key(names.at(i));
            const auto [next_before, next_last] = split_last_key(names.at(i + 1));
            if (before == next_before && is_arrow_pair(last, next_last)) {
                parts.append(names.at(i) + QLatin1Char('/') + next_last);
                // Steps over the second key of the pair, which has just been named; the loop's own
                // increment then moves on to the next one.
                ++i;
                continue;
            }
        }
        parts.append(names.at(i));
    }
    return parts.join(QStringLiteral(" / "));
}

// Keys with a fixed part in every window and dialog: closing, moving the focus.
bool is_reserved_key(const QKeyCombination &key)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    switch (key.key()) {
    // Escape is reserved with whatever modifiers are held.
    case Qt::Key_Escape:
        return true;
    // Qt reports Shift+Tab as Key_Backtab, so both keys are tested. With another modifier, as in
    // Ctrl+Tab, the key is free to be chosen.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    default:
        return false;
    }
}

} // namespace

const KeyBindings &key_bindings_in_use()
{
    // A reference to the live set, not a copy: after use_key_bindings() it shows the new keys.
    // Copy it to keep the old ones.
    return bindings_in_use();
}

// Only stores the bindings. The window follows once CommandKeys::install() has remade the
// shortcuts and show_keys() has renewed the texts.
void use_key_bindings(const KeyBindings &bindings)
{
    bindings_in_use() = bindings;
}

QString key_name(const QKeySequence &key, const QString &modifier)
{
    // The portable form is the same on each platform and in each language, so the English names
    // compared below can be relied on. A sequence of several key presses is written with ", "
    // between them, and each press is renamed by itself.
    QString name = key.toString(QKeySequence::PortableText);
    QStringList keys = name.split(QStringLiteral(", "));
    for (QString &one : keys) {
        auto [before, last] = split_last_key(one);
        // Only the whole last part is compared, so a modifier or a longer key name is never
        // changed by accident.
        if (last == u"Return")
            last = QStringLiteral("Enter");
        for (const auto &[word, arrow] : ARROWS) {
            if (last == QLatin1StringView(word))
                last = QString::fromUtf8(arrow);
        }
        // On macOS Qt's Ctrl stands for the Command key, so "Ctrl+Shift+Z" becomes
        // "command+Shift+Z" there. The replacement is limited to the part before the last key.
        before.replace(QStringLiteral("Ctrl+"), modifier + QLatin1Char('+'));
        one = before + last;
    }
    return keys.join(QStringLiteral(", "));
}

// Whether the command is meant to work while the user types in an input field. It is judged by the
// default keys in the table and not by the chosen ones, so the answer stays the same when a user
// changes keys.
bool fires_in_text_fields(const Command &command)
{
    if (command.context == Qt::WidgetShortcut)
        return true;
    // One default key that a line edit needs for itself, aliases included, is enough to make the
    // answer false. A command with no default keys passes, because none_of() is true for an empty
    // list.
    return std::none_of(command.bindings.cbegin(), command.bindings.cend(),
                        [](const KeyBinding &binding) { return line_edit_uses_key(binding.keys[0]); });
}

QString command_title(const Command &command)
{
    if (!command.title.isEmpty())
        return translated(command.title);
    return translated(command.button_text);
}

// Returns the reason why key cannot go into the slot, ready to show to the user, or an empty
// string if it can. The bindings passed in are the ones being edited and need not be in use yet.
// The checks run from the key by itself, through clashes with other slots, to the needs of input
// fields, and the first one that fails gives the message.
QString key_refusal(const KeyBindings &bindings, CommandId id, qsizetype slot, const QKeySequence &key,
                    const QString &modifier)
{
    // An empty key clears the slot, which cannot clash with anything.
    if (key.isEmpty())
        return {};
    const QString name = key_name(key, modifier);
    // A shortcut has to be a single press, so a sequence such as "Ctrl+K, Ctrl+C" is turned down
    // here. The checks after this one can then look at key[0] alone.
    if (key.count() != 1 || key[0].key() == Qt::Key_unknown)
        return QCoreApplication::translate("CommandTable", "%1 は一つのキーではありません").arg(name);
    if (is_reserved_key(key[0]))
        return QCoreApplication::translate("CommandTable", "%1 はダイアログを閉じる・フォーカスを移すのに使われます").arg(name);
    for (const Command &row : command_table()) {
        const QList<KeyBinding> places = key_slots(row);
        if (row.id != id || !bindings.chosen.contains(id)) {
            // Another command's keys, or this command's defaults with their aliases.
            const QList<KeyBinding> now = bindings_of(row, bindings);
            for (const KeyBinding &binding : now) {
                // Compared with the keys that really work, so a default that the user has replaced
                // elsewhere is free again.
                if (binding.keys != key)
                    continue;
                // The slot's own default key, or an alias of it, is no conflict.
                const bool own = row.id == id && (binding.keys == places.value(slot).keys || binding.alias);
                if (!own)
                    return QCoreApplication::translate("CommandTable", "%1 は「%2」に使われています").arg(name, command_title(row));
            }
            continue;
        }
        // Reached only for the edited command when it already has chosen keys. The slot being
        // edited is skipped, so entering its present key again is accepted.
        for (qsizetype i = 0; i < places.size(); ++i) {
            if (i != slot && slot_key(row, i, bindings) == key)
                return QCoreApplication::translate("CommandTable", "%1 は「%2」に使われています").arg(name, command_title(row));
        }
    }
    // A command that also works inside input fields would take an editing key away from them, so
    // such a key is refused for it. Other commands may have it.
    if (fires_in_text_fields(command(id)) && line_edit_uses_key(key[0]))
        return QCoreApplication::translate("CommandTable", "%1 は入力欄の編集に使われるため、入力欄でも働く「%2」には使えません")
            .arg(name, command_title(command(id)));
    return {};
}

QString keys_text(const Command &command, const QString &modifier)
{
    return keys_text(command, key_bindings_in_use(), modifier);
}

// Takes the bindings as a parameter so that keys can be named before they are put in use. The
// result is empty if the command has no key.
QString keys_text(const Command &command, const KeyBindings &bindings, const QString &modifier)
{
    return named_keys(bindings_of(command, bindings), modifier);
}

QString button_text(const Command &command)
{
    const QString text = translated(command.button_text);
    // A default text that names its keys at its end, "… (Enter)", names the keys in use.
    if (!key_bindings_in_use().chosen.contains(command.id) || command.bindings.isEmpty() || !text.endsWith(QLatin1Char(')')))
        return text;
    // Cuts the text at its last "(" and trims it, because some texts have a space there and others
    // do not. With Ctrl+T chosen for stamp, "タイムスタンプ (Enter)" becomes "タイムスタンプ (Ctrl+T)", and with
    // its key cleared only "タイムスタンプ" is left.
    const QString base = text.left(text.lastIndexOf(QLatin1Char('('))).trimmed();
    const QString keys = keys_text(command, CTRL_CMD_STRING);
    return keys.isEmpty() ? base : QStringLiteral("%1 (%2)").arg(base, keys);
}

// Names the keys in use behind the tip, but adds no empty brackets for a command without keys. The
// modifier is filled in twice, in the tip's own "%1" and in the key names.
QString tooltip_text(const Command &command, const QString &modifier)
{
    const QString tip = filled(translated(command.tooltip), modifier);
    const QString keys = keys_text(command, modifier);
    if (keys.isEmpty())
        return tip;
    return QStringLiteral("%1 (%2)").arg(tip, keys);
}

namespace {

// Name of the dynamic property that links a button to its row. Writing and reading both go through
// this constant, as a differing name would just look like an unmarked button.
constexpr const char *COMMAND_PROPERTY = "tavrinel_command";

} // namespace

void mark_command_button(QObject &button, CommandId id)
{
    // Stored as a plain int, which QVariant holds without the enum being registered as a type.
    button.setProperty(COMMAND_PROPERTY, static_cast<int>(id));
}

std::optional<CommandId> command_of_button(const QObject &button)
{
    const QVariant id = button.property(COMMAND_PROPERTY);
    // A button that was never marked gives an invalid QVariant. It has to be caught before
    // toInt(), which would turn it into 0 and so into an ordinary id.
    if (!id.isValid())
        return std::nullopt;
    return static_cast<CommandId>(id.toInt());
}

// Puts the help box together from the keys in use at the moment of the call, so it has to be
// called again after the keys change. The empty strings in the list become blank lines between the
// sections.
QString help_text(const QString &modifier, const QString &version)
{
    QStringList lines = {
        QCoreApplication::translate("CommandTable", "【保存処理について】"),
        QCoreApplication::translate("CommandTable", "　保存ボタンを押すと、作成した歌詞が現在再生している音声ファイルと同ディレクトリに「音楽ファイル名.lrc」として保存されます。"),
        QCoreApplication::translate("CommandTable", "　任意の場所に保存したい場合は、設定ダイアログで「保存時に場所を選択する」にチェックを入れてください。"),
        QString(),
        QCoreApplication::translate("CommandTable", "【操作説明】"),
    };
    for (const Command &row : command_table()) {
        // A row appears only if it has a help line and at least one working key, so a command
        // whose keys were all cleared disappears from the list. For move_line with its default
        // keys the line starts with "↑/↓: ".
        if (!row.help.isEmpty() && !bindings_of(row, key_bindings_in_use()).isEmpty())
            lines.append(keys_text(row, modifier) + QStringLiteral(": ") + filled(translated(row.help), modifier));
    }
    // Mouse gestures do not depend on the bindings, so these lines are listed whatever keys are
    // chosen; only the modifier's name is filled in.
    for (const QString &gesture : pointer_help)
        lines.append(filled(translated(gesture), modifier));
    lines.append(QString());
    lines.append(QCoreApplication::translate("CommandTable", "バージョン: %1").arg(version));
    return lines.join(QLatin1Char('\n'));
}

} // namespace tavrinel

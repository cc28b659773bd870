/*
 * Picks the accessible name and description for one state of the whole-song view, each passed
 * through Qt's translation before the song name or error is put in for %1.
 */
#include "waveform/overview_texts.h"

#include <QCoreApplication>

namespace tavrinel {

OverviewTexts overview_texts(OverviewState state, const QString &song_name, const QString &error)
{
    switch (state) {
    case OverviewState::drawing:
        return {QCoreApplication::translate("OverviewTexts", "曲全体の波形: %1 を描画中").arg(song_name),
                QCoreApplication::translate("OverviewTexts", "波形を描画中...")};
    case OverviewState::drawn:
        return {QCoreApplication::translate("OverviewTexts", "曲全体の波形: %1").arg(song_name),
                QCoreApplication::translate("OverviewTexts", "クリックした位置へ再生位置を移します")};
    case OverviewState::failed:
        return {QCoreApplication::translate("OverviewTexts", "曲全体の波形: %1 を描画できません").arg(song_name),
                QCoreApplication::translate("OverviewTexts", "描画エラー: %1").arg(error)};
    // Leaves the switch rather than returning, so the text below also answers for a value outside
    // the enumerators.
    case OverviewState::no_song:
        break;
    }
    return {QCoreApplication::translate("OverviewTexts", "曲全体の波形: 曲がまだありません"),
            QCoreApplication::translate("OverviewTexts",
                                        "「音楽ファイルを開く」か、曲のファイルをここにドロップしてください。")};
}

} // namespace tavrinel

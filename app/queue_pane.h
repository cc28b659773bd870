#pragma once

// The song queue as the window shows it: a dock beside the panes with the
// songs, where their lyrics are and their states, a filter that keeps only
// the songs not done, and the buttons of the queue's commands. It shows the
// queue's model and says what the person asked for; the window acts.

#include "app/command_table.h"

#include <QDockWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace tavrinel {

class NotDoneFilter;
class SongQueue;

class QueuePane : public QDockWidget
{
    Q_OBJECT

public:
    explicit QueuePane(SongQueue &queue, QWidget *parent = nullptr);

    [[nodiscard]] bool only_not_done() const;
    void set_only_not_done(bool on);
    // Shows the queue's current song in the list.
    void show_current();
    // The queue's drafts under way: the song being drafted (index among
    // count), how far it is and how far the whole run is (0..1).
    void show_drafting(const QString &song, int index, int count, double song_done, double overall);
    void hide_drafting();

signals:
    // A row of the queue (not of the filter) was double-clicked or activated.
    void song_chosen(int row);
    void command_requested(CommandId id);
    // The stop button of the queue's drafts.
    void stop_drafting();
    // The person closed the pane by its own button.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *command_button(CommandId id, const char *object_name);
    void show_count();
    void size_columns();

    SongQueue &m_queue;
    NotDoneFilter *m_filter = nullptr;
    QTreeView *m_view = nullptr;
    QCheckBox *m_not_done = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_drafting = nullptr;
    QProgressBar *m_draft_progress = nullptr;
    QPushButton *m_stop_drafting = nullptr;
};

} // namespace tavrinel

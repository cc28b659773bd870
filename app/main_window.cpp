#include "app/main_window.h"
#include "app/metadata_fields.h"

#include "app/app_constants.h"
#include "app/button_focus.h"
#include "app/command_keys.h"
#include "app/display_language.h"
#include "app/file_drop_filter.h"
#include "app/footer_bar.h"
#include "app/line_list_delegate.h"
#include "app/lyrics_list_words.h"
#include "app/lyrics_list_view.h"
#include "app/queue_controller.h"
#include "app/queue_pane.h"
#include "app/settings_store.h"
#include "app/window_placement.h"
#include "lyrics/recovery_autosave.h"
#include "playback/transport_bar.h"
#include "timing/draft_controller.h"
#include "timing/draft_review.h"
#include "timing/key_press_recorder.h"
#include "timing/word_mode_controller.h"
#include "waveform/detail_view_controller.h"
#include "waveform/detail_view_layout.h"
#include "waveform/detail_waveform_widget.h"
#include "waveform/marquee_label.h"
#include "waveform/waveform_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tavrinel {

namespace {

// Gives every widget its member name, so that it can be found by name.
template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

// Beside the recovery folder, in the program's data folder: a list of a
// thousand songs with their facts is a document of its own, not a setting.
QString queue_file()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quenby4417/Tavrinel/queue.json"));
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<UserDialogs> user_dialogs, QWidget *parent)
    : QMainWindow(parent)
    , dialogs(user_dialogs ? std::move(user_dialogs) : std::make_unique<QtUserDialogs>())
    , settings(program_settings_store())
    , config(read_settings(settings))
    , session(std::make_unique<SongSession>())
    , key_presses(new KeyPressRecorder(this))
{
    // The buttons' texts and the tooltips name the person's keys from the start.
    use_key_bindings(config.keys);
    setWindowTitle(QStringLiteral("Tavrinel(Quenby4417)[*]"));
    connect(&document, &LyricsDocument::modified_changed, this, &QWidget::setWindowModified);
    connect(&document, &LyricsDocument::metadata_changed, this, &MainWindow::show_document_metadata);
    resize(1200, 760);

    metadata_fields = new MetadataFields;
    // A field's edit becomes one undo step when its editing finishes.
    connect(metadata_fields, &MetadataFields::edited, this, &MainWindow::commit_metadata_fields);

    wave_label = named(new WaveformWidget, "wave_label");

    transport = named(new TransportBar, "transport");
    connect(transport, &TransportBar::seek_requested, this, &MainWindow::on_slider_changed);
    connect(transport, &TransportBar::command_requested, this, [this](CommandId id) { run_command(id); });
    connect(transport, &TransportBar::rate_entered, this, &MainWindow::change_rate);
    connect(transport, &TransportBar::rate_refused, this, &MainWindow::refuse_rate);
    // The stored volume (within the slider's range) before the bar reports
    // changes, so that start-up writes no volume back.
    const int stored_volume = std::clamp(config.volume, 0, 100);
    transport->show_volume(stored_volume);
    session->player().set_volume(stored_volume);
    connect(transport, &TransportBar::volume_changed, this, &MainWindow::on_volume_changed);

    audio_name_label = named(new MarqueeLabel(tr("音声ファイル: (未読み込み)")), "audio_name_label");
    audio_name_label->setAlignment(Qt::AlignCenter);
    audio_name_label->setFixedHeight(30);

    auto *left_pane = new QWidget;
    build_left_pane(left_pane);

    list_view = named(new LyricsListView, "list_view");
    list_view->setSelectionMode(QAbstractItemView::SingleSelection);
    list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_words = std::make_unique<LyricsListWords>(list_view, document);
    list_view->setModel(&document);
    connect(list_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::on_select_line);
    connect(list_view, &QListView::doubleClicked, this, &MainWindow::on_double_click_seek);
    // A reset drops the selection without a signal; clearing it first makes
    // the loss an ordinary selection change, as emptying a list is.
    connect(&document, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { list_view->selectionModel()->clear(); });
    // The edit field shows the selected line as the document has it, after
    // any change of that line, whoever made it.
    connect(&document, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &top, const QModelIndex &bottom) {
        const int row = selected_row();
        if (row >= top.row() && row <= bottom.row())
            mirror_selected_line();
    });
    edit_line = named(new QLineEdit, "edit_line");
    translation_line = named(new QLineEdit, "translation_line");
    translation_line->setPlaceholderText(tr("翻訳（Enter で反映）"));
    reading_line = named(new QLineEdit, "reading_line");
    reading_line->setPlaceholderText(tr("読み（Enter で反映）"));
    for (const LayerKind kind : {LayerKind::translation, LayerKind::roman}) {
        QLineEdit *field = layer_field(kind);
        connect(field, &QLineEdit::editingFinished, this, [this, field, kind] {
            if (field->isModified())
                apply_layer(kind);
        });
    }
    command_keys = new CommandKeys(*this, *edit_line);
    connect(command_keys, &CommandKeys::button_clicked, this, [this](CommandId id) { run_command(id); });
    connect(command_keys, &CommandKeys::key_pressed, this, [this](CommandId id, int argument) {
        if (!keys_may_fire())
            return;
        // Return may finish a field's editing instead of stamping.
        if (id == CommandId::stamp)
            on_return_key();
        else
            run_command(id, argument);
        // A dialog the key showed has closed: the window takes the keys
        // again, as a window manager would give them, as after a button.
        if (!isActiveWindow() && !QApplication::activeModalWidget())
            activateWindow();
    });
    btn_apply = command_keys->button(CommandId::apply_edit, "btn_apply");
    btn_timestamp = command_keys->button(CommandId::stamp, "btn_timestamp");
    btn_insert = command_keys->button(CommandId::insert_line, "btn_insert");
    edit_label = named(new QLabel(tr("選択行編集")), "edit_label");
    detail = std::make_unique<DetailViewController>(document, *session, config, [this] { return selected_row(); });
    word_controller = std::make_unique<WordModeController>(document, list_view, list_words->delegate(), detail->view(), edit_line);
    command_keys->name_keys_in_tooltip(*detail->view(), CommandId::zoom_detail);
    auto *right_pane = new QWidget;
    build_right_pane(right_pane);

    hsplitter = named(new QSplitter(Qt::Horizontal), "hsplitter");
    hsplitter->addWidget(left_pane);
    hsplitter->addWidget(right_pane);
    hsplitter->setSizes({360, 840});
    left_pane->setMinimumWidth(1);
    right_pane->setMinimumWidth(1);

    footer = named(new FooterBar(this), "footer");
    connect(footer, &FooterBar::command_requested, this, [this](CommandId id) { run_command(id); });
    auto *central = new QWidget;
    auto *central_layout = new QVBoxLayout(central);
    central_layout->addWidget(hsplitter, 1);
    central_layout->addWidget(footer, 0);
    setCentralWidget(central);

    setStatusBar(messages.bar());

    session->set_follows(config.auto_follow_lyrics);
    follow_status_label = named(new QLabel, "follow_status_label");
    messages.bar()->addPermanentWidget(follow_status_label);
    update_follow_status_display();
    word_controller->add_labels_to(messages.bar());
    word_controller->show_mode(selected_row());
    connect(word_controller.get(), &WordModeController::status_message, this,
            [this](const QString &text) { show_status(text, STATUS_TOAST_SHOWTIME); });

    connect_song_session();
    connect(&timer, &QTimer::timeout, this, &MainWindow::on_tick);
    timer.start(10);

    // The draft of the whole song and its review; the list and the marks show the drafted lines.
    draft = new DraftController({.document = document,
                                 .session = *session,
                                 .messages = messages,
                                 .dialogs = *dialogs,
                                 .dialog_parent = this,
                                 .has_song_for_stamps = [this] { return has_song_for_stamps(); },
                                 .word_mode_on = [this] { return word_controller->state().is_on(); },
                                 .stamp_trim = [this] { return stamp_trim(); },
                                 .selected_row = [this] { return selected_row(); },
                                 .select_row =
                                     [this](int row) {
                                         set_current_row(row);
                                         scroll_to_row(row, true);
                                     }},
                                this);
    list_words->delegate()->set_draft_review(&draft->review());
    detail->set_drafted_rule([this](int row) { return draft->review().is_drafted(row); });
    connect(detail.get(), &DetailViewController::drafted_line_retimed, draft, &DraftController::refit_after_correction);
    connect(&draft->review(), &DraftReview::changed, this, [this] {
        list_view->viewport()->update();
        show_stamp_markers();
    });
    connect_position_views();
    // The detail view seeks on a click and selects a line whose mark is double-clicked.
    DetailWaveformWidget *detail_view = detail->view();
    connect(detail_view, &DetailWaveformWidget::pressed, this, &MainWindow::release_text_field_focus);
    connect(detail_view, &DetailWaveformWidget::seek_requested, this, &MainWindow::seek_from_view);
    connect(detail_view, &DetailWaveformWidget::line_activated, this, [this](int row) {
        if (row < 0 || row >= document.lines().size())
            return;
        // As a click on the list: a selection by hand.
        set_current_row(row);
        scroll_to_row(row, true);
    });
    connect(detail.get(), &DetailViewController::status_message, this,
            [this](const QString &text) { show_status(text, STATUS_TOAST_SHOWTIME); });
    command_keys->install();
    apply_font_size(config.lyrics_font_size);
    list_words->show_word_tags_hidden(config.hide_word_tags);
    apply_word_split();
    start_autosave();
    // The song queue, in its pane at the left.
    queue = std::make_unique<QueueController>(
        QueueController::Window{.session = *session,
                                .document = document,
                                .lyrics_tie = lyrics_tie,
                                .draft_review = draft->review(),
                                .messages = messages,
                                .dialogs = *dialogs,
                                .config = config,
                                .settings = settings,
                                .dialog_parent = this,
                                .settle_unsaved_changes = [this] { return settle_unsaved_changes(); },
                                .open_song = [this](const QString &song) { load_audio(song); },
                                .open_lyrics = [this](const QString &lyrics) { return load_lyrics(lyrics); },
                                .open_lyrics_from_tags = [this](const QString &song) { return open_lyrics_from_tags(song); },
                                .select_row =
                                    [this](int row) {
                                        const QScopedValueRollback programmatic(_is_programmatic_selection, true);
                                        set_current_row(row);
                                        scroll_to_row(row, true);
                                    },
                                .set_title = [this](const QString &title) { setWindowTitle(title); }},
        queue_file());
    addDockWidget(Qt::LeftDockWidgetArea, queue->pane());
    connect(queue->pane(), &QueuePane::command_requested, this, [this](CommandId id) { run_command(id); });
    queue->load();

    // No button keeps the keys from the window's commands.
    keep_buttons_off_the_keys(this, list_view);

    setAcceptDrops(true);
    auto *drops = new FileDropFilter(this);
    installEventFilter(drops);
    connect(drops, &FileDropFilter::drag_refused, this,
            [this](const QString &why) { show_status(why, STATUS_TOAST_SHOWTIME); });
    connect(drops, &FileDropFilter::drop_refused, this,
            [this](const QString &why) { show_error(why, STATUS_TOAST_SHOWTIME); });
    connect(drops, &FileDropFilter::dropped, this, &MainWindow::open_files);
    add_first_start_hints();
    fit_small_screens();
    restore_window_layout(*this, *hsplitter, *detail_splitter, config);
}

MainWindow::~MainWindow()
{
    // A normal end: the work is saved, or the user chose to leave it.
    discard_recovery();
    // Taking the window apart is no user's action: a field losing the focus
    // and the list losing its rows must reach no command of a window that is
    // half gone.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        disconnect(field, nullptr, this, nullptr);
    disconnect(metadata_fields, nullptr, this, nullptr);
    disconnect(list_view->selectionModel(), nullptr, this, nullptr);
    // The document goes before the view that shows it.
    list_view->setModel(nullptr);
    // So does the queue, with its pane.
    queue.reset();
}

void MainWindow::build_left_pane(QWidget *pane)
{
    auto *layout = new QVBoxLayout(pane);
    // The metadata takes what it needs; the whole-song waveform takes the rest.
    layout->addWidget(metadata_fields, 0);

    auto *wave_group = new QWidget;
    auto *wave_layout = new QVBoxLayout(wave_group);
    // The pane's own margins are enough.
    wave_layout->setContentsMargins(0, 0, 0, 0);
    wave_layout->addWidget(audio_name_label);
    wave_layout->addWidget(wave_label, 1);
    wave_layout->addWidget(transport);
    layout->addWidget(wave_group, 1);
}

void MainWindow::build_right_pane(QWidget *pane)
{
    auto *layout = new QVBoxLayout(pane);
    // The list and the detail view share the room as the user splits it; a
    // taller window gives both more.
    detail_splitter = named(new QSplitter(Qt::Vertical), "detail_splitter");
    detail_splitter->addWidget(list_view);
    detail_splitter->addWidget(detail->view());
    detail_splitter->setChildrenCollapsible(false);
    // The splitter shares by each side's wanted height times its factor: the
    // list a little more than half, and the detail view never less than it
    // wants on a 1366 x 768 screen.
    detail_splitter->setStretchFactor(0, 5);
    detail_splitter->setStretchFactor(1, 3);
    layout->addWidget(detail_splitter, 1);
    auto *edit_row = new QHBoxLayout;
    edit_row->addWidget(edit_label);
    edit_row->addWidget(edit_line, 3);
    // Beside the line, so the window is no taller than before.
    edit_row->addWidget(translation_line, 2);
    edit_row->addWidget(reading_line, 2);
    edit_row->addWidget(btn_apply);
    layout->addLayout(edit_row);
    layout->addWidget(btn_timestamp);
    layout->addWidget(btn_insert);
}

bool MainWindow::settle_unsaved_changes()
{
    if (!document.is_modified())
        return true;
    switch (dialogs->ask_save_changes(this, QStringLiteral("Tavrinel"), tr("変更を保存しますか？"))) {
    case UserDialogs::SaveChoice::Save:
        save_lrc();
        // A cancelled or failed save keeps the work where it is.
        return !document.is_modified();
    case UserDialogs::SaveChoice::Discard:
        return true;
    case UserDialogs::SaveChoice::Cancel:
        break;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (settle_unsaved_changes()) {
        remember_window_layout(*this, *hsplitter, *detail_splitter, config, settings);
        queue->save();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::apply_word_split()
{
    // A value edited by hand that names no choice splits as the default does.
    document.set_word_split(word_split_from_name(config.word_split).value_or(WordSplit::words));
    word_controller->show_line(selected_row());
}

void MainWindow::apply_font_size(int size)
{
    QFont font = QApplication::font();
    font.setPointSize(size);
    transport->set_label_font(font);
    const QList<QWidget *> targets = {list_view, edit_line, edit_label, btn_apply, btn_timestamp, btn_insert, footer,
                                      audio_name_label};
    for (QWidget *widget : targets)
        widget->setFont(font);
    metadata_fields->set_text_font(font);
    audio_name_label->setFixedHeight(QFontMetrics(font).height() + 10);
}

void MainWindow::update_follow_status_display()
{
    const QString color = session->follows() ? QStringLiteral("lime") : QStringLiteral("orange");
    follow_status_label->setText(session->follows() ? tr("【自動追従: ON】")
                                                    : tr("【自動追従: OFF】"));
    follow_status_label->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; margin-right: 10px;").arg(color));
}

void MainWindow::on_select_line()
{
    // Any selection change the tick did not make switches the follow off.
    if (!_is_programmatic_selection && session->follows()) {
        session->set_follows(false);
        config.auto_follow_lyrics = false;
        write_settings(settings, config, {settings_keys::auto_follow_lyrics});
        update_follow_status_display();
        show_status(tr("手動選択を検知したため自動追従を OFF にしました"), STATUS_TOAST_SHOWTIME);
    }
    mirror_selected_line();
}

void MainWindow::mirror_selected_line()
{
    const int row = selected_row();
    const QString text = row < 0 ? QString() : document.lines().at(row);
    // Setting the same text again would move the cursor of a field being edited.
    if (edit_line->text() != text)
        edit_line->setText(text);
    mirror_selected_layers();
    word_controller->show_line(selected_row());
}

int MainWindow::current_row() const
{
    return list_view->currentIndex().row();
}

int MainWindow::selected_row() const
{
    const QModelIndexList selected = list_view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void MainWindow::set_current_row(int row)
{
    list_view->selectionModel()->setCurrentIndex(document.index(row), QItemSelectionModel::ClearAndSelect);
}

void MainWindow::scroll_to_row(int row, bool centre)
{
    const QModelIndex index = document.index(row);
    if (index.isValid())
        list_view->scrollTo(index, centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    release_text_field_focus();
    QMainWindow::mousePressEvent(event);
}

void MainWindow::release_text_field_focus()
{
    QWidget *focused = focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        focused->clearFocus();
}

void MainWindow::show_status(const QString &text, int timeout_ms)
{
    messages.show(text, timeout_ms);
}

void MainWindow::show_lasting_status(const QString &text)
{
    messages.show_lasting(text);
}

void MainWindow::show_error(const QString &message, int timeout_ms)
{
    messages.show_error(message, timeout_ms);
}

} // namespace tavrinel

#pragma once

#include "core/overview/inbox.h"
#include "desktop/tray_styles.h"
#include "views/controls/painted_button.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ImageCache;
class MacApp;
class PushButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Spinner;
class Theme;

//! One waiting draft in the tray's panel: the project's tile, the file's name, "v<v> by
//! <author> · <project>", the note, and "Approve" (a spinner while approving). A click
//! outside the button opens the draft in the main window.
class DraftItem : public PaintedButton
{
    Q_OBJECT
public:
    DraftItem(MacApp &mac, const Theme &theme, const TrayStyles &styles, ImageCache *images, const Inbox::Draft &draft,
              QWidget *parent = nullptr);

    const Inbox::Draft &draft() const { return m_draft; }
    PushButton *approveButton() const { return m_approve; }
    Spinner *spinner() const { return m_spinner; }
    //! Shows the spinner in place of the button while the draft is being approved.
    void setApproving(bool approving);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TrayStyles &m_styles;
    Inbox::Draft m_draft;
    PushButton *m_approve;
    Spinner *m_spinner;
};

//! A command row of the panel: a symbol, the title, and a shortcut's text at the end.
class MenuRow : public PaintedButton
{
    Q_OBJECT
public:
    MenuRow(const TrayStyles &styles, const QString &symbol, const QString &title, const QString &shortcut,
            QWidget *parent = nullptr);

    QString shortcutText() const { return m_shortcut; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TrayStyles &m_styles;
    QString m_symbol;
    QString m_shortcut;
};

//! The tray's panel: the drafts waiting for the user with their approve buttons (or
//! what stands in their place), the inbox's last error, and the commands to ask, open
//! the main window and quit. Follows the account, the inbox and the theme. A row that
//! goes with the keyboard on it (its draft approved) hands the focus to a stop near it,
//! with no ring for a move the user didn't make.
class InboxMenu : public QWidget
{
    Q_OBJECT
public:
    InboxMenu(MacApp &mac, Theme &theme, ImageCache *images, std::function<void()> quit, QWidget *parent = nullptr);

    QList<DraftItem *> items() const;
    QLabel *waitingLabel() const { return m_waiting; }
    QLabel *errorLabel() const { return m_error; }
    QScrollArea *list() const { return m_list; }
    MenuRow *askRow() const { return m_ask; }
    MenuRow *openRow() const { return m_open; }
    MenuRow *quitRow() const { return m_quit; }
    //! The text standing in for the list: the empty state or the sign-in hint.
    QWidget *placeholder() const { return m_placeholder; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void rebuild();
    void showApproving();

    MacApp &m_mac;
    Theme &m_theme;
    ImageCache *m_images;
    std::function<void()> m_quitApp;
    TrayStyles m_styles;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QLabel *m_waiting = nullptr;
    QLabel *m_error = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_placeholder = nullptr;
    MenuRow *m_ask = nullptr;
    MenuRow *m_open = nullptr;
    MenuRow *m_quit = nullptr;
};

#pragma once

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
struct SheetStyle;

//! The frame of a form sheet: title and subtitle on top, the fields in a body that
//! scrolls when the sheet would grow past its maximum height, and a button row with
//! one leading view and the actions at the trailing end. Fixed width. As the only view
//! of a window (a dialog), it keeps that window as tall as the whole form, up to the
//! maximum: when shown, and after every change of its content once the layouts have run
//! (rows made while the sheet shows appear only on the next turn of the event loop).
class Sheet : public QWidget
{
    Q_OBJECT
public:
    Sheet(const SheetStyle &style, const QString &title, const QString &subtitle, int width,
          QWidget *parent = nullptr);

    //! Adds a field under the ones added before; the sheet takes ownership.
    void addContent(QWidget *content);
    //! Adds a button at the trailing end of the button row, after the ones added before.
    void addAction(QWidget *action);
    //! Replaces the view at the leading end of the button row (deleting the previous one).
    void setLeading(QWidget *leading);

    QString title() const;
    QString subtitle() const;
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QScrollArea *body() const { return m_body; }
    //! Scrolls the body to \a content, one of its fields, once the sheet has fitted what
    //! it shows now: a sentence that just appeared is read where the form is cut.
    void reveal(QWidget *content);
    //! Puts \a text on \a line, a sentence of the body, and reveals it; hides the line
    //! while there is no text.
    void showLine(QLabel *line, const std::optional<QString> &text);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyStyle();
    void fitLater();
    //! Sets the minimum height to the whole form's and sizes the window to it.
    void fit();

    const SheetStyle &m_style;
    QLabel *m_title;
    QLabel *m_subtitle;
    QScrollArea *m_body;
    QVBoxLayout *m_content;
    QHBoxLayout *m_buttons;
    QWidget *m_leading = nullptr;
    bool m_fitQueued = false;
};

#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
struct SheetStyle;

//! The frame of a form sheet: title and subtitle on top, the fields in a body that
//! scrolls when the sheet would grow past its maximum height, and a button row with
//! one leading view and the actions at the trailing end. Fixed width.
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
    void setSubtitle(const QString &subtitle);
    QScrollArea *body() const { return m_body; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const SheetStyle &m_style;
    QLabel *m_title;
    QLabel *m_subtitle;
    QScrollArea *m_body;
    QVBoxLayout *m_content;
    QHBoxLayout *m_buttons;
    QWidget *m_leading = nullptr;
};

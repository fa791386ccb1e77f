#pragma once

#include "views/controls/painted_button.h"

#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <optional>

struct StoryFieldStyle;

//! The caption over a card field: upper case, small, tracked, muted.
class FieldLabel : public QLabel
{
    Q_OBJECT
public:
    FieldLabel(const StoryFieldStyle &style, const QString &text, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void dress();

    const StoryFieldStyle &m_style;
};

//! A small pull-down field: an outlined face with the title and a chevron that opens
//! menu(), which the owner fills. When not editable only the title shows, as plain
//! text with no outline, no chevron and no menu.
class SmallMenu : public PaintedButton
{
    Q_OBJECT
public:
    explicit SmallMenu(const StoryFieldStyle &style, QWidget *parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString &title);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    //! Adds an item whose text is shown as it stands (an "&" is no shortcut mark).
    void addChoice(const QString &text, const std::function<void()> &chosen);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const StoryFieldStyle &m_style;
    bool m_editable = false;
};

//! A whole-number field that commits on Return and when it loses focus. A value of 0
//! with a placeholder shows the empty field (so the placeholder). Text that is no whole
//! number is refused: the field is marked invalid and nothing is saved.
class NumberField : public QLineEdit
{
    Q_OBJECT
public:
    NumberField(const StoryFieldStyle &style, const QString &placeholder, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    //! Shows the value unless the user is typing.
    void setValue(qint64 value);
    //! The placeholder; the value 0 shows as the empty field while it is not empty.
    void setPrompt(const QString &prompt);
    //! True while the text shown was refused.
    bool isInvalid() const { return m_invalid; }

    //! Spaces and tabs at either end dropped, empty is 0, else an optional sign and
    //! decimal digits within the 64-bit range; anything else is none.
    static std::optional<qint64> parse(const QString &text);

    //! Parses the text; saves a parsed number that differs from the value, marks
    //! anything else invalid.
    void commit();

    QSize sizeHint() const override;

Q_SIGNALS:
    //! The parsed number; the owner writes it and passes the new value back.
    void save(qint64 value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showValue();
    void setInvalid(bool invalid);

    const StoryFieldStyle &m_style;
    qint64 m_value = 0;
    bool m_invalid = false;
};

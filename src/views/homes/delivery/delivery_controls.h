#pragma once

#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

#include <QWidget>

#include <functional>

class LazyColumn;
class Theme;

namespace Homes::Delivery {

//! A whole row that is one button: its label fills it, and a click anywhere on it,
//! gaps between texts included, reaches the button. The label alone decides what
//! changes under the pointer; it follows hoverChanged() or reads isHovered().
class RowButton : public PaintedButton
{
    Q_OBJECT
public:
    //! Takes `label`.
    explicit RowButton(QWidget *label, QWidget *parent = nullptr);

    QWidget *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_label;
};

//! A symbol and a title on one line, centred on it, `spacing` apart: the symbol
//! `icon` pixels square, the title in the label's font; both in one colour token.
//! The title is plain text.
class IconLabel : public QWidget
{
    Q_OBJECT
public:
    IconLabel(Theme &theme, const QString &symbol, const QString &title, int spacing, int icon,
              QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    void setSymbol(const QString &symbol);
    Color::Token token() const { return m_token; }
    void setToken(Color::Token token);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QString m_symbol;
    QString m_title;
    int m_spacing;
    int m_icon;
    Color::Token m_token = Color::Token::ink;
};

//! Fills `column`, new, with a row per key, made by `row` near the view, a divider above
//! every row but the first. A row not built yet takes the height the first row wants on
//! its own, one more under its divider. Place the column in its panel first, so that it
//! finds the scroll area around.
void setDividedRows(LazyColumn *column, Theme &theme, const QStringList &keys, const std::function<QWidget *(qsizetype)> &row);

} // namespace Homes::Delivery

#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

//! A small bold symbol close to its title (4 apart). The symbol takes \a iconColor, or
//! the title's primary text colour when none; the title shows as plain text.
class TightLabel : public QWidget
{
    Q_OBJECT
public:
    TightLabel(const QString &symbol, const QString &title, const QFont &font, const QColor &titleColor,
               const QColor &iconColor, QWidget *parent = nullptr);

    QString title() const;
    QString symbol() const { return m_symbol; }
    QColor iconColor() const { return m_iconColor; }

private:
    QString m_symbol;
    QColor m_iconColor;
    QLabel *m_title;
};

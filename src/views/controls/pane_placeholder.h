#pragma once

#include <QWidget>

struct StateStyle;

//! Stands in for a pane of a later part of the desk, naming what will stand there.
class PanePlaceholder : public QWidget
{
    Q_OBJECT
public:
    //! With a \a symbol, its image shows above the title.
    PanePlaceholder(const StateStyle &style, const QString &title, const QString &text, QWidget *parent = nullptr,
                    const QString &symbol = {});

    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const StateStyle &m_style;
    QString m_title;
};

#pragma once

#include <QWidget>

class PushButton;
class QVBoxLayout;
struct PushButtonStyle;
struct StateStyle;

//! A pane with nothing else to show: an optional symbol, a title and a text, centred;
//! it stands in for later parts of the desk, failures and pointers elsewhere.
class PanePlaceholder : public QWidget
{
    Q_OBJECT
public:
    //! With a \a symbol, its image shows above the title.
    PanePlaceholder(const StateStyle &style, const QString &title, const QString &text, QWidget *parent = nullptr,
                    const QString &symbol = {});

    QString title() const { return m_title; }
    //! A button under the text.
    PushButton *addButton(const PushButtonStyle &style, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const StateStyle &m_style;
    QString m_title;
    QVBoxLayout *m_layout;
};

#pragma once

#include <QLineEdit>

struct ExplorerStyle;

//! The line in which a new node is named or a node renamed. It takes the focus when
//! shown and, one event-loop turn later, selects the name up to its last "."; Return
//! commits whatever is typed, Escape cancels, and losing the focus commits unless the
//! text is blank, then cancels. It answers once: the first of these wins.
class NameField : public QLineEdit
{
    Q_OBJECT

public:
    NameField(const ExplorerStyle &style, const QString &text, const QString &prompt, QWidget *parent = nullptr);

    //! Takes the look of the style again, after it changed.
    void restyle();

    //! The field with its icon, laid out as a tree row at \a depth.
    static QWidget *row(const ExplorerStyle &style, int depth, const QString &symbol, NameField *field,
                        QWidget *parent = nullptr);

Q_SIGNALS:
    void committed(const QString &text);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void commit();
    void cancel();

    const ExplorerStyle &m_style;
    bool m_done = false;
    bool m_selected = false;
};

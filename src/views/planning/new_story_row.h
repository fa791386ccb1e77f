#pragma once

#include <QWidget>

#include <optional>

class PushButton;
class QLineEdit;
struct BacklogStyle;
struct Styles;

//! The inline row that names a new epic (no epic key) or story (an epic key, or the
//! empty text for none). Return or "Add" commits, Esc or "Cancel" cancels; "Add" is
//! off while the title is blank, Return is not.
class NewStoryRow : public QWidget
{
    Q_OBJECT
public:
    NewStoryRow(const BacklogStyle &style, const Styles &styles, QWidget *parent = nullptr);

    //! What the row creates; empties the text and takes the focus.
    void setEpic(const std::optional<QString> &epic);
    std::optional<QString> epic() const { return m_epic; }
    QString title() const;
    QLineEdit *field() const { return m_field; }
    PushButton *addButton() const { return m_add; }

Q_SIGNALS:
    void committed(const std::optional<QString> &epic, const QString &title);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit();

    const BacklogStyle &m_style;
    QLineEdit *m_field;
    PushButton *m_add;
    PushButton *m_cancel;
    std::optional<QString> m_epic;
};

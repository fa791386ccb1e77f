#pragma once

#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class PushButton;
struct ExplorerStyle;

//! "Deleted <name>" with its "Undo" button, on a floating panel. It comes in from its
//! bottom edge while fading in, and goes out the same way: its height grows with the
//! panel, so the list above makes room as it comes.
class DeleteToast : public QWidget
{
    Q_OBJECT

public:
    DeleteToast(const ExplorerStyle &style, QWidget *parent = nullptr);

    //! Comes in showing \a name, or goes out for none.
    void present(const std::optional<QString> &name);
    QString text() const;
    PushButton *undoButton() const { return m_undo; }
    //! How far it has come in: 0 gone, 1 in place.
    qreal shown() const { return m_shown; }
    //! Takes the look of the style again, after it changed.
    void restyle();

Q_SIGNALS:
    void undo();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(qreal shown);

    const ExplorerStyle &m_style;
    QWidget *m_panel;
    QLabel *m_text;
    PushButton *m_undo;
    QGraphicsOpacityEffect *m_fade;
    QVariantAnimation *m_animation;
    qreal m_shown = 0;
};

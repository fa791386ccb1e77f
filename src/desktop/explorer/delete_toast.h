#pragma once

#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class HoverButton;
struct ExplorerStyle;

//! "Deleted <name>" with its "Undo" button, on a floating panel; fades in and out.
class DeleteToast : public QWidget
{
    Q_OBJECT

public:
    DeleteToast(const ExplorerStyle &style, QWidget *parent = nullptr);

    //! Fades in showing \a name, or fades out for none.
    void present(const std::optional<QString> &name);
    QString text() const;
    HoverButton *undoButton() const { return m_undo; }

Q_SIGNALS:
    void undo();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ExplorerStyle &m_style;
    QLabel *m_text;
    HoverButton *m_undo;
    QGraphicsOpacityEffect *m_fade;
    QPropertyAnimation *m_animation;
};

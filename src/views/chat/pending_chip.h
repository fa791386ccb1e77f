#pragma once

#include <QWidget>

struct ComposerStyle;

//! A file waiting to be sent: its icon, its name and a button that takes it off.
class PendingChip : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the chip.
    PendingChip(const ComposerStyle &style, const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }

Q_SIGNALS:
    void removed(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ComposerStyle &m_style;
    QString m_path;
};
